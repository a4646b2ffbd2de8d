#pragma once

#include <string>
#include <vector>

namespace ZobrTool {

// The arguments of a Windows command line (the part behind the program name), split by the
// rules that the platform's entry quotes them by: blanks separate arguments outside double
// quotes; 2n backslashes before a quote give n and the quote opens or closes, 2n + 1 give n
// and a quote character; other backslashes are themselves.
std::vector<std::string> SplitCommandLine(char const* text);

}

#pragma once
// Window titles and typed characters between the ANSI code page (1252) and UTF-8.

#include <string>
#include <string_view>

namespace plat::user {

// UTF-8 text to code page 1252; characters that the code page lacks are dropped, and
// so are malformed bytes.
std::string Utf8ToAnsi(std::string_view text);
// Code page 1252 text to UTF-8.
std::string AnsiToUtf8(std::string_view text);

}

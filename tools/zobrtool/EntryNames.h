#pragma once

#include <string>

namespace ZobrTool {

// An entry's name or path as the tool prints it: bytes above 0x7F as the drive writes them
// (UTF-8 of the code page), and control characters, which a terminal could take for
// commands, and backslashes as \xNN and \\.
std::string Printable(std::string const& name);
// A host name (UTF-8 bytes, not always valid) for a message: controls, backslashes and the
// bytes that are no part of a UTF-8 character escaped.
std::string PrintableHostName(std::string const& name);

// True when a name of an archive can be the name of a file or folder on the drive: not
// empty, not "." or "..", without separators, control characters or < > : " | ? *.
bool IsDriveName(std::string const& name);

}

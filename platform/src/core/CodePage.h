#pragma once
// The ANSI code page of the layer's narrow texts ("[system] codepage": 1252, the
// default, or 28591 for ISO 8859-1) and its conversions to and from UTF-8, which
// is what Linux file names and outside libraries use.

#include <plat/codepage.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// AnsiToUtf8 and Utf16ToAnsi are declared in <plat/codepage.h>.

// The ANSI form of a UTF-8 text; nothing when it is not valid UTF-8 or holds a
// character that the code page lacks.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

// The Unicode character of an ANSI byte (the undefined bytes of Windows-1252 keep
// their own value).
char32_t AnsiToUnicode(unsigned char c);

// The upper-case form of an ANSI character, as case-insensitive Windows names
// compare: A-Z and the accented letters of the code page, locale-independent.
unsigned char FoldAnsi(unsigned char c);

}

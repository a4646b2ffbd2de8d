#pragma once
// The ANSI code page of the layer's narrow texts: Windows-1252 unless the settings
// name ISO 8859-1 ("[system] codepage").

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The ANSI form of `count` UTF-16 units, one byte per character. A character that
// the code page lacks (every one beyond U+FFFF included) and an unpaired surrogate
// become `replacement`; a null pointer gives the empty text.
std::string Utf16ToAnsi(std::uint16_t const* units, std::size_t count, char replacement);

// The UTF-8 form of an ANSI text; every byte converts (the five bytes that Windows-1252
// leaves undefined become U+0081, U+008D, U+008F, U+0090 and U+009D).
std::string AnsiToUtf8(std::string_view ansi);

}

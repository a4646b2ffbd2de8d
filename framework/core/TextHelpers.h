#pragma once

#include <cstddef>
#include <cstdint>

namespace Ravo::Omk {

class String;

// Compares two NUL-terminated texts byte by byte with A to Z folded to a to z, whatever the
// process locale; returns the difference of the first differing folded bytes (as unsigned
// 0 to 255), or 0 when equal. Neither text may be null.
int CompareNoCase(char const* a, char const* b) noexcept;

// True when a comes before b by CompareNoCase of their texts.
bool StringLessNoCase(String const& a, String const& b) noexcept;

// Copies n bytes; the ranges may overlap either way. Returns the destination.
void* MoveBytes(void* destination, void const* source, std::size_t n) noexcept;

// The number of bytes in front of the text's first NUL, at most n.
std::size_t BoundedLength(char const* text, std::size_t n) noexcept;

// Formats into a buffer of size bytes as vsnprintf does: never writes more than size bytes and
// ends the text with a NUL when size is not 0. Returns the length of the whole result (size or
// more when it was cut), or a negative value when the format fails.
[[gnu::format(printf, 3, 4)]] int FormatText(char* buffer, std::size_t size, char const* format, ...) noexcept;

// A decimal number as strtoul reads it on a 32-bit system: leading white space and one sign,
// then digits up to the first other character. No digits give 0, a value above 4294967295
// gives 4294967295, and a minus sign negates the value modulo 2^32. Null gives 0.
std::uint32_t ParseDecimal(char const* text) noexcept;

// The built-in display name of a resource system or engine; returns the text itself.
char const* DefaultResourceName(char const* text) noexcept;

}

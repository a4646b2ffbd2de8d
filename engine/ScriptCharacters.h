#pragma once

// The character classes of script texts. They are fixed to the "C" locale
// whatever the process locale is, and defined for every byte value: bytes from
// 0x80 up are ordinary characters.

// True for the blanks of the "C" locale: space, tab, line feed, vertical tab,
// form feed and carriage return.
constexpr bool IsScriptBlank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// True for '0' to '9'.
constexpr bool IsScriptDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The letters A to Z folded to a to z; every other byte unchanged.
constexpr unsigned char FoldScriptCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

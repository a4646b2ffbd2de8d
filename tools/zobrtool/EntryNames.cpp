/*
 * Turns raw names into printable text and tests whether a name can stand on the drive. Both
 * printing functions escape through Hex, but Printable converts byte by byte from the code page,
 * while PrintableHostName copies whole UTF-8 characters as Utf8Length measures them.
 */
#include "tools/zobrtool/EntryNames.h"

#include "tools/zobrtool/HexText.h"

#include <plat/codepage.h>

#include <algorithm>
#include <string_view>

namespace ZobrTool {

std::string Printable(std::string const& name)
{
    std::string text;
    for (char const c : name) {
        auto const byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Hex gives 0x1B for byte 27; substr(2) drops the 0x, which leaves \x1B.
            text += "\\x" + Hex(byte, 2).substr(2);
        } else if (byte < 0x80) {
            text += c;
        } else {
            std::string const utf8 = plat::AnsiToUtf8(std::string_view(&c, 1));
            // U+0080 to U+009F are the C1 controls.
            bool const control = utf8.size() == 2 && static_cast<unsigned char>(utf8[0]) == 0xC2
                && static_cast<unsigned char>(utf8[1]) < 0xA0;
            text += control ? "\\x" + Hex(byte, 2).substr(2) : utf8;
        }
    }
    return text;
}

namespace {

// The length of the UTF-8 character at the start of the text, or 0 when its bytes are none.
std::size_t Utf8Length(std::string_view text)
{
    auto const lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would pass U+10FFFF, so
    // these keep length 0.
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead < 0xE0)
        length = 2;
    else if (lead >= 0xE0 && lead < 0xF0)
        length = 3;
    else if (lead >= 0xF0 && lead < 0xF5)
        length = 4;
    // A character cut off by the end of the text counts as none, which also keeps the loop below
    // in bounds.
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

}

std::string PrintableHostName(std::string const& name)
{
    std::string text;
    std::string_view rest(name);
    while (!rest.empty()) {
        auto const byte = static_cast<unsigned char>(rest[0]);
        std::size_t const length = Utf8Length(rest);
        if (byte == '\\')
            text += "\\\\";
        else if (byte < 0x20 || byte == 0x7F || length == 0)
            text += "\\x" + Hex(byte, 2).substr(2);
        else
            text += rest.substr(0, length);
        // A byte that starts no character has length 0 but must still be consumed, or the loop
        // would not end.
        rest.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return text;
}

bool IsDriveName(std::string const& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char const c : name) {
        // Without the cast, bytes from 0x80 up could be negative as char and pass for controls.
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

}

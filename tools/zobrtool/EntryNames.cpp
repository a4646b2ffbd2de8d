#include "tools/zobrtool/EntryNames.h"

#include "tools/zobrtool/HexText.h"

#include <plat/codepage.h>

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

bool IsDriveName(std::string const& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char const c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

}

/*
 * Converts text through Unicode code points, one character at a time. Code page 1252 and Unicode
 * agree outside 0x80 to 0x9F, so both directions share one 32-entry table for that range.
 */
#include "user/AnsiText.h"

#include <cstdint>

namespace plat::user {

namespace {

// Code page 1252 from 0x80 to 0x9F; the five unassigned bytes map to the C1 controls
// of the same value, as Windows converts them.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t ToUnicode(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : static_cast<char32_t>(byte);
}

// Gives the byte for a code point, or -1 if there is none. 0x20AC is entry 0 of the table and
// becomes 0x80, while 0x0085 is neither in the table nor in the direct ranges and gives -1.
int ToAnsi(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == code)
            return 0x80 + i;
    }
    return -1;
}

// Three bytes are enough, because the largest value ToUnicode returns is 0x2122. For example,
// 0x20AC is written as E2 82 AC.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}

std::string Utf8ToAnsi(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto const lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            ++i;
            continue;
        }
        if (i + length > text.size()) {
            break;
        }
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            auto const next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // C3 41 still yields the letter A.
            ++i;
            continue;
        }
        i += length;
        if (int const ansi = ToAnsi(code); ansi >= 0)
            out += static_cast<char>(ansi);
    }
    return out;
}

std::string AnsiToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The cast to unsigned char matters where char is signed: byte 0x80 would otherwise be
    // negative and miss the table.
    for (char const c : text)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

}

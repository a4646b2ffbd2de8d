/*
 * Converts narrow text between the configured ANSI code page and Unicode, and reports the code
 * page and user language. The page is read from the settings on first use and again at each reset,
 * and held in one shared object. The string conversions ask once which page applies, then go
 * through a code point for each character: bytes become code points and then UTF-8, while UTF-8 or
 * UTF-16 becomes code points and then bytes. Bytes 0x80 to 0x9F are where the two tables differ,
 * so that range gets special treatment throughout.
 */
#include "core/CodePage.h"

#include "core/Settings.h"

#include <win32/kernel.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat {

namespace {

// Windows-1252 bytes 0x80-0x9F; the undefined ones keep their own value.
constexpr char16_t kHighControls1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

class CodePageSetting {
public:
    static CodePageSetting& Current()
    {
        static CodePageSetting setting;
        return setting;
    }
    bool IsLatin1() const { return m_page == 28591; }
    UINT Page() const { return m_page; }

private:
    CodePageSetting()
    {
        // Called directly rather than through Current(), whose static is still under construction
        // here. The reset lambda may use Current() because it runs later.
        Load();
        RegisterReset([] { Current().Load(); });
    }
    void Load()
    {
        long const page = Settings::Current().GetNumber("system", "codepage", 1252);
        // 932 is only reported (GetACP): its texts convert as Windows-1252.
        if (page != 1252 && page != 28591 && page != 932) {
            // An unsupported page is reported on each load and does not stop the program.
            std::fprintf(stderr, "platform: code page %ld is not supported, 1252 is used\n", page);
            m_page = 1252;
            return;
        }
        m_page = static_cast<UINT>(page);
    }

    UINT m_page = 1252;
};

bool IsLatin1()
{
    return CodePageSetting::Current().IsLatin1();
}

// Outside 0x80 to 0x9F a byte equals its code point in both pages. Byte 0x80 gives U+20AC for
// Windows-1252 but U+0080 for ISO 8859-1.
char32_t AnsiToCode(unsigned char c, bool latin1)
{
    if (c < 0x80 || c >= 0xA0 || latin1)
        return c;
    return kHighControls1252[c - 0x80];
}

// Three bytes are enough, because the codes come from AnsiToCode and stay below 0x10000. U+20AC,
// for example, becomes E2 82 AC.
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

// The next code point of a UTF-8 text, or nothing for a malformed sequence
// (overlong forms and surrogates included).
std::optional<char32_t> NextCode(std::string_view text, std::size_t& position)
{
    // The caller must ensure that position is inside the text. It moves past the bytes read even
    // on failure, so it cannot be used to retry.
    auto const lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        code = lead & 0x07;
    } else {
        // A continuation byte in the lead position, or a lead of 0xF8 and above, ends up here.
        return std::nullopt;
    }
    // Checked before the loop so that a sequence cut off at the end of the text is not read past
    // it.
    if (text.size() - position < static_cast<std::size_t>(length))
        return std::nullopt;
    for (int i = 0; i < length; ++i) {
        auto const next = static_cast<unsigned char>(text[position++]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = { 0, 0x80, 0x800, 0x10000 };
    // Indexed by the number of continuation bytes. C0 80 decodes to 0, which is below the 0x80
    // that a two-byte form must reach, so it is rejected as overlong.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

// The reverse of AnsiToCode. Windows-1252 finds U+20AC at index 0 and returns 0x80, while U+0080
// itself has no byte there; in ISO 8859-1 it is the other way round.
std::optional<unsigned char> CodeToAnsi(char32_t code, bool latin1)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<unsigned char>(code);
    if (latin1)
        return code <= 0xFF ? std::optional<unsigned char>(static_cast<unsigned char>(code)) : std::nullopt;
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighControls1252[i] == code)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

}

char32_t AnsiToUnicode(unsigned char c)
{
    return AnsiToCode(c, IsLatin1());
}

std::string AnsiToUtf8(std::string_view ansi)
{
    bool const latin1 = IsLatin1();
    std::string utf8;
    utf8.reserve(ansi.size());
    for (char const c : ansi)
        AppendUtf8(utf8, AnsiToCode(static_cast<unsigned char>(c), latin1));
    return utf8;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8)
{
    bool const latin1 = IsLatin1();
    std::string ansi;
    ansi.reserve(utf8.size());
    std::size_t position = 0;
    while (position < utf8.size()) {
        auto const code = NextCode(utf8, position);
        // One malformed or unmappable character discards the whole result. Empty input succeeds
        // with an empty string, so callers must test the optional and not the length.
        if (!code)
            return std::nullopt;
        auto const byte = CodeToAnsi(*code, latin1);
        if (!byte)
            return std::nullopt;
        ansi += static_cast<char>(*byte);
    }
    return ansi;
}

// Does not fail: what the page lacks becomes the replacement, one per character. The pair D83D
// DE00 gives one replacement, and so does a surrogate without its partner. Null units give an
// empty string.
std::string Utf16ToAnsi(std::uint16_t const* units, std::size_t count, char replacement)
{
    bool const latin1 = IsLatin1();
    std::string ansi;
    if (!units)
        return ansi;
    ansi.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t const unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A pair stands for one character beyond U+FFFF, which no ANSI code page holds.
            bool const paired = unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            if (paired)
                ++i;
            ansi += replacement;
            continue;
        }
        auto const byte = CodeToAnsi(unit, latin1);
        ansi += byte ? static_cast<char>(*byte) : replacement;
    }
    return ansi;
}

unsigned char FoldAnsi(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    // à-þ fold to À-Þ, except the division sign; ß has no capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    // The ranges above are the same in both pages, so they come first. ISO 8859-1 has no letters
    // in 0x80 to 0x9F, hence no capital for 0xFF either, and the remaining bytes stay as they are.
    if (c < 0x80 || IsLatin1())
        return c;
    switch (c) {
    case 0x9A: return 0x8A; // š Š
    case 0x9C: return 0x8C; // œ Œ
    case 0x9E: return 0x8E; // ž Ž
    case 0xFF: return 0x9F; // ÿ Ÿ
    default: return c;
    }
}

}

UINT WINAPI GetACP()
{
    return plat::CodePageSetting::Current().Page();
}

// "[system] language", else the language part of the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty.
LANGID WINAPI GetUserDefaultLangID()
{
    constexpr LANGID kGerman = 1031;
    constexpr LANGID kEnglish = 1033;
    constexpr LANGID kFrench = 1036;
    // Any other number, including the default 0, falls through to the environment.
    long const configured = plat::Settings::Current().GetNumber("system", "language", 0);
    if (configured == kGerman || configured == kEnglish || configured == kFrench)
        return static_cast<LANGID>(configured);
    std::string locale;
    for (char const* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        char const* value = std::getenv(variable);
        // The first non-empty variable decides alone: LC_ALL=C gives English even when LANG names
        // German.
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    // Cuts at the territory, encoding or modifier, so "de_DE.UTF-8" becomes "de". A name without
    // these marks is kept whole.
    std::string const language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "de")
        return kGerman;
    if (language == "fr")
        return kFrench;
    return kEnglish;
}

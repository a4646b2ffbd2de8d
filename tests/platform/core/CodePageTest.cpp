/*
 * Checks conversion between the configured ANSI code page and UTF-8 or UTF-16, and the folding of
 * letters to upper case. The code page is shared state set through Reset, so a test that needs
 * another page resets before it converts. The two directions out of Unicode differ: Utf8ToAnsi
 * refuses a text it cannot hold by returning no value, while Utf16ToAnsi puts a replacement in its
 * place.
 */
#include "core/CodePage.h"

#include <plat/codepage.h>
#include <plat/test.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class CodePageTest : public testing::Test {
protected:
    void SetUp() override { plat::test::Reset(); }
    // Some tests end with code page 28591 set, which would otherwise reach the tests that follow.
    void TearDown() override { plat::test::Reset(); }
};

TEST_F(CodePageTest, EveryAnsiByteRoundTripsThroughUtf8)
{
    for (int codePage : { 1252, 28591 }) {
        SCOPED_TRACE(codePage);
        plat::test::Reset("[system]\ncodepage = " + std::to_string(codePage) + "\n");
        // Bytes that code page 1252 leaves undefined, such as 0x81, must survive too; they map to
        // the control character of the same number.
        for (int byte = 1; byte < 256; ++byte) {
            std::string const ansi(1, static_cast<char>(byte));
            auto const back = plat::Utf8ToAnsi(plat::AnsiToUtf8(ansi));
            ASSERT_TRUE(back.has_value()) << byte;
            EXPECT_EQ(*back, ansi) << byte;
        }
    }
}

TEST_F(CodePageTest, ConvertsTheCharactersOfTheCodePage)
{
    struct Row {
        char const* ansi;
        char const* utf8;
    };
    Row const rows[] = {
        { "Caf\xE9", "Caf\xC3\xA9" },
        { "\x80", "\xE2\x82\xAC" },
        { "\x8A\x9A", "\xC5\xA0\xC5\xA1" },
        { "\x81", "\xC2\x81" },
        { "\xFF", "\xC3\xBF" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.ansi);
        EXPECT_EQ(plat::AnsiToUtf8(row.ansi), row.utf8);
        EXPECT_EQ(plat::Utf8ToAnsi(row.utf8), std::string(row.ansi));
    }
    // In 28591 byte 0x80 is the control U+0080, not the euro sign it is in 1252.
    plat::test::Reset("[system]\ncodepage = 28591\n");
    EXPECT_EQ(plat::AnsiToUtf8("\x80"), "\xC2\x80");
}

TEST_F(CodePageTest, RefusesTextsTheCodePageCannotHold)
{
    char const* const texts[] = {
        "\xE6\x97\xA5\xE6\x9C\xAC", // CJK characters
        "\xC3", // cut short
        "\xC0\xAF", // overlong '/'
        "\xED\xA0\x80", // a surrogate
        "\xFF",
    };
    for (auto const* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(plat::Utf8ToAnsi(text).has_value());
    }
}

TEST_F(CodePageTest, NarrowsUtf16WithAReplacementForWhatTheCodePageLacks)
{
    struct Row {
        char const* name;
        std::u16string utf16;
        char const* cp1252;
        char const* latin1;
    };
    // U+0080 has no byte in 1252, because 0x80 is the euro there, while U+0081 keeps its own. The
    // surrogates use hex escapes, since a universal character name may not name one.
    Row const rows[] = {
        { "latin", u"Caf\u00E9 \u00FF", "Caf\xE9 \xFF", "Caf\xE9 \xFF" },
        { "euro and quotes", u"\u20AC\u201Cx\u201D", "\x80\x93x\x94", "??x?" },
        { "C1 controls", u"\u0080\u0081", "?\x81", "\x80\x81" },
        { "beyond the code page", u"\u263A\u65E5", "??", "??" },
        { "a pair is one character", u"a\U0001F600b", "a?b", "a?b" },
        { "unpaired surrogates", std::u16string(u"\xDC00x\xD800"), "?x?", "?x?" },
    };
    for (int codePage : { 1252, 28591 }) {
        plat::test::Reset("[system]\ncodepage = " + std::to_string(codePage) + "\n");
        for (auto const& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in " + std::to_string(codePage));
            auto const* units = reinterpret_cast<std::uint16_t const*>(row.utf16.data());
            EXPECT_EQ(plat::Utf16ToAnsi(units, row.utf16.size(), '?'), codePage == 1252 ? row.cp1252 : row.latin1);
        }
    }
    // A null pointer gives an empty text even with a length of 3.
    EXPECT_EQ(plat::Utf16ToAnsi(nullptr, 3, '?'), "");
}

TEST_F(CodePageTest, FoldsLettersOfTheCodePageOnly)
{
    struct Row {
        unsigned char in;
        unsigned char out;
    };
    // Subtracting 0x20 would be wrong for several rows: 0xF7 is a division sign and must not
    // become 0xD7, and 0xFF has its capital at 0x9F. 0xDF and 0xB5 have no capital in the page and
    // stay.
    Row const rows[] = {
        { 'a', 'A' }, { 'z', 'Z' }, { 'A', 'A' }, { '[', '[' }, { 0xE9, 0xC9 }, { 0xF7, 0xF7 },
        { 0xDF, 0xDF }, { 0x9A, 0x8A }, { 0xFF, 0x9F }, { 0xB5, 0xB5 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.in));
        EXPECT_EQ(plat::FoldAnsi(row.in), row.out);
    }
}

}

/*
 * Checks how a locale file, a run of NUL-terminated keys and texts in 8-bit or marked UTF-16 form,
 * is read into a table and written back. A test puts raw bytes under HD0:/Data, loads them through
 * the fixture and compares the flattened table with literal pairs. The expected texts are 8-bit
 * strings for both encodings, so the code page in force decides what UTF-16 input becomes. That
 * code page is platform state shared by the whole program, hence the resets around the tests.
 * Failures are checked on three sides: the return value, the path the table keeps and the recorded
 * reports.
 */
#include "engine/TextLocale.h"

#include "engine/ConfigError.h"
#include "tests/engine/ConfigFileTest.h"
#include "tests/engine/LocaleFixtures.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the table in its own iteration order, so a comparison checks the order of the keys as
// well as their bytes.
Pairs PairsOf(TextLocale const& locale)
{
    Pairs pairs;
    for (auto const& [key, text] : locale.GetTexts())
        pairs.emplace_back(key.CStr(), text.CStr());
    return pairs;
}

// A marked UTF-16 file of the units.
std::string Utf16File(std::u16string const& units)
{
    // FF FE is the UTF-16 byte order mark for little-endian data; without it the file would be
    // read as 8-bit.
    std::string bytes = "\xFF\xFE";
    for (char16_t const unit : units) {
        // The low byte goes first: U+20AC is written as AC 20.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

class TextLocaleTest : public ConfigFileTest {
protected:
    // Puts back the default code page, which the replacement test changes.
    void SetUp() override { plat::test::Reset(); }
    void TearDown() override { plat::test::Reset(); }

    // Loads the bytes as HD0:/Data/Vorlund.loc.
    bool Load(TextLocale& locale, std::string const& bytes)
    {
        // The name is the same for each call, so a second Load in one test reads the new bytes and
        // replaces what the table held.
        Put("Vorlund.loc", bytes);
        return locale.Load(DataPath("Vorlund.loc"));
    }
};

// The file holds the pairs Hello/Welcome and hello/Hi. The keys match without regard to case, so
// one entry remains, with the key from the first pair and the text from the second.
TEST_F(TextLocaleTest, LaterPairsReplaceTheTextUnderTheFirstSpelling)
{
    for (std::string const& file :
         { "Hello\0Welcome\0hello\0Hi\0"s, Utf16File(u"Hello\0Welcome\0hello\0Hi\0"s) }) {
        // The size tells the two encodings apart in a failure message: 23 bytes for the 8-bit
        // file, 48 for the UTF-16 one with its mark.
        SCOPED_TRACE(file.size());
        TextLocale locale;
        ASSERT_TRUE(Load(locale, file));
        EXPECT_EQ(PairsOf(locale), (Pairs { { "Hello", "Hi" } }));
        String text;
        EXPECT_TRUE(locale.GetText("HELLO", text));
        EXPECT_STREQ(text.CStr(), "Hi");
        // Welcome was only ever a text, so it is no key. The failed lookup also has to empty the
        // output, which still holds Hi from the lookup before.
        EXPECT_FALSE(locale.GetText("Welcome", text));
        EXPECT_STREQ(text.CStr(), "");
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// In the 8-bit rows a rest of two characters gives no pair, so "a\0" and the closing "\0\0" add
// nothing, while "a\0\0" and "xyz" each give a key with an empty text. In a marked file an odd
// last byte is dropped before the pairs are read.
TEST_F(TextLocaleTest, ReadsPairsUpToTheEndOfTheData)
{
    struct Row {
        char const* name;
        std::string file;
        Pairs pairs;
    };
    Row const rows[] = {
        { "empty file", "", {} },
        { "mark alone", "\xFF\xFE", {} },
        { "one-byte key with an empty text", "a\0\0"s, { { "a", "" } } },
        { "two characters form no pair", "a\0"s, {} },
        { "empty key and text at the end", "k\0t\0\0\0"s, { { "k", "t" } } },
        { "empty key inside", "\0text\0k\0t\0"s, { { "", "text" }, { "k", "t" } } },
        { "no NUL at all", "abc", { { "abc", "" } } },
        { "text runs to the end", "key\0tex"s, { { "key", "tex" } } },
        { "last key without NUL", "k\0t\0xyz"s, { { "k", "t" }, { "xyz", "" } } },
        { "one FF is 8-bit", "\xFF", {} },
        { "FE FF is 8-bit", "\xFE\xFFk\0t\0"s, { { "\xFE\xFFk", "t" } } },
        { "marked file of odd length", Utf16File(u"k\0t"s) + "\x41", { { "k", "t" } } },
        { "marked file, last unit cut", Utf16File(u"abc"s) + "d", { { "abc", "" } } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TextLocale locale;
        // Even an empty file or a lone mark counts as loaded; only the table stays empty.
        EXPECT_TRUE(Load(locale, row.file));
        EXPECT_EQ(PairsOf(locale), row.pairs);
        EXPECT_STREQ(locale.GetPath().FullText(true, false).CStr(), "HD0:/Data/Vorlund.loc");
    }
}

TEST_F(TextLocaleTest, BothEncodingsOfOneTableGiveTheSameTexts)
{
    TextLocale ansi;
    // Built from the array's range, not from a C string, which would end at the first NUL.
    ASSERT_TRUE(Load(ansi, std::string(std::begin(kLocale8Bit), std::end(kLocale8Bit))));
    TextLocale wide;
    ASSERT_TRUE(Load(wide, std::string(std::begin(kLocaleUtf16), std::end(kLocaleUtf16))));

    EXPECT_EQ(PairsOf(wide), PairsOf(ansi));
    EXPECT_EQ(PairsOf(ansi).size(), 5u);
    String text;
    EXPECT_TRUE(wide.GetText("price", text));
    // The wide table also returns 8-bit text: the conversion happens while loading, not at the
    // lookup.
    EXPECT_STREQ(text.CStr(), "12 \x80 \x96 \x84g\xFCnstig\x93");
    EXPECT_TRUE(wide.GetText("Greeting", text));
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the e would become part of it.
    EXPECT_STREQ(text.CStr(), "Gr\xFC\xDF" "e, Zo\xEB!");
}

TEST_F(TextLocaleTest, Utf16CharactersMissingFromTheCodePageBecomeTheReplacement)
{
    TextLocale locale;
    ASSERT_TRUE(Load(locale, Utf16File(u"Smile\0\u263A \u65E5\U0001F600 \u20AC\0\u0100\0\xDC00\0"s)));
    EXPECT_EQ(PairsOf(locale), (Pairs { { "?", "?" }, { "Smile", "? ?? \x80" } }));

    // Under ISO 8859-1 the euro sign is missing as well, and no character is cut to its low byte.
    plat::test::Reset("[system]\ncodepage = 28591\n");
    // The same object is loaded again under the new code page, and the pairs of the first load
    // must be gone.
    ASSERT_TRUE(Load(locale, Utf16File(u"k\0\u20AC\u00E9\u0080\0"s)));
    EXPECT_EQ(PairsOf(locale), (Pairs { { "k", "?\xE9\x80" } }));
}

TEST_F(TextLocaleTest, KeepsEightBitFilesAsTheyAre)
{
    // FF stands inside the file and not at its start, so it is plain data. 81 and 9D have no
    // character in Windows-1252, which shows that no conversion touches 8-bit input.
    std::string const file = "K\x80\0\x81\x9D\xFF\x01\0"s;
    TextLocale locale;
    ASSERT_TRUE(Load(locale, file));
    EXPECT_EQ(PairsOf(locale), (Pairs { { "K\x80", "\x81\x9D\xFF\x01" } }));
}

TEST_F(TextLocaleTest, AFailedLoadEmptiesTheTableAndKeepsThePath)
{
    TextLocale locale;
    ASSERT_TRUE(Load(locale, "k\0t\0"s));
    m_hd0->AddFolder("Other");

    Ravo::Omk::Path unnamed = DataPath("x");
    unnamed.m_name = String();
    String const name("Vorlund.loc");
    Ravo::Omk::Path const undirected(&name, nullptr);
    // Four ways to fail: a file that does not exist, a path with an empty name, a name without a
    // directory, and a path that leads to a folder.
    Ravo::Omk::Path const paths[] = { DataPath("Missing.loc"), unnamed, undirected, ParsedPath("HD0:/Data/Other") };
    for (auto const& path : paths) {
        SCOPED_TRACE(path.FullText(true, false).CStr());
        // Fills the table again, so that its emptiness below is the work of this path and not of
        // the one before.
        ASSERT_TRUE(Load(locale, "k\0t\0"s));
        EXPECT_FALSE(locale.Load(path));
        EXPECT_TRUE(locale.GetTexts().empty());
        EXPECT_STREQ(locale.GetPath().FullText(true, false).CStr(), "HD0:/Data/Vorlund.loc");
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(TextLocaleTest, SavesEightBitPairsInKeyOrderThatLoadBackAlike)
{
    TextLocale locale;
    ASSERT_TRUE(Load(locale, Utf16File(u"zeta\0Z\u00FC\0Alpha\0\0beta\0\u20AC\0"s)));
    // The old file is longer than the 22 bytes to be saved, so any of it left behind would show as
    // a tail.
    Put("Saved.loc", std::string(100, 'x'));
    ASSERT_TRUE(locale.Save(DataPath("Saved.loc")));

    // The UTF-16 input is saved as 8-bit text without a mark: the euro sign as 80, the u with
    // diaeresis as FC.
    EXPECT_EQ(Bytes("Saved.loc"), "Alpha\0\0beta\0\x80\0zeta\0Z\xFC\0"s);
    // A successful save makes its target the path of the table.
    EXPECT_STREQ(locale.GetPath().FullText(true, false).CStr(), "HD0:/Data/Saved.loc");
    TextLocale reloaded;
    ASSERT_TRUE(reloaded.Load(DataPath("Saved.loc")));
    EXPECT_EQ(PairsOf(reloaded), PairsOf(locale));
}

TEST_F(TextLocaleTest, AFailedSaveReportsAndKeepsTheOldFile)
{
    TextLocale locale;
    ASSERT_TRUE(Load(locale, "key\0"s + std::string(200, 't') + "\0"s));
    Put("Saved.loc", "old\0file\0"s);
    // The table takes 205 bytes, 4 for the key and 201 for the text, so writing it breaks the
    // limit of 100. The limit is set only after the fixture files are in place.
    m_data->fileSizeLimit = 100;

    EXPECT_FALSE(locale.Save(DataPath("Saved.loc")));
    // The report names the .tmp file: the data goes there first, which is why the old file
    // survives the failure.
    EXPECT_EQ(m_services.Reports().back(), RecordedReport(ConfigError::kWriteFailed, "HD0:/Data/Saved.loc.tmp"));
    EXPECT_EQ(Bytes("Saved.loc"), "old\0file\0"s);
    EXPECT_STREQ(locale.GetPath().FullText(true, false).CStr(), "HD0:/Data/Vorlund.loc");

    Ravo::Omk::Path unnamed = DataPath("x");
    unnamed.m_name = String();
    // The report of the first failure has to go first, since the check below expects none: an
    // empty name fails without a report.
    m_services.ClearReports();
    EXPECT_FALSE(locale.Save(unnamed));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}

/*
 * Checks what a Config holds after setting, removing, loading and saving, mostly by saving it and
 * comparing the bytes in the memory storage. Load puts a section without a name first, so a file
 * saved after a load begins with an empty line when that section has no keys, while a Config built
 * by SetValue has just the sections it was given. A save works through a temporary file beside the
 * target, which is why many tests look at the folder's entries as well as at the target. The
 * recorded reports show which failures are announced and which are silent.
 */
#include "engine/Config.h"

#include "engine/ConfigError.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/File.h"
#include "tests/engine/ConfigFileTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using Ravo::Omk::AccessStyle;
using Ravo::Omk::File;
using Ravo::Omk::Path;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

class ConfigTest : public ConfigFileTest {};

std::string Value(Config const& config, char const* section, char const* key)
{
    // The value starts out filled so that a GetValue that fails without emptying its output is
    // caught. The test goes on either way, with "<missing>" as the answer.
    String value("unchanged");
    if (!config.GetValue(section, key, value)) {
        EXPECT_TRUE(value.IsEmpty());
        return "<missing>";
    }
    return value.CStr();
}

TEST_F(ConfigTest, FindsSectionsAndKeysWithoutRegardToCase)
{
    Config config;
    EXPECT_TRUE(config.SetValue("Section", "Key", "1"));
    // The other spelling finds the existing entries. The save below shows the value replaced, but
    // the section and key still spelt as they were first set.
    EXPECT_TRUE(config.SetValue("SECTION", "key", "2"));
    EXPECT_EQ(Value(config, "section", "KEY"), "2");
    EXPECT_EQ(Value(config, "Section", "Other"), "<missing>");
    EXPECT_EQ(Value(config, "Other", "Key"), "<missing>");

    ASSERT_TRUE(config.Save(DataPath("config.ini")));
    EXPECT_EQ(Bytes("config.ini"), "[Section]\r\nKey=2\r\n\r\n");
}

TEST_F(ConfigTest, AnEmptyKeyNameStoresNothingButCreatesTheSection)
{
    Config config;
    EXPECT_FALSE(config.SetValue("A", "", "x"));
    EXPECT_TRUE(config.SetValue("B", "k", "1"));
    ASSERT_TRUE(config.Save(DataPath("config.ini")));
    // "[A]" is written although it holds no keys: its header, then the empty line that ends a
    // section.
    EXPECT_EQ(Bytes("config.ini"), "[A]\r\n\r\n[B]\r\nk=1\r\n\r\n");
}

TEST_F(ConfigTest, RemovesKeysAndKeepsTheirSection)
{
    Config config;
    config.SetValue("S", "a", "1");
    config.SetValue("S", "b", "2");
    EXPECT_TRUE(config.RemoveValue("s", "A"));
    EXPECT_FALSE(config.RemoveValue("S", "a"));
    EXPECT_FALSE(config.RemoveValue("Missing", "b"));
    EXPECT_TRUE(config.RemoveValue("S", "b"));
    EXPECT_EQ(Value(config, "S", "b"), "<missing>");
    // The section has no keys left at this point. The new key goes into it, and the saved text
    // holds one "[S]", not two.
    config.SetValue("S", "a", "3");

    ASSERT_TRUE(config.Save(DataPath("config.ini")));
    EXPECT_EQ(Bytes("config.ini"), "[S]\r\na=3\r\n\r\n");
}

struct GoldenRow {
    char const* name;
    std::string input;
    std::string saved;
};

// GoogleTest finds this overload by the type of the argument and prints the row's name instead of
// the raw bytes of the struct.
void PrintTo(GoldenRow const& row, std::ostream* out)
{
    *out << row.name;
}

// Each input is loaded and saved over itself; the file must then hold exactly the
// saved bytes.
GoldenRow const kGoldenRows[] = {
    { "empty file", "", "\r\n" },
    { "comments only", "; a\r\n// b\r\nREM c\r\n/* d */\r\n", "\r\n" },
    { "keys before the first header", "a=1\r\n[S]\r\nb=2\r\n", "a=1\r\n\r\n[S]\r\nb=2\r\n\r\n" },
    { "LF line ends", "[S]\nk=v\nj=w\n", "\r\n[S]\r\nk=v\r\nj=w\r\n\r\n" },
    { "CR line ends", "[S]\rk=v\rj=w", "\r\n[S]\r\nk=v\r\nj=w\r\n\r\n" },
    { "mixed line ends", "a=1\r\n[S]\nk=v\rj=w\r\n", "a=1\r\n\r\n[S]\r\nk=v\r\nj=w\r\n\r\n" },
    { "padded header", "[ Name ]\r\nk=v", "\r\n[Name]\r\nk=v\r\n\r\n" },
    { "repeated header continues the first", "[NAME]\r\na=1\r\n[Other]\r\nb=2\r\n[name]\r\nc=3\r\n",
      "\r\n[NAME]\r\na=1\r\nc=3\r\n\r\n[Other]\r\nb=2\r\n\r\n" },
    { "header [] continues the section \"\"", "a=1\r\n[S]\r\n[]\r\nb=2\r\n", "a=1\r\nb=2\r\n\r\n[S]\r\n\r\n" },
    { "repeated key keeps its spelling and place", "[S]\r\nKey=1\r\nother=2\r\nKEY=3\r\n",
      "\r\n[S]\r\nKey=3\r\nother=2\r\n\r\n" },
    { "header without ]", "[S]\r\n[Broken\r\nk=v\r\n", "\r\n[S]\r\nk=v\r\n\r\n" },
    { "[ at the end of the text", "[S]\r\nk=v\r\n[", "\r\n[S]\r\nk=v\r\n\r\n" },
    { "unclosed block comment", "[S]\r\nk=v\r\n/* j=w\r\n[T]\r\n", "\r\n[S]\r\nk=v\r\n\r\n" },
    { "block comments between lines", "/* a\r\n b */ k=v\r\n/**/j=w", "k=v\r\nj=w\r\n\r\n" },
    { "REM rules", "REM x=1\r\nrem y=2\r\nREMARK=3\r\nREM\tz=4\r\n", "REMARK=3\r\nREM\tz=4\r\n\r\n" },
    { "value rules", "a=b=c\r\nkey = x ; y\r\nc=x /* y */\r\n", "a=b=c\r\nkey=x ; y\r\nc=x /* y */\r\n\r\n" },
    { "key without =", "k\r\nj=1\r\nj\r\n", "k=\r\nj=1\r\n\r\n" },
    { "= at the end of the text keeps the value", "k=1\r\nk=", "k=1\r\n\r\n" },
    { "lines beginning with =", "=x\r\nk=v\r\n = y\r\n=", "k=v\r\n\r\n" },
    { "quotes are kept and not doubled", "k=\" abc\"\r\n", "k=\" abc\"\r\n\r\n" },
    { "value beginning with a comment is empty", "k=; note\r\nj=/* c */ v\r\n", "k=\r\nj=v\r\n\r\n" },
    { "blanks inside a value stay", "k=  a  b  \r\n", "k=a  b\r\n\r\n" },
    { "bytes above 127", "[\xC4]\r\n\xE4=\xF6\r\n", "\r\n[\xC4]\r\n\xE4=\xF6\r\n\r\n" },
};

// GoogleTest makes a new fixture for each row, so a row starts with an empty data folder and no
// reports from the row before.
class ConfigGoldenTest : public ConfigFileTest, public testing::WithParamInterface<GoldenRow> {};

TEST_P(ConfigGoldenTest, LoadsAndSavesByteForByte)
{
    Put("config.ini", GetParam().input);
    Path const path = DataPath("config.ini");
    Config config;
    ASSERT_TRUE(config.Load(path));
    ASSERT_TRUE(config.Save(path));
    EXPECT_EQ(Bytes("config.ini"), GetParam().saved);
    EXPECT_EQ(DataEntries(), "config.ini");
    // Lines that hold no key or a broken header are dropped without a report, so the saved bytes
    // are the sole evidence of what was lost.
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// GoogleTest needs test names that are unique and free of punctuation. RowName drops all but
// letters and digits, so new rows must still differ afterwards: "header without ]" becomes
// "headerwithout" and "key without =" becomes "keywithout".
INSTANTIATE_TEST_SUITE_P(Fixtures, ConfigGoldenTest, testing::ValuesIn(kGoldenRows),
                         [](testing::TestParamInfo<GoldenRow> const& info) { return RowName(info.param.name); });

TEST_F(ConfigTest, SavesPaddedValuesInQuotesAndReadsThemBackWithThem)
{
    Config config;
    config.SetValue("S", "k", " abc");
    Path const path = DataPath("user.ini");
    ASSERT_TRUE(config.Save(path));
    EXPECT_EQ(Bytes("user.ini"), "[S]\r\nk=\" abc\"\r\n\r\n");

    Config reloaded;
    ASSERT_TRUE(reloaded.Load(path));
    // The reader keeps quotes as part of the value, so the four characters " abc" come back as
    // six. The second save adds no further pair, which keeps the value stable from then on.
    EXPECT_EQ(Value(reloaded, "S", "k"), "\" abc\"");
    ASSERT_TRUE(reloaded.Save(path));
    EXPECT_EQ(Bytes("user.ini"), "\r\n[S]\r\nk=\" abc\"\r\n\r\n");
}

TEST_F(ConfigTest, WritesALaterSectionWithoutANameUnderThePreviousOne)
{
    Config config;
    config.SetValue("A", "a", "1");
    // A section without a name has no header to write. Its key lands behind the empty line that
    // ends "[A]", and since empty lines do not end a section for the reader, the key belongs to
    // "A" after a reload.
    config.SetValue("", "b", "2");
    Path const path = DataPath("user.ini");
    ASSERT_TRUE(config.Save(path));
    EXPECT_EQ(Bytes("user.ini"), "[A]\r\na=1\r\n\r\nb=2\r\n\r\n");

    Config reloaded;
    ASSERT_TRUE(reloaded.Load(path));
    EXPECT_EQ(Value(reloaded, "A", "b"), "2");
    EXPECT_EQ(Value(reloaded, "", "b"), "<missing>");
}

TEST_F(ConfigTest, SavesNoSectionsAsAnEmptyFile)
{
    Put("user.ini", "[Old]\r\nk=v\r\n");
    Config config;
    ASSERT_TRUE(config.Save(DataPath("user.ini")));
    // Nothing was loaded, so there is not even the section without a name; compare the golden row
    // "empty file", where the load adds it and the save gives "\r\n".
    EXPECT_EQ(Bytes("user.ini"), "");
}

TEST_F(ConfigTest, OverwritesALongerFileWithExactlyTheNewText)
{
    // The old text is more than 5000 bytes long and the new one 12, so any rest of the old file
    // would show in the comparison.
    Put("user.ini", "[Long]\r\n" + std::string(5000, 'x') + "=1\r\n");
    Config config;
    config.SetValue("S", "k", "v");
    ASSERT_TRUE(config.Save(DataPath("user.ini")));
    EXPECT_EQ(Bytes("user.ini"), "[S]\r\nk=v\r\n\r\n");
    EXPECT_EQ(DataEntries(), "user.ini");
}

TEST_F(ConfigTest, RecordsThePathOnlyOnSuccess)
{
    Put("a.ini", "k=1");
    Config config;
    EXPECT_TRUE(config.GetPath().m_name.IsEmpty());
    ASSERT_TRUE(config.Load(DataPath("a.ini")));
    EXPECT_STREQ(config.GetPath().FullText(true, false).CStr(), "HD0:/Data/a.ini");

    // A failed load drops the sections but leaves the path at the last file that was loaded or
    // saved.
    EXPECT_FALSE(config.Load(DataPath("missing.ini")));
    EXPECT_STREQ(config.GetPath().FullText(true, false).CStr(), "HD0:/Data/a.ini");

    config.SetValue("", "k", "2");
    ASSERT_TRUE(config.Save(DataPath("b.ini")));
    EXPECT_STREQ(config.GetPath().FullText(true, false).CStr(), "HD0:/Data/b.ini");
}

TEST_F(ConfigTest, AFailedLoadLeavesNoSectionsOrOnlyTheUnnamedOne)
{
    Put("config.ini", "[S]\r\nk=v\r\n");
    String const name("config.ini");
    String const empty;
    struct Row {
        char const* name;
        Path path;
        char const* left;
    };
    // These loads fail before the section without a name is made, so the save that follows writes
    // nothing at all.
    Row const rows[] = {
        { "empty name", Path(&empty, DataPath("config.ini").m_directory), "" },
        { "no directory", Path(&name, nullptr), "" },
        { "missing file", DataPath("missing.ini"), "" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Config config;
        // This section must be gone even though the load fails: a Config does not fall back to
        // what it held before.
        config.SetValue("Old", "k", "v");
        EXPECT_FALSE(config.Load(row.path));
        EXPECT_TRUE(config.GetPath().m_name.IsEmpty());
        ASSERT_TRUE(config.Save(DataPath("out.ini")));
        EXPECT_EQ(Bytes("out.ini"), row.left);
    }
    EXPECT_TRUE(m_services.ReportsAre({}));

    // A file that is open elsewhere without sharing does not open: only "" is left.
    File holder;
    // The holder lives to the end of the test, so the file is still held when Load tries it. This
    // failure comes after the section without a name was made, hence the "\r\n" in the save, and
    // it is reported, unlike a missing file.
    ASSERT_TRUE(holder.Open(DataPath("config.ini"), AccessStyle(false, true, false, false), false));
    Config config;
    EXPECT_FALSE(config.Load(DataPath("config.ini")));
    EXPECT_FALSE(m_services.Reports().empty());
    ASSERT_TRUE(config.Save(DataPath("out.ini")));
    EXPECT_EQ(Bytes("out.ini"), "\r\n");
}

TEST_F(ConfigTest, AnInMemoryConfigKeepsLineEndsButNeverSavesThem)
{
    Put("user.ini", "[S]\r\nk=old\r\n");
    Config config;
    String const injected("x\r\n[Other]\r\nKey=1");
    // A Config without a path accepts line ends. Written out as it stands, this value would be
    // read back as "x" followed by a section "[Other]" with a key of its own, so Save is the place
    // where it is refused.
    ASSERT_TRUE(config.SetValue("S", "k", injected));
    EXPECT_EQ(Value(config, "S", "k"), injected.CStr());

    EXPECT_FALSE(config.Save(DataPath("user.ini")));
    EXPECT_TRUE(m_services.TakeReports({ { ConfigError::kLineEndRefused, "\"Config::Save\",\"S\",\"k\"" } }));
    EXPECT_EQ(Bytes("user.ini"), "[S]\r\nk=old\r\n");
    EXPECT_EQ(DataEntries(), "user.ini");
    // The refused save records no path, so the Config still counts as one held in memory.
    EXPECT_TRUE(config.GetPath().m_name.IsEmpty());
}

TEST_F(ConfigTest, AFileBackedConfigRefusesLineEnds)
{
    Put("user.ini", "[S]\r\nk=old\r\n");
    Config config;
    // The load gives the Config a path, and from here on SetValue itself refuses line ends in the
    // section, the key or the value.
    ASSERT_TRUE(config.Load(DataPath("user.ini")));
    struct Row {
        char const* name;
        char const* section;
        char const* key;
        char const* value;
        char const* context;
    };
    Row const rows[] = {
        { "value with CR LF", "S", "k", "x\r\n[Other]\r\nKey=1", "\"Config::SetValue\",\"S\",\"k\"" },
        { "value with LF", "S", "new", "a\nb", "\"Config::SetValue\",\"S\",\"new\"" },
        { "value with CR", "S", "new", "a\rb", "\"Config::SetValue\",\"S\",\"new\"" },
        { "key with a line end", "S", "a\nb", "1", "\"Config::SetValue\",\"S\",\"a\nb\"" },
        { "section with a line end", "T\r\n[U", "k", "1", "\"Config::SetValue\",\"T\r\n[U\",\"k\"" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each refusal makes one report, whose context names the method, the section and the key
        // but not the value. TakeReports is called for each row, so a report is matched to the row
        // that caused it.
        EXPECT_FALSE(config.SetValue(row.section, row.key, row.value));
        EXPECT_TRUE(m_services.TakeReports({ { ConfigError::kLineEndRefused, row.context } }));
    }
    EXPECT_EQ(Value(config, "S", "k"), "old");
    EXPECT_TRUE(config.SetValue("S", "k", "new\tvalue"));
    ASSERT_TRUE(config.Save(DataPath("user.ini")));
    // The saved text has neither the key "new" nor a section "T", so a refused call creates
    // nothing on its way. The tab in the value is no line end and is kept.
    EXPECT_EQ(Bytes("user.ini"), "\r\n[S]\r\nk=new\tvalue\r\n\r\n");
}

// A save that fails at some step: the old file stays as it was and nothing is left
// beside it.
class ConfigSaveFailureTest;

// The row type and the test class need each other: Break takes the class, and the class takes the
// row as its parameter. The class is therefore just declared before this struct, and the table of
// rows stands after its definition.
struct SaveFailureRow {
    char const* name;
    void (*Break)(ConfigSaveFailureTest& test);
    // The last report, when the failure is the writer's own.
    std::optional<RecordedReport> last;
};

void PrintTo(SaveFailureRow const& row, std::ostream* out)
{
    *out << row.name;
}

class ConfigSaveFailureTest : public ConfigFileTest, public testing::WithParamInterface<SaveFailureRow> {
public:
    // These steps are public because the lambdas in the table call them from outside the class.
    void LockTheFolder() { m_data->writeable = false; }
    // The limit lies between the old file of 12 bytes and the new text of 113 (a value of 100
    // characters and 13 around it), so the old file fits and the new one does not.
    void FillTheDisk() { m_data->fileSizeLimit = 50; }
    void HoldTheOldFile()
    {
        ASSERT_TRUE(m_holder.Open(DataPath("user.ini"), AccessStyle(true, false, false, false), false));
    }

private:
    // A member rather than a local, so that the file is still open when the test calls Save after
    // Break has returned.
    File m_holder;
};

// The rows follow the steps of a save: the folder takes no new file, the temporary file cannot be
// filled, the finished one cannot replace the old. The path in the report tells the last two
// apart, as it names the ".tmp" file or the target.
SaveFailureRow const kSaveFailureRows[] = {
    { "read-only folder", [](ConfigSaveFailureTest& test) { test.LockTheFolder(); }, std::nullopt },
    { "full disk", [](ConfigSaveFailureTest& test) { test.FillTheDisk(); },
      RecordedReport(ConfigError::kWriteFailed, "HD0:/Data/user.ini.tmp") },
    { "old file held open", [](ConfigSaveFailureTest& test) { test.HoldTheOldFile(); },
      RecordedReport(ConfigError::kReplaceFailed, "HD0:/Data/user.ini") },
};

TEST_P(ConfigSaveFailureTest, ReportsAndKeepsTheOldFile)
{
    Put("user.ini", "[S]\r\nk=old\r\n");
    Config config;
    ASSERT_TRUE(config.Load(DataPath("user.ini")));
    config.SetValue("S", "k", std::string(100, 'n').c_str());
    // Breaking the storage comes last because Put and Load above need it in working order.
    GetParam().Break(*this);

    EXPECT_FALSE(config.Save(DataPath("user.ini")));
    // An ASSERT, since back() below must not be called on an empty list.
    ASSERT_FALSE(m_services.Reports().empty());
    if (GetParam().last) {
        EXPECT_EQ(m_services.Reports().back(), *GetParam().last);
    }
    EXPECT_EQ(Bytes("user.ini"), "[S]\r\nk=old\r\n");
    EXPECT_EQ(DataEntries(), "user.ini");
    EXPECT_STREQ(config.GetPath().FullText(true, false).CStr(), "HD0:/Data/user.ini");
}

INSTANTIATE_TEST_SUITE_P(Steps, ConfigSaveFailureTest, testing::ValuesIn(kSaveFailureRows),
                         [](testing::TestParamInfo<SaveFailureRow> const& info) { return RowName(info.param.name); });

TEST_F(ConfigTest, ReplacesTemporaryFilesLeftBehind)
{
    Put("user.ini", "[S]\r\nk=old\r\n");
    // Files with these two names may be left by a save that was cut off. The next save must get
    // past both and leave neither; at 300 bytes they are also longer than the new text of 14.
    Put("user.ini.tmp", std::string(300, 't'));
    Put("user.ini.bak", std::string(300, 'b'));
    Config config;
    config.SetValue("S", "k", "new");
    ASSERT_TRUE(config.Save(DataPath("user.ini")));
    EXPECT_EQ(Bytes("user.ini"), "[S]\r\nk=new\r\n\r\n");
    EXPECT_EQ(DataEntries(), "user.ini");
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ConfigTest, ASaveWithoutANameFails)
{
    String const empty;
    Config config;
    config.SetValue("S", "k", "v");
    // DataPath("x") is used for its directory alone and creates no file. The empty list of entries
    // below shows that the save does not leave a temporary file either.
    EXPECT_FALSE(config.Save(Path(&empty, DataPath("x").m_directory)));
    EXPECT_TRUE(config.GetPath().m_name.IsEmpty());
    EXPECT_EQ(DataEntries(), "");
}

}

/*
 * Turns symbolic texts such as "HD0:/Data/x" and native ones such as "C:\Data\x" into paths and
 * checks what each path then says about itself, including how far it got when the text could not
 * be resolved. The fixture lays out a few files on three temporary drives, and one helper compares
 * the symbolic text, the native text, the name and the presence of a directory. Tables with
 * failing rows clear the reports after each row, so that one row's errors do not reach the next.
 */
#include "framework/storage/Path.h"

#include "framework/core/ResourceHandle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "tests/support/Win32StorageTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Ravo::Omk {
namespace {

// Paths over the drives of the Win32 engine: parsing on disk and native texts.
class Win32PathTest : public Win32StorageTest {
protected:
    // Two drives have a "Data" folder, but x.ini is only on the second, so the drive part of a
    // text has to be respected.
    Win32PathTest()
    {
        WriteTestFile(m_c / "Data" / "config.ini", "[x]");
        WriteTestFile(m_c / "Data" / "Sub" / "a.txt", "a");
        WriteTestFile(m_d / "disc" / "track.txt", "t");
        WriteTestFile(m_e / "Data" / "x.ini", "x");
    }

    // Describes the path after a parse, whether it succeeded or not.
    struct Expected {
        char const* fullText;
        char const* nativeText;
        char const* name;
        bool hasDirectory;
    };

    // Gives the actual values on failure, so a table row that fails shows all four at once.
    static ::testing::AssertionResult Is(Path const& path, Expected const& expected)
    {
        std::string const full = path.FullText(true, false).CStr();
        std::string const native = path.FullText(true, true).CStr();
        std::string const name = path.m_name.CStr();
        // A path that names just a drive, or nothing, has no directory.
        bool const hasDirectory = path.m_directory != nullptr;
        if (full == expected.fullText && native == expected.nativeText && name == expected.name
            && hasDirectory == expected.hasDirectory)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "full text \"" << full << "\", native \"" << native << "\", name \""
                                             << name << "\", " << (hasDirectory ? "a" : "no") << " directory";
    }
};

TEST_F(Win32PathTest, ParsesOnTheDrivesAsTheTableSays)
{
    struct Row {
        char const* text;
        bool parsed;
        Expected expected;
    };
    // Each component is opened only when another follows it, and the last one stays as the name.
    // So "HD0:/Missing/a.txt" takes "Missing" as its name, fails to open it when "a.txt" comes,
    // and stops at "HD0:/Missing". Doubled and trailing slashes add no component.
    Row const rows[] = {
        {"HD0:", true, {"HD0", "HD0", "HD0", false}},
        {"HD0:/Data/config.ini", true, {"HD0:/Data/config.ini", "C:\\Data\\config.ini", "config.ini", true}},
        {"HD0:Data", false, {"HD0", "HD0", "HD0", false}},
        {"HD0://Data//config.ini", true, {"HD0:/Data/config.ini", "C:\\Data\\config.ini", "config.ini", true}},
        {"HD0:/Data/", true, {"HD0:/Data", "C:\\Data", "Data", true}},
        // Found without regard to case, named as the text names them.
        {"HD0:/DATA/sub/A.TXT", true, {"HD0:/DATA/sub/A.TXT", "C:\\DATA\\sub\\A.TXT", "A.TXT", true}},
        {"CD0:/disc/track.txt", true, {"CD0:/disc/track.txt", "D:\\disc\\track.txt", "track.txt", true}},
        {"HD1:/Data/x.ini", true, {"HD1:/Data/x.ini", "E:\\Data\\x.ini", "x.ini", true}},
        {"Data/config.ini", false, {"Data", "Data", "Data", false}},
        {"HD0:/Missing/a.txt", false, {"HD0:/Missing", "C:\\Missing", "Missing", true}},
        // A '\' in a symbolic name is a character of the name, which then names nothing.
        {"HD0:/Data\\Sub/a.txt", false, {"HD0:/Data\\Sub", "C:\\Data\\Sub", "Data\\Sub", true}},
        {"HD2:/Data/x.ini", false, {"HD2", "HD2", "HD2", false}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        Path path;
        EXPECT_EQ(path.Parse(row.text), row.parsed);
        // Checked after failures too, since a failed parse keeps the part it had reached.
        EXPECT_TRUE(Is(path, row.expected));
        m_services.ClearReports();
    }
}

TEST_F(Win32PathTest, ComponentsThatNameNothingLeaveTheReportsOfTheirOpen)
{
    Path missingDrive;
    EXPECT_FALSE(missingDrive.Parse("HD2:/Data/x.ini"));
    // The drive is looked up once "Data" follows it, so the report names the drive and not the
    // file.
    EXPECT_TRUE(TakeCause({StorageEngineError::kNoSuchDrive, "HD2"}));

    // A component that is no folder is opened as a volume inside the folder, which only an
    // archive engine could serve.
    Path missingFolder;
    EXPECT_FALSE(missingFolder.Parse("HD0:/Missing/a.txt"));
    EXPECT_TRUE(TakeCause({ResourceSystemError::kNoEngine, "Storage System"}));
}

TEST_F(Win32PathTest, TextIsTakenRelativeToThePathAsItStands)
{
    Path path = ParsedPath("HD0:/Data");
    // "Data" was still the pending name; this parse opens it, then "Sub", and leaves "a.txt" as
    // the new name.
    ASSERT_TRUE(path.Parse("Sub/a.txt"));
    EXPECT_TRUE(Is(path, {"HD0:/Data/Sub/a.txt", "C:\\Data\\Sub\\a.txt", "a.txt", true}));

    // Parsing one more component tells whether the last one exists.
    Path probe = ParsedPath("HD0:/Data/Sub");
    // No file "x" exists, yet this succeeds: the last component is not looked up, only "Sub"
    // before it is opened.
    EXPECT_TRUE(probe.Parse("x"));
    // ParsedPath can still build this one, because "None" is its last component and has not been
    // opened yet.
    Path missing = ParsedPath("HD0:/Data/None");
    EXPECT_FALSE(missing.Parse("x"));
}

TEST_F(Win32PathTest, ACopyHasItsOwnDirectoryOnTheSameHandle)
{
    Path path = ParsedPath("HD0:/Data/config.ini");
    DirectoryHandle* handle = path.m_directory->TypedHandle();
    ASSERT_NE(handle, nullptr);
    // Compared as a difference, so the test does not depend on how many references parsing itself
    // leaves.
    std::uint32_t const references = handle->ReferenceCount();
    {
        // Lives only in this block, so its reference must be gone again after it.
        auto copy = std::make_unique<Path>(path);
        EXPECT_NE(copy->m_directory, path.m_directory);
        EXPECT_EQ(copy->m_directory->TypedHandle(), handle);
        EXPECT_EQ(handle->ReferenceCount(), references + 1);
    }
    EXPECT_EQ(handle->ReferenceCount(), references);
    // Destroying the copy must not close the directory under the original.
    EXPECT_TRUE(path.m_directory->HasFile(path.m_name));
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32PathTest, NativeTextsBecomePathsOnTheirVolumes)
{
    struct Row {
        char const* text;
        Expected expected;
    };
    // Either slash separates here, and the case of the drive letter does not matter. A text
    // without a known drive gives an empty path. In the last row the second ':' ends the text
    // before "config.ini" is taken, so the path stops at "Data".
    Row const rows[] = {
        {"C:\\Data\\config.ini", {"HD0:/Data/config.ini", "C:\\Data\\config.ini", "config.ini", true}},
        {"E:/Data/x.ini", {"HD1:/Data/x.ini", "E:\\Data\\x.ini", "x.ini", true}},
        {"d:\\DISC\\Track.txt", {"CD0:/DISC/Track.txt", "D:\\DISC\\Track.txt", "Track.txt", true}},
        {"C:\\Data\\\\Sub\\", {"HD0:/Data/Sub", "C:\\Data\\Sub", "Sub", true}},
        {"C:\\", {"HD0", "HD0", "HD0", false}},
        // The path as far as it resolved: the component that failed stays pending.
        {"C:\\Missing\\x.ini", {"HD0:/Missing", "C:\\Missing", "Missing", true}},
        {"C", {"", "", "", false}},
        {"Z:\\Data\\x.ini", {"", "", "", false}},
        // A ':' past the drive's ends the text there.
        {"C:\\Data\\config.ini:stream", {"HD0:/Data", "C:\\Data", "Data", true}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_TRUE(Is(NativePathToPath(row.text), row.expected));
        m_services.ClearReports();
    }
}

TEST_F(Win32PathTest, ARelativeNativeTextFollowsTheCurrentDirectory)
{
    // The settings take effect through ApplyDrives, so they have to be added before it and the
    // texts converted after it.
    m_drives.AddSetting("[system]");
    m_drives.AddSetting("current_dir = C:\\Data");
    ApplyDrives();
    // "Sub\a.txt" is completed to "C:\Data\Sub\a.txt" and then converted like a full native text.
    EXPECT_TRUE(Is(NativePathToPath("Sub\\a.txt"), {"HD0:/Data/Sub/a.txt", "C:\\Data\\Sub\\a.txt", "a.txt", true}));
    EXPECT_TRUE(Is(NativePathToPath("config.ini"), {"HD0:/Data/config.ini", "C:\\Data\\config.ini", "config.ini", true}));
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32PathTest, ARelativeNativeTextOutsideEveryDriveIsNoPath)
{
    // The tests run in a folder that lies in none of the temporary drives.
    EXPECT_TRUE(Is(NativePathToPath("Data\\config.ini"), {"", "", "", false}));
    // Being outside the drives counts as an empty result and not as an error, so nothing is
    // reported.
    EXPECT_TRUE(NoReports());
}

}
}

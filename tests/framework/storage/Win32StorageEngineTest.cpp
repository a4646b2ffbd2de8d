/*
 * Checks how the Win32 storage engine turns volume names such as HD0 into drive letters, which
 * search criteria it accepts, which file names it allows and how it opens platform files. The
 * fixture supplies the drive table, the engine under test and a collector of reported errors. A
 * test shapes and applies the drives first, then asks the engine, or a Volume or File in front of
 * it. Expected failures are taken out of the collector, so a refusal is tested for its report as
 * well as its result.
 */
#include "framework/storage/Win32StorageEngine.h"

#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/Volume.h"
#include "tests/support/Win32StorageTest.h"

#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Ravo::Omk {
namespace {

using Win32StorageEngineTest = Win32StorageTest;

TEST_F(Win32StorageEngineTest, VolumeNamesNameTheDrivesOfTheirKindInLetterOrder)
{
    // A: floppy, C: fixed, D: CD-ROM, E: fixed.
    m_drives.Add('A', "removable");
    ApplyDrives();
    struct Row {
        char const* name;
        bool isVolumeName;
        char const* letter;
    };
    // Form and drive are judged apart: HD2 is a volume name although C and E are the only fixed
    // drives, so its letter is empty. 65536 has zero in its low 16 bits and acts as HD0, while -1
    // becomes 65535, a number no drive here has.
    Row const rows[] = {
        {"FD0", true, "A"},
        {"FD1", true, ""},
        {"HD0", true, "C"},
        {"HD1", true, "E"},
        {"HD2", true, ""},
        {"CD0", true, "D"},
        {"CD1", true, ""},
        {"CD5", true, ""},
        {"RD0", true, ""},
        // The first of several kind letters decides.
        {"HCD0", true, "C"},
        {"CRD0", true, "D"},
        // The number is read as the scan's %d reads it, and only its low 16 bits count.
        {"HD 0", true, "C"},
        {"HD+0", true, "C"},
        {"HD00", true, "C"},
        {"HD65536", true, "C"},
        {"HD-1", true, ""},
        {"hd0", false, ""},
        {"HD0x", false, ""},
        {"HD0 ", false, ""},
        {"XD0", false, ""},
        {"HD", false, ""},
        {"HD-", false, ""},
        {"D0", false, ""},
        {"", false, ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_engine->IsVolumeName(row.name), row.isVolumeName);
        EXPECT_STREQ(m_engine->ResolveVolumeName(row.name).CStr(), row.letter);
    }
    // A well-formed name without a drive is an ordinary answer here; the report comes when a
    // Volume is opened on it.
    EXPECT_TRUE(NoReports());
}

// One engine serves machine after machine, so it has to resolve names from the drives applied
// last: FD0 is B in the first row, A in the second and nothing in the third.
TEST_F(Win32StorageEngineTest, FloppyAndOtherDrivesAreCountedOnEachMachine)
{
    struct Drive {
        char letter;
        char const* type;
    };
    struct Row {
        char const* name;
        std::vector<Drive> drives;
        std::vector<std::pair<char const*, char const*>> names;
    };
    // Numbers run by letter within a kind, across drive types: the remote drive F, the RAM disk G
    // and the removable H share the RD kind as RD0, RD1 and RD2.
    Row const rows[] = {
        {"only B", {{'B', "removable"}, {'C', "fixed"}}, {{"FD0", "B"}, {"FD1", ""}, {"HD0", "C"}}},
        {"A and B", {{'A', "removable"}, {'B', "removable"}, {'C', "fixed"}}, {{"FD0", "A"}, {"FD1", "B"}}},
        // A and B are floppies by their letters; other removable drives count as RD.
        {"other kinds",
         {{'C', "fixed"}, {'F', "remote"}, {'G', "ramdisk"}, {'H', "removable"}, {'I', "cdrom"}},
         {{"FD0", ""}, {"RD0", "F"}, {"RD1", "G"}, {"RD2", "H"}, {"RD3", ""}, {"CD0", "I"}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryDrives drives;
        for (Drive const& drive : row.drives)
            drives.Add(drive.letter, drive.type);
        drives.Apply();
        for (auto const& [name, letter] : row.names) {
            SCOPED_TRACE(name);
            EXPECT_STREQ(m_engine->ResolveVolumeName(name).CStr(), letter);
        }
    }
}

TEST_F(Win32StorageEngineTest, AVolumeOpensOnItsDriveAndANameWithoutADriveReportsIt)
{
    String const hd1("HD1");
    Volume volume;
    ASSERT_TRUE(volume.Open(&hd1, nullptr, false));
    // The second flag chooses the form of the name: false gives the symbolic name, true the drive
    // letter that HD1 resolved to.
    EXPECT_STREQ(volume.FullName(true, false)->CStr(), "HD1");
    EXPECT_STREQ(volume.FullName(true, true)->CStr(), "E");
    EXPECT_STREQ(volume.Separator(true)->CStr(), ":");
    EXPECT_TRUE(NoReports());

    // The form of a volume name, but no such drive: the engine takes it and reports.
    String const cd5("CD5");
    Volume missing;
    EXPECT_FALSE(missing.Open(&cd5, nullptr, false));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(TakeCause({StorageEngineError::kNoSuchDrive, "CD5"}));

    // Not a volume name: no engine takes it.
    String const lower("hd0");
    Volume unnamed;
    EXPECT_FALSE(unnamed.Open(&lower, nullptr, false));
    EXPECT_TRUE(TakeCause({ResourceSystemError::kNoEngine, "Storage System"}));
}

TEST_F(Win32StorageEngineTest, ServesOnlyWhatItsOwnHandlesLeadTo)
{
    StorageEngine other(0x30100, "Other Engine");
    // Belongs to another engine, so the rows that pass it as the parent must be refused even
    // though their kind and name match an accepted row.
    DirectoryHandle foreignFolder(&other, "x", "x", "/");
    String const name("HD0");
    Path root = ParsedPath("HD0:/x");
    DirectoryHandle* ownFolder = root.m_directory->TypedHandle();
    // A null here would quietly turn the rows for an own folder into rows without a parent.
    ASSERT_NE(ownFolder, nullptr);

    struct Row {
        char const* name;
        std::uint32_t kind;
        bool named;
        DirectoryHandle* parent;
        bool withParentDirectory;
        bool matches;
    };
    Row const rows[] = {
        {"a drive by name", StorageSearchCriterion::kVolume, true, nullptr, false, true},
        {"a name inside a folder is an archive's", StorageSearchCriterion::kVolume, true, nullptr, true, false},
        {"a folder in an own folder", StorageSearchCriterion::kDirectory, true, ownFolder, false, true},
        {"a folder in another engine's folder", StorageSearchCriterion::kDirectory, true, &foreignFolder, false,
         false},
        {"a file in an own folder", StorageSearchCriterion::kFile, true, ownFolder, false, true},
        {"a file in another engine's folder", StorageSearchCriterion::kFile, true, &foreignFolder, false, false},
        {"a folder without a parent", StorageSearchCriterion::kDirectory, true, nullptr, false, false},
        {"no kind", 0, true, ownFolder, false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        StorageSearchCriterion criterion;
        criterion.m_kind = row.kind;
        criterion.m_name = row.named ? &name : nullptr;
        criterion.m_parent = row.parent;
        criterion.m_parentDirectory = row.withParentDirectory ? root.m_directory : nullptr;
        EXPECT_EQ(m_engine->MatchSearchCriterion(criterion), row.matches);
    }

    // The kind and name of the first row, which the plain match accepts; the thorough match
    // refuses them and reports that it is not supported.
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kVolume;
    criterion.m_name = &name;
    EXPECT_FALSE(m_engine->MatchSearchCriterionThorough(criterion));
    EXPECT_TRUE(m_services.TakeReports(
        {{ResourceSystemError::kNotSupported, "Win32StorageEngine::MatchSearchCriterionThorough"}}));
}

TEST_F(Win32StorageEngineTest, ValidNamesHoldNoneOfTheReservedCharacters)
{
    struct Row {
        char const* name;
        bool valid;
    };
    // Each refused name holds one kind of reserved character, at its start, inside it or at its
    // end. The empty name passes because it holds none.
    Row const rows[] = {
        {"", true},          {"config.ini", true}, {"Intro 2.zob", true}, {"a\\b", false}, {"a/b", false},
        {"C:", false},       {"*.ini", false},     {"a?", false},         {"\"q\"", false}, {"<a", false},
        {"a>", false},       {"a|b", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_engine->IsValidName(row.name), row.valid);
    }
}

TEST_F(Win32StorageEngineTest, OpenFileNeverTruncatesAndNeverCreatesOverAFile)
{
    WriteTestFile(m_c / "a.txt", "12345");
    AccessStyle const writer(false, true, false, false);

    // Opening for writing without creation must leave the five bytes in place. The caller owns the
    // handle and closes it before the content is read back.
    HANDLE file = m_engine->OpenFile("C:\\a.txt", writer, false);
    ASSERT_NE(file, nullptr);
    CloseHandle(file);
    EXPECT_EQ(ReadTestFile(m_c / "a.txt"), "12345");

    // With creation asked for, an existing file is a failure; without it, a missing one is.
    // Failure is a null pointer, not the INVALID_HANDLE_VALUE that CreateFile itself returns.
    EXPECT_EQ(m_engine->OpenFile("C:\\a.txt", writer, true), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kPlatformOpenFailed, "C:\\a.txt"}}));
    EXPECT_EQ(m_engine->OpenFile("C:\\b.txt", AccessStyle(), false), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kPlatformOpenFailed, "C:\\b.txt"}}));

    file = m_engine->OpenFile("C:\\b.txt", writer, true);
    ASSERT_NE(file, nullptr);
    CloseHandle(file);
    EXPECT_TRUE(std::filesystem::exists(m_c / "b.txt"));
}

TEST_F(Win32StorageEngineTest, TheLastFrontObjectOfAFileClosesItsPlatformFile)
{
    WriteTestFile(m_c / "a.txt", "abc");
    {
        File file;
        // The scope of this object is the point of the test: deletion fails inside the block and
        // succeeds after it, because destroying the last File closes the platform handle.
        ASSERT_TRUE(file.Open(ParsedPath("HD0:/a.txt"), AccessStyle(), false));
        // Held open without delete sharing.
        EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
    }
    EXPECT_TRUE(DeleteFileA("C:\\a.txt"));
}

}
}

/*
 * Parses texts like HD0:/Data/config.ini, prints them back and checks what a Path holds in
 * between. Parsing opens the folders into m_directory and keeps the last name pending in m_name,
 * so a later relative text first has to open that pending name as its starting point. The
 * remaining tests follow a path into an archive, through copies, and through files and directories
 * that were never opened.
 */
#include "framework/storage/Path.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Ravo::Omk {
namespace {

class PathTest : public MemoryStorageTest {
protected:
    PathTest()
    {
        MemoryNode& data = m_hd0->AddFolder("Data");
        data.AddFile("config.ini", Bytes(10));
        data.AddFolder("Sub").AddFile("a.txt", Bytes(3));
        // The archive sits in Data beside the real folder Sub; a path enters both in the same way,
        // by a plain component.
        data.AddArchive("Intro").AddFolder("sub").AddFile("a.txt", {'z', 'o', 'b'});
        m_rd0->AddFolder("x");
    }

    // Copies the characters into a std::string, so that comparisons are by content and not by
    // pointer, and the result outlives a temporary String.
    static std::string Text(String const& text) { return text.CStr(); }
};

TEST_F(PathTest, ParsesAndPrintsAsTheTableSays)
{
    struct Row {
        char const* name;
        char const* start;
        char const* text;
        bool parsed;
        char const* fullText;
        char const* pendingName;
        bool hasDirectory;
    };
    // With start HD0:/Data the name Data is pending in the root; parsing Sub/a.txt then opens
    // Data, opens Sub and leaves a.txt pending. When Parse fails, the path keeps what it had
    // reached: HD0:/Missing/a.txt stops with Missing pending in the root. A relative text on an
    // empty path keeps only its first name, Data, because there is no directory to open it in.
    Row const rows[] = {
        {"volume alone", nullptr, "HD0:", true, "HD0", "HD0", false},
        {"volume and slash", nullptr, "HD0:/", true, "HD0", "HD0", false},
        {"full path", nullptr, "HD0:/Data/config.ini", true, "HD0:/Data/config.ini", "config.ini", true},
        {"volume without slash", nullptr, "HD0:Data", false, "HD0", "HD0", false},
        {"double slashes", nullptr, "HD0://Data//config.ini", true, "HD0:/Data/config.ini", "config.ini", true},
        {"trailing slash leaves the folder pending", nullptr, "HD0:/Data/", true, "HD0:/Data", "Data", true},
        {"relative to a pending volume", "HD0:", "Data/config.ini", true, "HD0:/Data/config.ini", "config.ini", true},
        {"relative to a pending folder", "HD0:/Data", "Sub/a.txt", true, "HD0:/Data/Sub/a.txt", "a.txt", true},
        {"relative without a directory", nullptr, "Data/config.ini", false, "Data", "Data", false},
        {"backslash is an ordinary character", nullptr, "HD0:/Data\\Sub/a.txt", false, "HD0:/Data\\Sub",
         "Data\\Sub", true},
        {"a volume text replaces the directory", "HD0:/Data/config.ini", "RD0:/x/", true, "RD0:/x", "x", true},
        {"missing folder", nullptr, "HD0:/Missing/a.txt", false, "HD0:/Missing", "Missing", true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Path path;
        if (row.start) {
            ASSERT_TRUE(path.Parse(row.start));
        }
        EXPECT_EQ(path.Parse(row.text), row.parsed);
        EXPECT_EQ(Text(path.FullText(true, false)), row.fullText);
        EXPECT_EQ(Text(path.m_name), row.pendingName);
        EXPECT_EQ(path.m_directory != nullptr, row.hasDirectory);
        m_services.ClearReports();
    }
}

TEST_F(PathTest, PrintsTheNativeTextAndTheNameAlone)
{
    // The root holds no entry called config. The last name is not looked up while parsing, so a
    // path to something that does not exist can still be built and printed.
    Path root = ParsedPath("HD0:/config");
    EXPECT_EQ(Text(root.FullText(true, true)), "C:\\config");
    EXPECT_EQ(Text(root.FullText(true, false)), "HD0:/config");
    Path path = ParsedPath("HD0:/Data/Sub/a.txt");
    EXPECT_EQ(Text(path.FullText(true, true)), "C:\\Data\\Sub\\a.txt");
    // With false as the first argument only the pending name is printed, and the directory is left
    // out.
    EXPECT_EQ(Text(path.FullText(false, false)), "a.txt");
    EXPECT_EQ(Text(*path.m_directory->FullName(true, false)), "HD0:/Data/Sub");
}

TEST_F(PathTest, AComponentThatNamesNothingLeavesTheVolumeReports)
{
    Path path;
    EXPECT_FALSE(path.Parse("HD0:/Missing/a.txt"));
    // A component that is no folder is also tried as a volume, since it could be an archive. That
    // is why a missing folder ends in kVolumeOpenFailed with the text reached so far.
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoEngine, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kVolumeOpenFailed, "HD0:/Missing"}}));
}

TEST_F(PathTest, AnArchiveInTheFolderContinuesThePathInItsRoot)
{
    Path path = ParsedPath("HD0:/Data/Intro/sub/a.txt");
    // The text asked for Intro, but the printed path names the archive's volume, Intro.zob, and
    // starts again at that volume's root.
    EXPECT_EQ(Text(path.FullText(true, false)), "HD0:/Data/Intro.zob:/sub/a.txt");

    File file;
    ASSERT_TRUE(file.Open(path, AccessStyle(), false));
    // No buffer is passed, so the bytes are read from the status itself; it must be complete
    // before m_data is used and is released afterwards.
    AccessStatus* status = file.Read(0, 3, nullptr);
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->IsComplete());
    EXPECT_EQ(std::memcmp(status->m_data, "zob", 3), 0);
    EXPECT_TRUE(status->Release());

    // A second path through the archive finds the open archive volume.
    Path again = ParsedPath("HD0:/Data/Intro.zob/sub");
    // The two are HD0 and the archive. Opening the archive anew for the second path would make
    // three.
    EXPECT_EQ(m_system->OpenVolumes().size(), 2u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(PathTest, ACopyHasItsOwnDirectoryOnTheSameHandle)
{
    Path path = ParsedPath("HD0:/Data/config.ini");
    DirectoryHandle* data = path.m_directory->TypedHandle();
    ASSERT_NE(data, nullptr);
    std::uint32_t const count = data->ReferenceCount();
    {
        Path copy(path);
        // The copy gets a Directory object of its own, but both objects refer to one handle. Each
        // further Path on the folder therefore adds one reference: count + 1 for copy, count + 2
        // with assigned, and count again when the block ends.
        EXPECT_NE(copy.m_directory, path.m_directory);
        EXPECT_EQ(copy.m_directory->TypedHandle(), data);
        EXPECT_EQ(data->ReferenceCount(), count + 1);
        Path assigned;
        assigned = copy;
        EXPECT_EQ(data->ReferenceCount(), count + 2);
    }
    EXPECT_EQ(data->ReferenceCount(), count);
    File file;
    EXPECT_TRUE(file.Open(path, AccessStyle(), false));
    EXPECT_EQ(Text(path.FullText(true, false)), "HD0:/Data/config.ini");
}

TEST_F(PathTest, AssignFileNamesAnOpenFileAndLeavesThePathForAnUnopenedOne)
{
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Data/Sub/a.txt"), AccessStyle(), false));
    Path path = ParsedPath("RD0:/x");
    // Name and directory are both replaced, so nothing of RD0:/x remains, and the new directory is
    // open and ready to use.
    EXPECT_TRUE(path.AssignFile(file));
    EXPECT_EQ(Text(path.FullText(true, false)), "HD0:/Data/Sub/a.txt");
    EXPECT_TRUE(path.m_directory->IsOpen());

    File unopened;
    // The result is true here as well, so it does not tell whether the path changed; only the
    // kNoHandle report does.
    EXPECT_TRUE(path.AssignFile(unopened));
    EXPECT_EQ(Text(path.FullText(true, false)), "HD0:/Data/Sub/a.txt");
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle}}));
}

TEST_F(PathTest, ADirectoryThatCannotBeCopiedLeavesAnUnopenedOne)
{
    Directory unopened;
    String const name("a.txt");
    Path path(&name, &unopened);
    // A directory was passed, so m_directory is set even though copying it failed. A non-null
    // m_directory is thus no proof of an open one; IsOpen has to be asked.
    ASSERT_NE(path.m_directory, nullptr);
    EXPECT_FALSE(path.m_directory->IsOpen());
    EXPECT_EQ(Text(path.FullText(true, false)), "");
    EXPECT_EQ(Text(path.FullText(false, false)), "a.txt");
    // The first report comes from the failed copy in the constructor, the second from asking for
    // the full text. Printing the name alone needs no handle and reports nothing.
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle, "Directory"},
                                        {ResourceSystemError::kNoHandle}}));
}

}
}

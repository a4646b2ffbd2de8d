/*
 * Drives directory handles over in-memory drives, with HD0 on one engine and RD0 on another, so
 * that copies and moves run from engine to engine. The fixture builds a source tree on HD0 and
 * opens both roots. The transfer tests then call Copy or Move on the destination directory, naming
 * an entry and its source directory, and judge the outcome by the nodes left on both drives.
 * Errors collect in m_services in the order they were raised, so a test takes or clears the
 * expected ones before it provokes the next.
 */
#include "framework/storage/DirectoryHandle.h"

#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/VolumeHandle.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Ravo::Omk {
namespace {

// One MiB, the unit in which a copy moves file data: a file of kBlock bytes takes one write and a
// file of kBlock + 1 takes two.
constexpr std::size_t kBlock = 0x100000;

class DirectoryHandleTest : public MemoryStorageTest {
protected:
    // The tree covers an empty file, a file of exactly one block and, one level down, a file one
    // byte longer than a block, so a recursive copy meets each of these sizes.
    DirectoryHandleTest()
    {
        MemoryNode& tree = m_hd0->AddFolder("Tree");
        tree.AddFile("empty.bin");
        tree.AddFile("one.bin", Bytes(kBlock, 3));
        tree.AddFolder("Sub").AddFile("more.bin", Bytes(kBlock + 1, 5));
        // The native path C:\TreeHouse begins with C:\Tree, which a plain prefix comparison would
        // take for a folder inside Tree.
        m_hd0->AddFolder("TreeHouse");
        // ASSERT macros return from the function and cannot be used in a constructor, so a failed
        // open is only recorded here and the test body still runs.
        EXPECT_TRUE(m_hd0Root.Open(ParsedPath("HD0:"), false));
        EXPECT_TRUE(m_rd0Root.Open(ParsedPath("RD0:"), false));
    }

    // True when the two folders hold the same names, kinds and bytes, in the same order.
    static ::testing::AssertionResult SameTree(MemoryNode const& a, MemoryNode const& b)
    {
        // Equal counts make it valid to index b with the positions of a in the loop below.
        if (a.entries.size() != b.entries.size())
            return ::testing::AssertionFailure() << a.name.CStr() << ": " << a.entries.size() << " entries, "
                                                 << b.entries.size() << " copied";
        // Entries are paired by position, so a copy that holds the same entries in another order
        // counts as different.
        for (std::size_t i = 0; i < a.entries.size(); ++i) {
            MemoryNode const& x = *a.entries[i];
            MemoryNode const& y = *b.entries[i];
            if (!(x.name == y.name) || x.isDirectory != y.isDirectory || x.data != y.data)
                return ::testing::AssertionFailure() << "entry " << x.name.CStr() << " differs";
            if (x.isDirectory) {
                // The failure of the inner call is passed up unchanged; its message names the
                // entry that differs, not the path leading to it.
                auto sub = SameTree(x, y);
                if (!sub)
                    return sub;
            }
        }
        return ::testing::AssertionSuccess();
    }

    Directory m_hd0Root;
    Directory m_rd0Root;
};

// The first argument of FullName chooses between the whole path and the entry's own name, the
// second between symbolic and native form. A root has an empty name of its own, and its full name
// is the bare drive without a separator, "HD0:" or "C:".
TEST_F(DirectoryHandleTest, FullNamesAreSymbolicOrNative)
{
    Path path = ParsedPath("HD0:/Tree/Sub/more.bin");
    File file;
    ASSERT_TRUE(file.Open(path, AccessStyle(), false));
    DirectoryHandle* sub = path.m_directory->TypedHandle();
    DirectoryHandle* root = m_hd0Root.TypedHandle();
    EXPECT_STREQ(root->FullName(false, false).CStr(), "");
    EXPECT_STREQ(root->FullName(true, false).CStr(), "HD0:");
    EXPECT_STREQ(root->FullName(true, true).CStr(), "C:");
    EXPECT_STREQ(sub->FullName(false, false).CStr(), "Sub");
    EXPECT_STREQ(sub->FullName(true, false).CStr(), "HD0:/Tree/Sub");
    EXPECT_STREQ(sub->FullName(true, true).CStr(), "C:\\Tree\\Sub");
    EXPECT_STREQ(sub->Separator(false).CStr(), "/");
    EXPECT_STREQ(sub->Separator(true).CStr(), "\\");
    EXPECT_STREQ(file.TypedHandle()->FullName(true, true).CStr(), "C:\\Tree\\Sub\\more.bin");
    EXPECT_STREQ(file.TypedHandle()->FullName(false, true).CStr(), "more.bin");
}

// A copy reads until it gets less than a full block and writes only what it got. That makes size /
// kBlock + 1 reads: ten bytes need one, while exactly one block needs a second read that finds
// nothing and causes no write.
TEST_F(DirectoryHandleTest, CopiesFilesAroundOneBlockInWholeBlocks)
{
    struct Row {
        char const* name;
        std::size_t size;
        int reads;
        int writes;
    };
    Row const rows[] = {
        {"empty", 0, 1, 0},
        {"ten bytes", 10, 1, 1},
        {"exactly one block", kBlock, 2, 1},
        {"one block and a byte", kBlock + 1, 2, 2},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        m_hd0->AddFile(row.name, Bytes(row.size, 9));
        // The counters keep running from row to row, so each row compares differences, and the
        // baseline is taken after the source file has been added.
        int const reads = m_memory->Reads();
        int const writes = m_other->Writes();
        EXPECT_TRUE(m_rd0Root.Copy(String(row.name), m_hd0Root, false, false));
        EXPECT_EQ(m_memory->Reads() - reads, row.reads);
        EXPECT_EQ(m_other->Writes() - writes, row.writes);
        MemoryNode const* copy = m_rd0->Find(row.name);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->data == m_hd0->Find(row.name)->data);
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectoryHandleTest, CopiesATreeBetweenEnginesAndClosesEverythingItOpened)
{
    // The roots opened by the fixture already count as live handles, so the copy is measured
    // against these numbers and not against zero.
    int const liveHere = m_memory->LiveHandles();
    int const liveThere = m_other->LiveHandles();
    EXPECT_TRUE(m_rd0Root.Copy(String("Tree"), m_hd0Root, false, false));
    ASSERT_NE(m_rd0->Find("Tree"), nullptr);
    EXPECT_TRUE(SameTree(*m_hd0->Find("Tree"), *m_rd0->Find("Tree")));
    EXPECT_EQ(m_memory->LiveHandles(), liveHere);
    EXPECT_EQ(m_other->LiveHandles(), liveThere);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Without merge an existing folder stops the copy at once, whatever overwrite says. With merge
// alone the folder is entered but its existing files stay, and with both flags they are replaced.
TEST_F(DirectoryHandleTest, AnExistingDestinationFollowsTheMergeAndOverwriteFlags)
{
    struct Row {
        char const* name;
        bool merge;
        bool overwrite;
        bool copied;
        bool oneReplaced;
        bool subCopied;
    };
    Row const rows[] = {
        {"neither", false, false, false, false, false},
        {"overwrite without merge", false, true, false, false, false},
        {"merge keeps existing files", true, false, false, false, true},
        {"merge and overwrite", true, true, true, true, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a freshly built destination, since the rows with merge leave copied
        // entries behind.
        m_rd0->Remove("Tree");
        MemoryNode& existing = m_rd0->AddFolder("Tree");
        // These three bytes differ from the source's one.bin, so equal data afterwards means that
        // the file was replaced. No entry of the source matches extra.txt, which must survive a
        // merge.
        existing.AddFile("one.bin", {'o', 'l', 'd'});
        existing.AddFile("extra.txt", {'x'});

        EXPECT_EQ(m_rd0Root.Copy(String("Tree"), m_hd0Root, row.merge, row.overwrite), row.copied);
        MemoryNode const* one = existing.Find("one.bin");
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->data == m_hd0->Find("Tree")->Find("one.bin")->data, row.oneReplaced);
        EXPECT_EQ(existing.Find("Sub") != nullptr, row.subCopied);
        EXPECT_NE(existing.Find("extra.txt"), nullptr);
        if (!row.merge) {
            // The reports run from the cause outwards: first the engine that found the folder,
            // last the object that was asked to open it.
            EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kDirectoryExists, "E:\\Tree"},
                                                {ResourceEngineError::kNewHandleFailed, "Other Memory Engine"},
                                                {ResourceSystemError::kEngineOpenFailed, "Other Memory Engine"},
                                                {ResourceSystemError::kOpenFailed, "Storage System"},
                                                {ResourceSystemError::kOpenFailed}}));
        } else if (!row.overwrite) {
            // Only the refused file is reported. The copy goes on to Sub, which comes after
            // one.bin, and still returns false at the end.
            EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kTransferFailed, "one.bin"}}));
        } else {
            EXPECT_TRUE(m_services.TakeReports({}));
        }
    }
}

TEST_F(DirectoryHandleTest, ACopyIntoItsOwnSubtreeStopsWithAFailure)
{
    // The trailing slash makes Sub the directory part of the path, so sub.m_directory can serve as
    // the destination without another open.
    Path sub = ParsedPath("HD0:/Tree/Sub/");
    Directory tree;
    ASSERT_TRUE(tree.Open(ParsedPath("HD0:/Tree"), false));
    Directory house;
    ASSERT_TRUE(house.Open(ParsedPath("HD0:/TreeHouse"), false));

    // Both flags are set, so an existing entry cannot be the reason for the refusal; it must come
    // from the destination lying in the source.
    EXPECT_FALSE(sub.m_directory->Copy(String("Tree"), m_hd0Root, true, true));
    EXPECT_FALSE(tree.Copy(String("Tree"), m_hd0Root, true, true));
    EXPECT_FALSE(tree.Move(String("Tree"), m_hd0Root, true, true));
    // Each of the three calls reports the entry it refused. The fourth report, without a name, is
    // the move giving up after its copy failed.
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kTransferFailed, "Tree"},
                                        {StorageEngineError::kTransferFailed, "Tree"},
                                        {StorageEngineError::kTransferFailed, "Tree"},
                                        {StorageEngineError::kTransferFailed}}));
    EXPECT_EQ(m_hd0->Find("Tree")->Find("Tree"), nullptr);
    EXPECT_EQ(m_hd0->Find("Tree")->Find("Sub")->Find("Tree"), nullptr);

    // A folder whose name only begins with the source's is no part of it.
    EXPECT_TRUE(house.Copy(String("Tree"), m_hd0Root, false, false));
    EXPECT_TRUE(SameTree(*m_hd0->Find("Tree"), *m_hd0->Find("TreeHouse")->Find("Tree")));
}

TEST_F(DirectoryHandleTest, AMoveCopiesThenDeletesAndAFailedCopyDeletesNothing)
{
    // Without merge this folder makes the copy fail. The reference points into a node owned by the
    // drive and is not used after the Remove below.
    MemoryNode& rd0Tree = m_rd0->AddFolder("Tree");
    EXPECT_FALSE(m_rd0Root.Move(String("Tree"), m_hd0Root, false, false));
    EXPECT_NE(m_hd0->Find("Tree"), nullptr);
    EXPECT_TRUE(rd0Tree.entries.empty());
    m_services.ClearReports();

    m_rd0->Remove("Tree");
    // The shared pointer keeps the source nodes alive after the move has taken them off HD0, so
    // they can still be compared. Tree comes first because the fixture adds it first.
    std::shared_ptr<MemoryNode> source = m_hd0->entries.front();
    EXPECT_TRUE(m_rd0Root.Move(String("Tree"), m_hd0Root, false, false));
    EXPECT_EQ(m_hd0->Find("Tree"), nullptr);
    ASSERT_NE(m_rd0->Find("Tree"), nullptr);
    EXPECT_TRUE(SameTree(*source, *m_rd0->Find("Tree")));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectoryHandleTest, ACopyNeedsAnEntryInTheSource)
{
    EXPECT_FALSE(m_rd0Root.Copy(String("nothing"), m_hd0Root, true, true));
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNoSuchFile, "nothing"}}));
}

TEST_F(DirectoryHandleTest, ChildrenThatWereNeverAddedAreReported)
{
    Path path = ParsedPath("HD0:/Tree/Sub/more.bin");
    File file;
    ASSERT_TRUE(file.Open(path, AccessStyle(), false));
    File other;
    ASSERT_TRUE(other.Open(ParsedPath("HD0:/Tree/one.bin"), AccessStyle(), false));
    DirectoryHandle* root = m_hd0Root.TypedHandle();
    DirectoryHandle* sub = path.m_directory->TypedHandle();

    // Sub is a child of Tree and not of the root, the volume belongs to the other drive, and
    // more.bin is open in Sub, so the root owns none of the three.
    EXPECT_FALSE(root->RemoveDirectory(sub));
    EXPECT_FALSE(root->RemoveVolume(m_rd0Root.TypedHandle()->Volume()));
    EXPECT_FALSE(root->RemoveFile(file.TypedHandle()));
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNotChildDirectory, "Sub"},
                                        {StorageEngineError::kNotChildVolume, "RD0"},
                                        {StorageEngineError::kNoOpenFile, "more.bin"}}));

    // A list of that name exists in Tree, without this handle.
    DirectoryHandle* tree = other.TypedHandle()->Directory();
    // Open files are looked up by name first and by handle second. This handle matches a name that
    // is open in Tree, which is why the error is kFileNotListed and not kNoOpenFile.
    FileHandle stranger(m_memory, "one.bin", "one.bin");
    EXPECT_FALSE(tree->RemoveFile(&stranger));
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kFileNotListed, "one.bin"}}));
    EXPECT_EQ(tree->OpenFileCount(), 1u);
}

}
}

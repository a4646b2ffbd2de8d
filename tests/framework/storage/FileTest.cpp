/*
 * Tests file objects in use: opening, attaching, comparing, creating, resizing and renaming. Each
 * open produces a separate handle that the directory lists, while Attach shares an existing one,
 * so identity of handles and identity of files are different questions. Refused calls are checked
 * through the reports they leave.
 */
#include "framework/storage/File.h"

#include "framework/core/ResourceHandle.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/Path.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

class FileTest : public MemoryStorageTest {
protected:
    FileTest()
    {
        m_hd0->AddFolder("Data").AddFile("a.txt", Bytes(8));
        m_hd0->Find("Data")->AddFile("b.txt", Bytes(8));
    }
};

TEST_F(FileTest, EveryOpenHasAHandleOfItsOwnAndAttachShares)
{
    Path path = ParsedPath("HD0:/Data/a.txt");
    File first;
    ASSERT_TRUE(first.Open(path, AccessStyle(), false));
    File second;
    ASSERT_TRUE(second.Open(path, AccessStyle(), false));
    File again;
    // Opening from another file object reuses its location but still makes a new handle.
    ASSERT_TRUE(again.Open(first, AccessStyle()));
    File attached;
    ASSERT_TRUE(attached.Attach(first));
    EXPECT_NE(first.Handle(), second.Handle());
    EXPECT_NE(first.Handle(), again.Handle());
    EXPECT_EQ(attached.Handle(), first.Handle());
    // Two front objects and the directory's list.
    EXPECT_EQ(first.Handle()->ReferenceCount(), 3u);
    // The three opens are counted, first, second and again. The attached object shares a handle
    // and adds nothing.
    EXPECT_EQ(path.m_directory->TypedHandle()->OpenFileCount(), 3u);
    EXPECT_TRUE(m_services.ReportsAre({}));

    File unopened;
    File refused;
    EXPECT_FALSE(refused.Open(unopened, AccessStyle()));
    EXPECT_FALSE(refused.Attach(unopened));
    Directory closed;
    EXPECT_FALSE(refused.Open(String("a.txt"), closed, AccessStyle(), false));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle, "File"},
                                        {ResourceSystemError::kNoHandle, "File"},
                                        {ResourceSystemError::kNoHandle, "Parent"}}));
}

TEST_F(FileTest, SameFileComparesNameAndDirectory)
{
    Path path = ParsedPath("HD0:/Data/a.txt");
    File a;
    File alsoA;
    File b;
    File unopened;
    File alsoUnopened;
    ASSERT_TRUE(a.Open(path, AccessStyle(), false));
    ASSERT_TRUE(alsoA.Open(path, AccessStyle(), false));
    ASSERT_TRUE(b.Open(ParsedPath("HD0:/Data/b.txt"), AccessStyle(), false));
    // The two objects have different handles, so the match must come from name and directory.
    EXPECT_TRUE(a.SameFile(alsoA));
    EXPECT_FALSE(a.SameFile(b));
    EXPECT_FALSE(a.SameFile(unopened));
    EXPECT_FALSE(unopened.SameFile(a));
    // Two unopened files count as the same, while an open file never matches an unopened one in
    // the checks above.
    EXPECT_TRUE(unopened.SameFile(alsoUnopened));
}

TEST_F(FileTest, CreatesReadsWritesAndSizes)
{
    File file;
    ASSERT_TRUE(file.Create(ParsedPath("HD0:/Data/new.bin"), AccessStyle(true, true, false, false), false));
    unsigned char const bytes[] = {1, 2, 3, 4, 5};
    // The write starts at position 0 of the new file and moves the position to 5.
    AccessStatus* written = file.Write(5, bytes);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->IsComplete());
    written->Release();
    EXPECT_EQ(file.Size(), 5u);
    EXPECT_TRUE(file.SetSize(3));
    // Cutting the file to three bytes pulls the position back from 5 to the new end.
    EXPECT_EQ(file.Position(), 3u);
    AccessStatus* read = file.Read(0, 5, nullptr);
    ASSERT_NE(read, nullptr);
    // Five bytes were requested from offset 0 but only three are left, so the read is short and
    // incomplete.
    EXPECT_EQ(read->m_length, 3u);
    EXPECT_FALSE(read->IsComplete());
    read->Release();
    ASSERT_NE(m_hd0->Find("Data")->Find("new.bin"), nullptr);
    EXPECT_EQ(m_hd0->Find("Data")->Find("new.bin")->data, (std::vector<unsigned char>{1, 2, 3}));

    File twice;
    EXPECT_FALSE(twice.Create(ParsedPath("HD0:/Data/a.txt"), AccessStyle(), false));
    // The engine's report comes first because it is the cause. The later ones are dropped
    // unchecked.
    EXPECT_EQ(m_services.Reports().front(), RecordedReport(StorageEngineError::kFileExists, "C:\\Data\\a.txt"));
    m_services.ClearReports();
    // The last argument lets Create accept a file that already exists.
    EXPECT_TRUE(twice.Create(ParsedPath("HD0:/Data/a.txt"), AccessStyle(), true));
}

TEST_F(FileTest, RenamesThroughItsHandle)
{
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Data/a.txt"), AccessStyle(), false));
    EXPECT_TRUE(file.Name("c.txt"));
    EXPECT_STREQ(file.FullName(true, false)->CStr(), "HD0:/Data/c.txt");
    // The handle keeps its native name a.txt after the rename; only the symbolic name has changed.
    EXPECT_STREQ(file.FullName(false, true)->CStr(), "a.txt");
}

}
}

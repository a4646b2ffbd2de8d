/*
 * Checks how file handles carry out transfers and keep track of them. Read and Write return a
 * status that stays registered with its handle as pending until it is released, so PendingCount
 * shows what is outstanding. A refused transfer returns null and normally registers nothing; a
 * handle outside a storage system is the exception and keeps its statuses. The fixture holds one
 * file of 16 bytes open for reading and writing.
 */
#include "framework/storage/FileHandle.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Ravo::Omk {
namespace {

class FileHandleTest : public MemoryStorageTest {
protected:
    FileHandleTest()
    {
        m_hd0->AddFile("a.bin", Bytes(16));
        m_hd0->AddFile("b.bin", Bytes(4));
        // A file on this drive can be opened with write access requested and still refuses to be
        // written, which the test of refused transfers relies on.
        m_memory->AddDrive("CD0", "D", false).AddFile("locked.bin", Bytes(4));
        EXPECT_TRUE(m_file.Open(ParsedPath("HD0:/a.bin"), AccessStyle(true, true, false, false), false));
    }

    FileHandle& Handle() { return *m_file.TypedHandle(); }

    File m_file;
};

// A readable file handle of an engine that belongs to no storage system.
class LoneFileHandle : public FileHandle {
public:
    explicit LoneFileHandle(ResourceEngine* engine) : FileHandle(engine, "lone", "lone")
    {
        // A plain FileHandle refuses reads with kNotReadable until this flag is set, so both flags
        // are needed to get as far as the transfer itself.
        m_readable = true;
        m_writeable = true;
    }
};

TEST_F(FileHandleTest, AReadWithoutABufferOwnsOneUntilReleased)
{
    AccessStatus* status = m_file.Read(4, 8, nullptr);
    ASSERT_NE(status, nullptr);
    // No buffer was passed, so the status provides one and owns it. The data has to be looked at
    // before Release.
    EXPECT_TRUE(status->m_ownsData);
    EXPECT_EQ(status->m_owner, &Handle());
    EXPECT_EQ(status->m_offset, 4u);
    EXPECT_EQ(status->m_length, 8u);
    ASSERT_TRUE(status->IsComplete());
    // The file holds bytes 0 to 15, and eight bytes from offset 4 are bytes 4 to 11.
    EXPECT_EQ(std::memcmp(status->m_data, Bytes(16).data() + 4, 8), 0);
    EXPECT_EQ(Handle().PendingCount(), 1u);
    EXPECT_TRUE(status->Release());
    EXPECT_EQ(Handle().PendingCount(), 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(FileHandleTest, TransfersAtThePositionFollowOneAnother)
{
    unsigned char const text[] = {'a', 'b', 'c', 'd'};
    AccessStatus* written = m_file.Write(0, 4, text);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->IsComplete());
    // The caller passed its own buffer, so the status only refers to it.
    EXPECT_FALSE(written->m_ownsData);
    written->Release();
    // A transfer at an explicit offset moves the position too: four bytes written at 0 leave it at
    // 4.
    EXPECT_EQ(m_file.Position(), 4u);

    unsigned char buffer[16] = {};
    // Without an offset the read starts at the position. From 4 only 16 - 4 = 12 of the 20
    // requested bytes exist, and the position ends at 16.
    AccessStatus* read = m_file.Read(20, buffer);
    ASSERT_NE(read, nullptr);
    // Twelve bytes remain: the read is short and stays incomplete.
    EXPECT_FALSE(read->IsComplete());
    EXPECT_EQ(read->m_offset, 4u);
    EXPECT_EQ(read->m_length, 12u);
    read->Release();
    EXPECT_EQ(m_file.Position(), 16u);
}

TEST_F(FileHandleTest, StatusesAreReleasedOnlyByTheirOwnHandle)
{
    File other;
    ASSERT_TRUE(other.Open(ParsedPath("HD0:/b.bin"), AccessStyle(), false));
    AccessStatus* status = other.Read(0, 4, nullptr);
    ASSERT_NE(status, nullptr);

    // A status of another handle, a null status and a status without an owner are each refused
    // with a report of their own.
    EXPECT_FALSE(Handle().ReleaseStatus(status));
    EXPECT_FALSE(Handle().ReleaseStatus(nullptr));
    AccessStatus orphan;
    EXPECT_FALSE(orphan.Release());
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kForeignStatus},
                                        {StorageEngineError::kNullStatus},
                                        {ResourceSystemError::kNoHandle}}));
    EXPECT_EQ(other.TypedHandle()->PendingCount(), 1u);
    // Left pending, the status goes with its handle.
}

TEST_F(FileHandleTest, RefusedTransfersRegisterNothing)
{
    LoneFileHandle plain(m_memory);
    File locked;
    ASSERT_TRUE(locked.Open(ParsedPath("CD0:/locked.bin"), AccessStyle(true, true, false, false), false));
    unsigned char buffer[4] = {};
    // The base class constructor leaves this handle unreadable.
    FileHandle unreadable(m_memory, "x", "x");

    EXPECT_EQ(unreadable.Read(0, 4, buffer), nullptr);
    EXPECT_EQ(locked.Write(0, 4, buffer), nullptr);
    EXPECT_EQ(m_file.Write(0, 4, nullptr), nullptr);
    // 0x100000000 is one more than the largest 32-bit length. The request is refused up front, so
    // the four-byte buffer is not touched.
    EXPECT_EQ(m_file.Read(0, 0x100000000ull, buffer), nullptr);
    EXPECT_EQ(m_file.Write(0, 0x100000000ull, buffer), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNotReadable},
                                        {StorageEngineError::kNotWriteable},
                                        {StorageEngineError::kNoWriteBuffer},
                                        {ResourceSystemError::kNotSupported, "FileHandle::Read"},
                                        {ResourceSystemError::kNotSupported, "FileHandle::Write"}}));
    EXPECT_EQ(Handle().PendingCount(), 0u);
    EXPECT_EQ(locked.TypedHandle()->PendingCount(), 0u);
    EXPECT_EQ(m_file.Size(), 16u);
}

TEST_F(FileHandleTest, AHandleOutsideAStorageSystemKeepsItsTransferPending)
{
    // Declared before the handle that uses it, so it is destroyed after that handle.
    MemoryStorageEngine alone(0x30200, "Lone Engine");
    LoneFileHandle handle(&alone);
    EXPECT_EQ(handle.Read(0, 4, nullptr), nullptr);
    unsigned char const text[] = {'a'};
    EXPECT_EQ(handle.Write(0, 1, text), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoSystem}, {ResourceSystemError::kNoSystem}}));
    // Both calls returned null, yet each had already registered its status before the missing
    // system was noticed.
    EXPECT_EQ(handle.PendingCount(), 2u);
}

TEST_F(FileHandleTest, TheBaseHandleTransfersNothing)
{
    LoneFileHandle handle(m_memory);
    unsigned char buffer[4] = {};
    // The base class accepts and registers the read but moves no data, so the status comes back
    // incomplete instead of null.
    AccessStatus* status = handle.Read(0, 4, buffer);
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->IsComplete());
    EXPECT_TRUE(status->Release());
    EXPECT_FALSE(handle.SetSize(10));
    EXPECT_EQ(handle.Size(), 0u);
    EXPECT_EQ(handle.ReadThroughLimit(), 0u);
    EXPECT_EQ(handle.Directory(), nullptr);
    EXPECT_TRUE(handle.Name("renamed"));
    // Renaming changes the symbolic name only; the native name stays the one given to the
    // constructor.
    EXPECT_STREQ(handle.FullName(true, false).CStr(), "renamed");
    EXPECT_STREQ(handle.FullName(true, true).CStr(), "lone");
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
}

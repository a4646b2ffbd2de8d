// Open files: dispositions and access, transfers, the file pointer, sizes, and
// the share modes kept among the opens of this process.

#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Drives the file calls through open handles, from CreateFileA with its dispositions, access and
// share modes to reading, writing, seeking and resizing. Open shortens the creation call, and the
// results are compared with the host file under m_c, usually after the handle is closed. Share
// modes and call counts are state that outlives a single call, so handles are closed before the
// next case begins. Two further tests cover the counters of plat::test and the handle for standard
// output.
class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        WriteTestFile(m_c / "old.txt", "old contents");
        m_drives.Apply();
    }

    // The default share of 0 lets no other reading or writing open in, so a handle left open makes
    // the next such open of the same file fail.
    static HANDLE Open(char const* path, DWORD access, DWORD share = 0, DWORD disposition = OPEN_EXISTING)
    {
        return CreateFileA(path, access, share, nullptr, disposition, 0, nullptr);
    }

    TemporaryDrives m_drives;
    fs::path m_c;
};

TEST_F(FilesTest, DispositionsOpenCreateOrReplace)
{
    struct Row {
        char const* name;
        char const* path;
        DWORD disposition;
        bool opens;
        DWORD error;
        char const* contentsAfter;
    };
    // An existing file replaced by CREATE_ALWAYS is a success that still reports
    // ERROR_ALREADY_EXISTS. A null contentsAfter skips the look at the file, as for a name that
    // was not created or for the folder.
    Row const rows[] = {
        { "open existing", "C:\\old.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "old contents" },
        { "open missing", "C:\\new.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr },
        { "create new", "C:\\new.txt", CREATE_NEW, true, ERROR_SUCCESS, "" },
        { "create existing", "C:\\OLD.TXT", CREATE_NEW, false, ERROR_FILE_EXISTS, "old contents" },
        { "replace existing", "C:\\old.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, "" },
        { "replace missing", "C:\\new.txt", CREATE_ALWAYS, true, ERROR_SUCCESS, "" },
        { "unknown disposition", "C:\\old.txt", 9, false, ERROR_INVALID_PARAMETER, "old contents" },
        { "a folder", "C:\\", OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        WriteTestFile(m_c / "old.txt", "old contents");
        std::error_code ignored;
        fs::remove(m_c / "new.txt", ignored);
        // No row expects this value, so an open that succeeds has to set ERROR_SUCCESS itself
        // instead of leaving the old code in place.
        SetLastError(12345);
        HANDLE const file = Open(row.path, GENERIC_READ | GENERIC_WRITE, 0, row.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
        // Checked before CloseHandle, which might change the last error.
        EXPECT_EQ(GetLastError(), row.error);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (row.contentsAfter != nullptr) {
            // Drops the three characters of "C:\", so "C:\new.txt" becomes "new.txt", the name
            // below the host folder.
            auto const name = std::string(row.path).substr(3);
            // The host path needs the spelling on disk, so OLD.TXT is turned back into old.txt.
            EXPECT_EQ(ReadTestFile(m_c / (name == "OLD.TXT" ? "old.txt" : name)), row.contentsAfter);
        }
    }
}

TEST_F(FilesTest, AccessIsCheckedByTheFileAndTheHandle)
{
    fs::permissions(m_c / "old.txt", fs::perms::owner_read | fs::perms::group_read);
    // Read-only by the owner's write bit, even for a user who could write anyway.
    EXPECT_EQ(Open("C:\\old.txt", GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS would empty the file, so a read-only file refuses it even when the handle asks
    // for nothing but reading. The contents checked next show that nothing was cut before the
    // refusal.
    EXPECT_EQ(Open("C:\\old.txt", GENERIC_READ, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadTestFile(m_c / "old.txt"), "old contents");

    HANDLE const reader = Open("C:\\old.txt", GENERIC_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Starts at 7 so that the 0 expected below must have been stored by the failing WriteFile.
    DWORD count = 7;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);

    // An access of 0 gives a handle for queries: it cannot read, but it can tell the size, here
    // the 12 bytes of "old contents".
    HANDLE const query = Open("C:\\old.txt", 0);
    ASSERT_NE(query, INVALID_HANDLE_VALUE);
    char byte = 0;
    EXPECT_FALSE(ReadFile(query, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetFileSize(query, nullptr), 12u);
    CloseHandle(query);

    // Both handles are closed by now, so the old value must be refused even if query had been
    // given the same one.
    EXPECT_FALSE(ReadFile(reader, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The name is free and CREATE_NEW would otherwise succeed, so it is the flag that makes this
    // open fail.
    EXPECT_EQ(CreateFileA("C:\\x", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr),
        INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, ReadsAndWritesAtTheFilePointer)
{
    HANDLE const file = Open("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    // Each digit equals its own offset, so the bytes read back show where a read began: three
    // bytes from offset 2 are "234".
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &count, nullptr));
    EXPECT_EQ(count, 10u);
    // Moving by 0 from the current place reports the pointer without changing it. The write has
    // taken it to 10.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);
    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, 3, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "234");
    // Two before the end of 10 bytes is 8. The read asks for 16 bytes, gets the remaining two and
    // leaves the pointer at 10.
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "89");
    // At the end a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 0u);

    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // The refused seek has not moved the pointer.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(file);
    EXPECT_EQ(ReadTestFile(m_c / "data.bin"), "0123456789");
}

TEST_F(FilesTest, SizesAndPointersBeyondFourGibibytes)
{
    HANDLE const file = Open("C:\\big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LONG high = 1;
    // The high part 1 and the low part 16 form the offset 0x100000010. The low part is returned,
    // and the high part comes back through the pointer.
    EXPECT_EQ(SetFilePointer(file, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    // Moving the pointer past the end does not change the size. This call does, without any data
    // being written.
    ASSERT_TRUE(SetEndOfFile(file));
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(file, &sizeHigh), 16u);
    EXPECT_EQ(sizeHigh, 1u);
    // Without the high part the pointer must stay within 32 bits.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    high = -1;
    // The two parts form one signed 64-bit distance: high -1 with low -15 is just -15. From the
    // end at 0x100000010 this leads to 0x100000001, which is returned as low 1 and high 1.
    EXPECT_EQ(SetFilePointer(file, -15, &high, FILE_END), 1u);
    EXPECT_EQ(high, 1);
    // A distance that takes the pointer past the largest offset leaves it where it was.
    high = 0x7FFFFFFF;
    // As a low part, -1 stands for 0xFFFFFFFF, so the distance is the largest signed 64-bit
    // number, and adding it to the end would overflow.
    EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The variable is input as well as output, so it must be 0 again for a move by nothing.
    high = 0;
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 1u);
    EXPECT_EQ(high, 1);
    CloseHandle(file);
    EXPECT_EQ(fs::file_size(m_c / "big.bin"), 0x100000010u);
}

TEST_F(FilesTest, SetEndOfFileCutsAndExtendsAtThePointer)
{
    HANDLE const file = Open("C:\\old.txt", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Three bytes in, so the cut leaves "old". The pointer keeps its place at the new end.
    SetFilePointer(file, 3, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(GetFileSize(file, nullptr), 3u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 3u);
    // A pointer beyond the end is allowed. The file grows when SetEndOfFile is called, and the two
    // new bytes read as zero.
    SetFilePointer(file, 5, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    // The explicit length keeps the two zero bytes, at which a plain C string would end.
    EXPECT_EQ(ReadTestFile(m_c / "old.txt"), std::string("old\0\0", 5));
}

TEST_F(FilesTest, ConflictingOpensFailWithASharingViolation)
{
    struct Row {
        char const* name;
        DWORD firstAccess;
        DWORD firstShare;
        DWORD secondAccess;
        DWORD secondShare;
        bool secondOpens;
    };
    constexpr DWORD kRead = GENERIC_READ;
    constexpr DWORD kWrite = GENERIC_WRITE;
    constexpr DWORD kShareRead = FILE_SHARE_READ;
    constexpr DWORD kShareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Sharing is checked in both directions: each open must share what the other one accesses. A
    // writer sharing reading admits a reader, but that reader must share writing in turn,
    // otherwise it is refused. An access of 0 neither reads nor writes and so conflicts with
    // nothing.
    Row const rows[] = {
        { "two readers sharing reading", kRead, kShareRead, kRead, kShareRead, true },
        { "a reader that shares nothing", kRead, 0, kRead, kShareRead, false },
        { "a second reader that shares nothing", kRead, kShareRead, kRead, 0, false },
        { "a writer beside a reader sharing reading only", kRead, kShareRead, kWrite, kShareRead, false },
        { "a writer beside a reader sharing both", kRead, kShareBoth, kWrite, kShareBoth, true },
        { "a reader beside a writer that shares reading", kWrite, kShareRead, kRead, kShareBoth, true },
        { "a reader beside a writer, not sharing writing", kWrite, kShareRead, kRead, kShareRead, false },
        { "a query beside a writer that shares nothing", kWrite, 0, 0, 0, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        HANDLE const first = Open("C:\\old.txt", row.firstAccess, row.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        // Another spelling of the same name, so the conflict must be found by the file and not by
        // the text of the path.
        HANDLE const second = Open("C:\\OLD.txt", row.secondAccess, row.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, row.secondOpens);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Without this the first handle would still take part in the conflicts of the next row.
        CloseHandle(first);
    }
    // Closing the last conflicting handle lets the next open in.
    HANDLE const last = Open("C:\\old.txt", kWrite, 0);
    EXPECT_NE(last, INVALID_HANDLE_VALUE);
    CloseHandle(last);
}

TEST_F(FilesTest, CallsAreCountedByName)
{
    HANDLE const file = Open("C:\\old.txt", GENERIC_READ);
    char buffer[4];
    DWORD count = 0;
    ReadFile(file, buffer, 2, &count, nullptr);
    ReadFile(file, buffer, 2, &count, nullptr);
    CloseHandle(file);
    // The file written in SetUp is not counted, because WriteTestFile does not go through
    // CreateFileA. A call that was not made counts as 0.
    EXPECT_EQ(plat::test::FileCallCount("CreateFileA"), 1u);
    EXPECT_EQ(plat::test::FileCallCount("ReadFile"), 2u);
    EXPECT_EQ(plat::test::FileCallCount("SetFilePointer"), 0u);
    // Applying the drives again starts the counters afresh.
    m_drives.Apply();
    EXPECT_EQ(plat::test::FileCallCount("ReadFile"), 0u);
}

TEST_F(FilesTest, TheStandardOutputIsAWriteOnlyHandle)
{
    // Standard output goes to a pipe while the handle is made.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Keeps the real standard output so that it can be put back after the handle has been made.
    int const savedOutput = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(pipeEnds[1], STDOUT_FILENO), STDOUT_FILENO);
    close(pipeEnds[1]);
    plat::test::Reset();
    HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
    // Descriptor 1 is the real output again before any check can print. The WriteFile below still
    // reaches the pipe, so the handle must hold a descriptor of its own.
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);

    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), output);
    DWORD count = 0;
    EXPECT_TRUE(WriteFile(output, "screen\n", 7, &count, nullptr));
    EXPECT_EQ(count, 7u);
    char buffer[8] = {};
    EXPECT_FALSE(ReadFile(output, buffer, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(output));
    // Seven bytes arrive, and the eighth byte of the zeroed buffer ends the string for the
    // comparison.
    EXPECT_EQ(read(pipeEnds[0], buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "screen\n");
    close(pipeEnds[0]);

    // Once the handle has been closed, asking again makes a new one with a different value instead
    // of handing back the closed one.
    HANDLE const again = GetStdHandle(STD_OUTPUT_HANDLE);
    EXPECT_NE(again, output);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    // 0 names no standard stream, and the failure is reported as INVALID_HANDLE_VALUE, not as
    // null.
    EXPECT_EQ(GetStdHandle(0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}

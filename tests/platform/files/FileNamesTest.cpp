// Deleting, moving and copying files with the results and errors of Windows.

#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks DeleteFileA, MoveFileA and CopyFileA on drives C and E, which are backed by folders of
// the host. SetUp fills C with two one-byte files before the drives are applied, so a test can go
// straight to the calls. The tests act through Windows paths and then look at the same files
// through host paths under m_c and m_e, so that a result, its error code and the real effect on
// disk are compared. Error codes are read directly after the call they belong to, since a later
// call may replace them.
class FileNamesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        m_e = m_drives.Add('E', "fixed");
        WriteTestFile(m_c / "data" / "a.txt", "a");
        WriteTestFile(m_c / "data" / "b.txt", "b");
        m_drives.Apply();
    }

    static HANDLE Open(char const* path, DWORD share)
    {
        // OPEN_EXISTING makes a missing file an error instead of creating it, so a test cannot go
        // on with a file it did not mean to hold.
        return CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    TemporaryDrives m_drives;
    fs::path m_c;
    fs::path m_e;
};

TEST_F(FileNamesTest, DeleteRefusesWhatWindowsKeeps)
{
    WriteTestFile(m_c / "data" / "locked.txt", "locked");
    // The host would let the owner unlink this file, because that depends on the folder's
    // permissions. The refusal below therefore has to come from DeleteFileA looking at the file's
    // own write bit.
    fs::permissions(m_c / "data" / "locked.txt", fs::perms::owner_read);
    struct Row {
        char const* path;
        DWORD error;
    };
    // The error depends on the form of the path as well as on what is there: a folder is denied
    // with or without a trailing separator, a final dot makes the name invalid, and an empty path
    // counts as a missing path, not as a missing file.
    Row const refused[] = {
        { "C:\\data\\locked.txt", ERROR_ACCESS_DENIED },
        { "C:\\data", ERROR_ACCESS_DENIED },
        { "C:\\data\\", ERROR_ACCESS_DENIED },
        { "C:\\data\\.", ERROR_INVALID_NAME },
        { "C:\\data\\missing.txt", ERROR_FILE_NOT_FOUND },
        { "", ERROR_PATH_NOT_FOUND },
    };
    for (auto const& row : refused) {
        SCOPED_TRACE(row.path);
        EXPECT_FALSE(DeleteFileA(row.path));
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_TRUE(fs::exists(m_c / "data" / "locked.txt"));
    EXPECT_TRUE(fs::exists(m_c / "data" / "a.txt"));
    // The host file is data/a.txt, so both the folder and the file name must be matched without
    // regard to case.
    EXPECT_TRUE(DeleteFileA("C:\\DATA\\A.TXT"));
    EXPECT_FALSE(fs::exists(m_c / "data" / "a.txt"));
}

TEST_F(FileNamesTest, OpenFilesAreDeletedAndMovedOnlyWithDeleteSharing)
{
    // This handle shares reading and writing but not deletion. Moving takes the old name away, so
    // it needs the same sharing as deleting.
    HANDLE const held = Open("C:\\data\\a.txt", FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("C:\\data\\a.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileA("C:\\data\\a.txt", "C:\\data\\c.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Closed before the second half, because a handle without delete sharing would still refuse
    // the move there.
    CloseHandle(held);

    HANDLE const shared = Open("C:\\data\\a.txt", FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    // The handle stays open through both calls: the file is renamed under it and then deleted by
    // its new name.
    EXPECT_TRUE(MoveFileA("C:\\data\\a.txt", "C:\\data\\c.txt"));
    EXPECT_TRUE(DeleteFileA("C:\\data\\c.txt"));
    CloseHandle(shared);
}

TEST_F(FileNamesTest, MoveNeverReplacesAnotherName)
{
    struct Row {
        char const* name;
        char const* from;
        char const* to;
        bool moves;
        DWORD error;
        // Host path below C's folder where the contents "a" must be found afterwards. A path such
        // as "../E/moved.txt" steps over to the folder of drive E.
        fs::path present;
    };
    // Moving a file onto its own name succeeds, and in another case it respells the last part
    // only: "C:\DATA\A.txt" leaves data/A.txt, with the folder still in lower case. A single file
    // may change drives, while a folder may not.
    Row const rows[] = {
        { "onto another file", "C:\\data\\a.txt", "C:\\data\\b.txt", false, ERROR_ALREADY_EXISTS, "data/a.txt" },
        { "onto another file in another case", "C:\\data\\a.txt", "C:\\data\\B.TXT", false, ERROR_ALREADY_EXISTS, "data/a.txt" },
        { "onto itself", "C:\\data\\a.txt", "C:\\data\\a.txt", true, ERROR_SUCCESS, "data/a.txt" },
        { "onto itself in another case", "C:\\data\\a.txt", "C:\\DATA\\A.txt", true, ERROR_SUCCESS, "data/A.txt" },
        { "onto a folder", "C:\\data\\a.txt", "C:\\data", false, ERROR_ALREADY_EXISTS, "data/a.txt" },
        { "into a folder", "C:\\data\\a.txt", "C:\\a.txt", true, ERROR_SUCCESS, "a.txt" },
        { "to another drive", "C:\\data\\a.txt", "E:\\moved.txt", true, ERROR_SUCCESS, "../E/moved.txt" },
        { "a folder to another drive", "C:\\data", "E:\\data", false, ERROR_NOT_SAME_DEVICE, "data/a.txt" },
        { "a folder", "C:\\data", "C:\\Renamed", true, ERROR_SUCCESS, "Renamed/a.txt" },
        { "a missing file", "C:\\data\\x.txt", "C:\\data\\y.txt", false, ERROR_FILE_NOT_FOUND, "data/a.txt" },
        { "into a missing folder", "C:\\data\\a.txt", "C:\\none\\a.txt", false, ERROR_PATH_NOT_FOUND, "data/a.txt" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ignored;
        // Rows may leave files on either drive, so both are emptied first. The drive folders
        // themselves stay, because the applied settings refer to them.
        for (auto const& folder : { m_c, m_e }) {
            for (auto const& entry : fs::directory_iterator(folder))
                fs::remove_all(entry.path(), ignored);
        }
        WriteTestFile(m_c / "data" / "a.txt", "a");
        WriteTestFile(m_c / "data" / "b.txt", "b");
        // A successful move is expected to leave the last error alone, so the code of an earlier
        // refused row has to be cleared to get ERROR_SUCCESS.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(MoveFileA(row.from, row.to), row.moves ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(ReadTestFile(m_c / row.present), "a");
        // b.txt is one byte long and lies in data, or in Renamed once the folder has moved. The
        // place where it is missing adds 0, so the sum is 1 in both cases.
        EXPECT_EQ(ReadTestFile(m_c / "data" / "b.txt").size() + ReadTestFile(m_c / "Renamed" / "b.txt").size(), 1u);
    }
}

TEST_F(FileNamesTest, MoveCopiesAcrossFileSystems)
{
    auto const shm = fs::path("/dev/shm");
    struct stat here {};
    struct stat there {};
    // Different device numbers mean that a plain rename between the two folders cannot work, which
    // forces the move to copy and then delete. Without such a pair of folders the test would show
    // nothing.
    if (stat(m_c.c_str(), &here) != 0 || stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system";
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and pattern
    // holds the real folder name afterwards.
    auto pattern = (shm / "vorlund-move-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path const other = pattern;
    plat::test::Reset(m_drives.SettingsText() + "F = fixed " + other.string() + "\n");
    // Mode 0500 is not what a newly created file normally gets, so finding it on the target shows
    // that it was carried over. It also lacks the write bit, which does not prevent a move.
    fs::permissions(m_c / "data" / "a.txt", fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_TRUE(MoveFileA("C:\\data\\a.txt", "F:\\a.txt"));
    EXPECT_FALSE(fs::exists(m_c / "data" / "a.txt"));
    EXPECT_EQ(ReadTestFile(other / "a.txt"), "a");
    EXPECT_EQ(fs::status(other / "a.txt").permissions(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(MoveFileA("C:\\data", "F:\\data"));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    // This folder was made outside the drive folders of the fixture, so the test removes it
    // itself.
    fs::remove_all(other);
}

TEST_F(FileNamesTest, CopyKeepsModeAndTimeAndHonoursFailIfExists)
{
    auto const source = m_c / "data" / "a.txt";
    fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The entries are access time and modification time. A moment far in the past cannot be
    // confused with the time at which the copy is made.
    timespec const times[2] = { { 1500000000, 0 }, { 1500000000, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    EXPECT_TRUE(CopyFileA("C:\\data\\a.txt", "E:\\Copy.txt", TRUE));
    EXPECT_EQ(ReadTestFile(m_e / "Copy.txt"), "a");
    EXPECT_EQ(fs::status(m_e / "Copy.txt").permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    struct stat copied {};
    stat((m_e / "Copy.txt").c_str(), &copied);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1500000000);

    // COPY.TXT names the existing Copy.txt, so failing if the target exists must also work for
    // another spelling.
    EXPECT_FALSE(CopyFileA("C:\\data\\b.txt", "E:\\COPY.TXT", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadTestFile(m_e / "Copy.txt"), "a");
    // Overwriting keeps the name the target already has.
    EXPECT_TRUE(CopyFileA("C:\\data\\b.txt", "E:\\COPY.TXT", FALSE));
    EXPECT_EQ(ReadTestFile(m_e / "Copy.txt"), "b");
    EXPECT_FALSE(fs::exists(m_e / "COPY.TXT"));
}

TEST_F(FileNamesTest, FailedCopyKeepsTheFileItWouldReplace)
{
    // Twice the limit set below, so that a copy gets part of the way before a write fails.
    WriteTestFile(m_c / "data" / "big.bin", std::string(200000, 'x'));
    // Writes beyond this size fail as on a full disk.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error that CopyFileA can report.
    auto const savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering the soft limit alone allows the process to raise it again afterwards.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BOOL const copied = CopyFileA("C:\\data\\big.bin", "C:\\data\\a.txt", FALSE);
    DWORD const error = GetLastError();
    BOOL const created = CopyFileA("C:\\data\\big.bin", "C:\\data\\new.bin", FALSE);
    // Limit and signal are restored before the first check, so the lowered limit cannot cut off
    // output that the checks write to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(copied);
    EXPECT_NE(error, ERROR_SUCCESS);
    // A copy that emptied its target before writing would have lost this "a".
    EXPECT_EQ(ReadTestFile(m_c / "data" / "a.txt"), "a");
    EXPECT_FALSE(created);
    EXPECT_FALSE(fs::exists(m_c / "data" / "new.bin"));
    // Nothing of the failed copies is left in the folder.
    std::size_t names = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(m_c / "data"))
        ++names;
    // These are a.txt, b.txt and big.bin. A partial target or a temporary file left behind would
    // raise the count.
    EXPECT_EQ(names, 3u);
}

TEST_F(FileNamesTest, CopyRefusesToReplaceWhatItCannot)
{
    WriteTestFile(m_c / "data" / "locked.txt", "locked");
    fs::permissions(m_c / "data" / "locked.txt", fs::perms::owner_read);
    struct Row {
        char const* name;
        char const* from;
        char const* to;
        DWORD error;
    };
    Row const rows[] = {
        { "onto itself", "C:\\data\\a.txt", "C:\\DATA\\A.TXT", ERROR_SHARING_VIOLATION },
        { "onto a read-only file", "C:\\data\\a.txt", "C:\\data\\locked.txt", ERROR_ACCESS_DENIED },
        { "onto a folder", "C:\\data\\a.txt", "C:\\data", ERROR_ACCESS_DENIED },
        { "a folder", "C:\\data", "C:\\copy", ERROR_ACCESS_DENIED },
        { "a missing file", "C:\\data\\x.txt", "C:\\copy", ERROR_FILE_NOT_FOUND },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // FALSE permits replacing, so none of these refusals is due merely to the target existing.
        EXPECT_FALSE(CopyFileA(row.from, row.to, FALSE));
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(ReadTestFile(m_c / "data" / "a.txt"), "a");
    EXPECT_EQ(ReadTestFile(m_c / "data" / "locked.txt"), "locked");

    // The writer shares reading, yet b.txt can serve neither as source nor as target while it is
    // open: copying from it does not put up with a writer, and replacing it would need write
    // sharing.
    HANDLE const writer = CreateFileA("C:\\data\\b.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CopyFileA("C:\\data\\b.txt", "C:\\copy", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CopyFileA("C:\\data\\a.txt", "C:\\data\\b.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(writer);
}

}

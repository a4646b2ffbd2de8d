// Folders: searches with their patterns, order and find data, attributes, and
// the creation and removal of folders.

#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks the calls that work on folders and names: searches, attributes, creating and removing
// folders, and the temporary, current and module paths. SetUp builds one folder, users, whose
// names differ in case, extension and leading dot, so that patterns and sorting have something to
// tell apart. Search turns a whole search into one string for comparison, while FindOne returns
// the data of the first match. Tests that add a drive or a setting call Apply again to put it into
// force, while the environment variable of the last test works without that.
class FoldersTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        // Each file contains its own name, so its size is known: b.ini has 5 bytes.
        for (char const* name : { "A.INI", "b.ini", "c.inix", "Zeta", "alpha", ".hidden" })
            WriteTestFile(m_c / "users" / name, name);
        // A folder with the extension of a file, to show that patterns match folders too.
        fs::create_directories(m_c / "users" / "d.ini");
        m_drives.Apply();
    }

    // The names a search returns, joined by blanks, or "<error N>".
    static std::string Search(char const* pattern)
    {
        WIN32_FIND_DATAA data {};
        HANDLE const search = FindFirstFileA(pattern, &data);
        if (search == INVALID_HANDLE_VALUE)
            return "<error " + std::to_string(GetLastError()) + ">";
        std::string names = data.cFileName;
        while (FindNextFileA(search, &data))
            names += std::string(" ") + data.cFileName;
        // FindNextFileA returns false at the end as well as on a failure, and only the error code
        // tells a complete list from one cut short.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(search));
        return names;
    }

    static WIN32_FIND_DATAA FindOne(char const* path)
    {
        WIN32_FIND_DATAA data {};
        HANDLE const search = FindFirstFileA(path, &data);
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns data. On a failure the caller gets the zeroed structure.
        EXPECT_NE(search, INVALID_HANDLE_VALUE) << path;
        FindClose(search);
        return data;
    }

    TemporaryDrives m_drives;
    fs::path m_c;
};

TEST_F(FoldersTest, SearchesMatchWildcardsWithoutRegardToCaseInListingOrder)
{
    struct Row {
        char const* pattern;
        char const* names;
    };
    // The dot entries come first, and the rest is sorted without regard to case. "*.*" also finds
    // names without a dot such as alpha, while "*.ini" does not reach c.inix. The root lists no
    // dot entries. Error 2 means that nothing matched, error 3 that the folder itself is missing,
    // and error 123 that the path contains a dot name.
    Row const rows[] = {
        { "C:\\users\\*", ". .. .hidden A.INI alpha b.ini c.inix d.ini Zeta" },
        { "C:\\USERS\\*.*", ". .. .hidden A.INI alpha b.ini c.inix d.ini Zeta" },
        { "C:\\users\\*.ini", "A.INI b.ini d.ini" },
        { "C:\\users\\?.INI", "A.INI b.ini d.ini" },
        { "C:\\users\\*a*", "A.INI alpha Zeta" },
        { "C:\\users\\ZETA", "Zeta" },
        { "C:\\users\\*.txt", "<error 2>" },
        { "C:\\*", "users" },
        { "C:\\nowhere\\*", "<error 3>" },
        { "C:\\users\\", "<error 2>" },
        { "C:\\users\\..\\*", "<error 123>" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(Search(row.pattern), row.names);
    }
}

TEST_F(FoldersTest, FindDataCarriesAttributesTimesAndSizes)
{
    auto const file = m_c / "users" / "b.ini";
    // Access time and modification time differ, so exchanged fields would be noticed.
    timespec const times[2] = { { 1600000000, 0 }, { 1700000000, 500 } };
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    fs::permissions(file, fs::perms::owner_read);
    // More than 32 bits, so the size must be split: 0x123456789 gives high 1 and low 0x23456789.
    fs::resize_file(m_c / "users" / "alpha", 0x123456789ull);

    auto const b = FindOne("C:\\users\\b.ini");
    EXPECT_EQ(b.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    std::uint64_t const written = (std::uint64_t(b.ftLastWriteTime.dwHighDateTime) << 32) | b.ftLastWriteTime.dwLowDateTime;
    // A FILETIME counts steps of 100 nanoseconds from the year 1601, which lies 11644473600
    // seconds before the Unix epoch. The 500 nanoseconds set above add 5 steps.
    EXPECT_EQ(written, (1700000000ull + 11644473600ull) * 10000000ull + 5);
    std::uint64_t const accessed = (std::uint64_t(b.ftLastAccessTime.dwHighDateTime) << 32) | b.ftLastAccessTime.dwLowDateTime;
    EXPECT_EQ(accessed, (1600000000ull + 11644473600ull) * 10000000ull);
    EXPECT_EQ(b.nFileSizeLow, 5u);

    auto const alpha = FindOne("C:\\users\\alpha");
    EXPECT_EQ(alpha.nFileSizeHigh, 1u);
    EXPECT_EQ(alpha.nFileSizeLow, 0x23456789u);
    EXPECT_EQ(FindOne("C:\\users\\d.ini").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // The host has no hidden attribute, so it is derived from the leading dot.
    EXPECT_EQ(FindOne("C:\\users\\.hidden").dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    // The first match of "*" is the entry ".", hence a folder.
    EXPECT_EQ(FindOne("C:\\users\\*").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FoldersTest, AttributesOfFilesAndFolders)
{
    fs::permissions(m_c / "users" / "A.INI", fs::perms::owner_read);
    struct Row {
        char const* path;
        DWORD attributes;
        DWORD error;
    };
    // A trailing separator is accepted after a folder but makes the name of a file invalid. The
    // drive counts as a folder with or without its separator.
    Row const rows[] = {
        { "C:\\users\\b.ini", FILE_ATTRIBUTE_ARCHIVE, ERROR_SUCCESS },
        { "C:\\users\\a.ini", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, ERROR_SUCCESS },
        { "C:\\users", FILE_ATTRIBUTE_DIRECTORY, ERROR_SUCCESS },
        { "C:\\users\\", FILE_ATTRIBUTE_DIRECTORY, ERROR_SUCCESS },
        { "C:\\", FILE_ATTRIBUTE_DIRECTORY, ERROR_SUCCESS },
        { "C:", FILE_ATTRIBUTE_DIRECTORY, ERROR_SUCCESS },
        { "C:\\users\\b.ini\\", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME },
        { "C:\\users\\missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND },
        { "C:\\users\\.", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        // Successful queries are expected to leave the last error alone, so it must not carry a
        // code from before.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetFileAttributesA(row.path), row.attributes);
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST_F(FoldersTest, FoldersAreCreatedOnceAndRemovedOnlyWhenEmpty)
{
    EXPECT_TRUE(CreateDirectoryA("C:\\New", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\NEW", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The missing parent is not created along the way.
    EXPECT_FALSE(CreateDirectoryA("C:\\missing\\New", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    struct Row {
        char const* path;
        DWORD error;
    };
    // The root also has contents, yet it is refused with ERROR_ACCESS_DENIED and not as a folder
    // that is not empty.
    Row const refused[] = {
        { "C:\\users", ERROR_DIR_NOT_EMPTY },
        { "C:\\users\\b.ini", ERROR_DIRECTORY },
        { "C:\\missing", ERROR_FILE_NOT_FOUND },
        { "C:\\", ERROR_ACCESS_DENIED },
    };
    for (auto const& row : refused) {
        SCOPED_TRACE(row.path);
        EXPECT_FALSE(RemoveDirectoryA(row.path));
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_TRUE(fs::exists(m_c / "users" / "b.ini"));
    // The folder was created as New, so case and a trailing separator make no difference to the
    // removal.
    EXPECT_TRUE(RemoveDirectoryA("C:\\new\\"));
    EXPECT_FALSE(fs::exists(m_c / "New"));
}

TEST_F(FoldersTest, TheTemporaryFolderEndsInASeparator)
{
    char buffer[MAX_PATH];
    // Without a setting the result is C:\Temp, although the fixture makes no such folder. The 8
    // characters returned leave out the terminating zero.
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 8u);
    EXPECT_STREQ(buffer, "C:\\Temp\\");
    m_drives.AddSetting("[system]");
    m_drives.AddSetting("temp_dir = C:\\users");
    m_drives.Apply();
    // The setting has no final separator, so the call adds it, which makes 9 characters.
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 9u);
    EXPECT_STREQ(buffer, "C:\\users\\");
    // Nine characters and the zero do not fit into 9 bytes, so the size needed is returned, this
    // time with the zero counted.
    EXPECT_EQ(GetTempPathA(9, buffer), 10u);
}

TEST_F(FoldersTest, TheCurrentFolderIsKeptAsSpeltAndFindsRelativeNames)
{
    m_drives.Add('D', "cdrom");
    m_drives.Apply();
    struct Row {
        char const* path;
        DWORD error;
        char const* current;
    };
    // The rows build on each other and must stay in this order: "d.ini" is looked up in C:\USERS,
    // and "\" leads to the root of the drive that is current then. From the fifth row on the
    // folder is D:\, and the refused rows after it must leave it there. Parts keep the caller's
    // spelling, but slashes and doubled separators are tidied.
    Row const rows[] = {
        { "C:\\USERS\\", ERROR_SUCCESS, "C:\\USERS" },
        { "d.ini", ERROR_SUCCESS, "C:\\USERS\\d.ini" },
        { "\\", ERROR_SUCCESS, "C:\\" },
        { "users//d.ini", ERROR_SUCCESS, "C:\\users\\d.ini" },
        { "D:", ERROR_SUCCESS, "D:\\" },
        { "C:\\users\\b.ini", ERROR_DIRECTORY, "D:\\" },
        { "C:\\users\\missing", ERROR_FILE_NOT_FOUND, "D:\\" },
        { "C:\\missing\\x", ERROR_PATH_NOT_FOUND, "D:\\" },
        { "C:\\users\\..", ERROR_INVALID_NAME, "D:\\" },
        { "", ERROR_PATH_NOT_FOUND, "D:\\" },
    };
    char buffer[MAX_PATH];
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(SetCurrentDirectoryA(row.path) != FALSE, row.error == ERROR_SUCCESS);
        EXPECT_EQ(GetLastError(), row.error);
        GetCurrentDirectoryA(sizeof buffer, buffer);
        EXPECT_STREQ(buffer, row.current);
    }
    // Leaves drive D, so that the relative a.ini below is found in users.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\users"));
    EXPECT_EQ(GetFileAttributesA("a.ini"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FoldersTest, SetFileAttributesKeepsReadOnlyInTheOwnersWriteBit)
{
    auto const file = m_c / "users" / "b.ini";
    // The call succeeds although the hidden attribute is not kept: reading back shows read-only
    // and the archive attribute, which was not asked for.
    ASSERT_TRUE(SetFileAttributesA("C:\\users\\B.INI", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesA("C:\\users\\b.ini"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
    // The read-only attribute set through the call guards the file just as a host permission
    // would.
    EXPECT_FALSE(DeleteFileA("C:\\users\\b.ini"));
    // FILE_ATTRIBUTE_NORMAL carries no read-only flag, so the owner's write bit comes back.
    ASSERT_TRUE(SetFileAttributesA("C:\\users\\b.ini", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\users\\b.ini"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
    // Read-only does not guard a folder on Windows: its permissions stay.
    EXPECT_TRUE(SetFileAttributesA("C:\\users\\d.ini", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("C:\\users\\d.ini"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(SetFileAttributesA("C:\\users\\missing", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The file on the disc is an ordinary writable host file, so the refusal comes from the kind
    // of drive.
    auto const disc = m_drives.Add('D', "cdrom");
    WriteTestFile(disc / "setup.exe", "x");
    m_drives.Apply();
    EXPECT_FALSE(SetFileAttributesA("D:\\setup.exe", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FoldersTest, TheModuleFileNameComesFromTheStarterOrTheSettings)
{
    char buffer[MAX_PATH];
    // The test program lies on no drive.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    m_drives.AddSetting("[system]");
    // No drive D has been added, so the path is returned as written without looking for the file.
    m_drives.AddSetting("module = D:\\LaunchVLD.exe");
    m_drives.Apply();
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 16u);
    EXPECT_STREQ(buffer, "D:\\LaunchVLD.exe");
    // The variable takes precedence over the setting and is read at the time of the call, as no
    // Apply follows.
    setenv("PLAT_MODULE_PATH", "C:\\Tools\\Pilotdeck.exe", 1);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 22u);
    EXPECT_STREQ(buffer, "C:\\Tools\\Pilotdeck.exe");
    // Nine bytes hold "C:\Tools", which is 8 characters, and the zero. A shortened path returns
    // the size of the buffer, here 9, and not the number of characters stored.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 9), 9u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(buffer, "C:\\Tools");
    // The environment belongs to the whole process, so the variable would otherwise reach tests
    // that run later in it.
    unsetenv("PLAT_MODULE_PATH");
}

}

// Windows paths on the drive table: case-insensitive names, code page names,
// relative paths, the refusal of paths that leave a drive, and the listing cache.

#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class NativePathTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        m_drives.AddEmpty('D', "cdrom");
        WriteTestFile(m_c / "data" / "config.ini", "[App]\n");
        m_drives.Apply();
    }

    // The contents of a file read through the layer, or "<error N>".
    static std::string ReadThrough(char const* path)
    {
        HANDLE const file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "<error " + std::to_string(GetLastError()) + ">";
        char buffer[256];
        DWORD count = 0;
        ReadFile(file, buffer, sizeof buffer, &count, nullptr);
        CloseHandle(file);
        return std::string(buffer, count);
    }

    static std::string Error(DWORD error) { return "<error " + std::to_string(error) + ">"; }

    TemporaryDrives m_drives;
    fs::path m_c;
};

TEST_F(NativePathTest, ResolvesNamesWithoutRegardToCaseAndEitherSeparator)
{
    struct Row {
        char const* path;
        std::string result;
    };
    Row const rows[] = {
        { "C:\\data\\config.ini", "[App]\n" },
        { "C:\\DATA\\Config.INI", "[App]\n" },
        { "c:/Data/CONFIG.ini", "[App]\n" },
        { "C:\\\\data\\\\config.ini", "[App]\n" },
        { "C:\\data\\missing.ini", Error(ERROR_FILE_NOT_FOUND) },
        { "C:\\nowhere\\config.ini", Error(ERROR_PATH_NOT_FOUND) },
        { "C:\\data\\config.ini\\x", Error(ERROR_PATH_NOT_FOUND) },
        { "Q:\\data\\config.ini", Error(ERROR_PATH_NOT_FOUND) },
        { "D:\\data\\config.ini", Error(ERROR_NOT_READY) },
        { "", Error(ERROR_PATH_NOT_FOUND) },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ReadThrough(row.path), row.result);
    }
}

TEST_F(NativePathTest, PrefersTheExactNameThenTheFirstInListingOrder)
{
    WriteTestFile(m_c / "readme", "lower");
    WriteTestFile(m_c / "README", "upper");
    WriteTestFile(m_c / "ReadMe", "mixed");
    EXPECT_EQ(ReadThrough("C:\\readme"), "lower");
    EXPECT_EQ(ReadThrough("C:\\ReadMe"), "mixed");
    // Equal names without regard to case are listed in byte order: README, ReadMe, readme.
    EXPECT_EQ(ReadThrough("C:\\rEADME"), "upper");
}

TEST_F(NativePathTest, CreatedNamesKeepTheCallersCase)
{
    HANDLE const file = CreateFileA("C:\\DATA\\NewFile.TXT", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_TRUE(CreateDirectoryA("C:\\Data\\SubFolder", nullptr));
    EXPECT_TRUE(fs::is_regular_file(m_c / "data" / "NewFile.TXT"));
    EXPECT_TRUE(fs::is_directory(m_c / "data" / "SubFolder"));
    EXPECT_FALSE(fs::exists(m_c / "DATA"));
}

TEST_F(NativePathTest, NamesAreAnsiTextsStoredAsUtf8)
{
    HANDLE const file = CreateFileA("C:\\Caf\xE9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(fs::exists(m_c / "Caf\xC3\xA9.txt"));
    EXPECT_EQ(ReadThrough("C:\\CAF\xC9.TXT"), "");

    WriteTestFile(m_c / "\xE2\x82\xAC" "uro", "euro");
    WriteTestFile(m_c / "\xE6\x97\xA5.txt", "not in the code page");
    // A Windows caller would read this name as the file config.ini in the folder data.
    WriteTestFile(m_c / "data\\config.ini", "a backslash in a name");
    EXPECT_EQ(ReadThrough("C:\\\x80uro"), "euro");
    WIN32_FIND_DATAA data {};
    HANDLE const search = FindFirstFileA("C:\\*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    FindClose(search);
    // Listing order is by upper-cased ANSI bytes: C, D, then the euro sign (0x80).
    EXPECT_EQ(names, (std::vector<std::string> { "Caf\xE9.txt", "data", "\x80uro" }));
}

TEST_F(NativePathTest, RefusesPathsThatLeaveTheDrive)
{
    fs::create_directories(m_drives.Root() / "outside");
    WriteTestFile(m_drives.Root() / "outside" / "secret", "secret");
    fs::create_directory_symlink(m_drives.Root() / "outside", m_c / "escape");
    fs::create_symlink(m_c / "data" / "config.ini", m_c / "inside.ini");
    struct Row {
        char const* path;
        std::string result;
    };
    Row const rows[] = {
        { "C:\\..\\outside\\secret", Error(ERROR_INVALID_NAME) },
        { "C:\\data\\..\\..\\outside\\secret", Error(ERROR_INVALID_NAME) },
        { "C:\\.\\data\\config.ini", Error(ERROR_INVALID_NAME) },
        { "C:\\data\\config.ini:stream", Error(ERROR_INVALID_NAME) },
        { "C:\\data\\conf*.ini", Error(ERROR_INVALID_NAME) },
        { "C:\\data\\config\x01.ini", Error(ERROR_INVALID_NAME) },
        { "\\\\server\\share\\secret", Error(ERROR_BAD_PATHNAME) },
        { "C:\\escape\\secret", Error(ERROR_ACCESS_DENIED) },
        { "C:\\inside.ini", "[App]\n" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ReadThrough(row.path), row.result);
    }
    EXPECT_EQ(GetFileAttributesA(("C:\\" + std::string(MAX_PATH, 'a')).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    HANDLE const created = CreateFileA("C:\\escape\\new", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(created, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fs::exists(m_drives.Root() / "outside" / "new"));
}

TEST_F(NativePathTest, RelativePathsStartAtTheCurrentFolder)
{
    m_drives.AddSetting("[system]");
    m_drives.AddSetting("current_dir = C:\\DATA");
    m_drives.Apply();
    char buffer[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 7u);
    EXPECT_STREQ(buffer, "C:\\DATA");
    EXPECT_EQ(GetCurrentDirectoryA(4, buffer), 8u);
    EXPECT_EQ(ReadThrough("config.ini"), "[App]\n");
    EXPECT_EQ(ReadThrough("C:config.ini"), "[App]\n");
    EXPECT_EQ(ReadThrough("\\data\\config.ini"), "[App]\n");
}

TEST_F(NativePathTest, TheCurrentFolderFollowsTheProcessFolderInsideADrive)
{
    auto const saved = fs::current_path();
    fs::current_path(m_c / "data");
    m_drives.Apply();
    char buffer[MAX_PATH];
    GetCurrentDirectoryA(sizeof buffer, buffer);
    std::string const inside = buffer;
    fs::current_path(m_drives.Root());
    m_drives.Apply();
    GetCurrentDirectoryA(sizeof buffer, buffer);
    std::string const outside = buffer;
    fs::current_path(saved);
    EXPECT_EQ(inside, "C:\\data");
    EXPECT_NE(outside.substr(1, 1), ":");
    EXPECT_EQ(ReadThrough("config.ini"), Error(ERROR_PATH_NOT_FOUND));
}

TEST_F(NativePathTest, TheListingCacheReadsAFolderOnlyWhenItChanged)
{
    // A folder changed long ago: its listing is kept until its time changes.
    auto const folder = (m_c / "data").string();
    timespec const old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
    auto const scans = plat::test::FolderScanCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(GetFileAttributesA("C:\\data\\CONFIG.INI"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plat::test::FolderScanCount(), scans + 1);

    // A change from outside gives the folder a new time.
    WriteTestFile(m_c / "data" / "added.ini", "");
    EXPECT_NE(GetFileAttributesA("C:\\data\\ADDED.INI"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plat::test::FolderScanCount(), scans + 2);

    // A change through the layer drops the listing even when the time stays.
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
    EXPECT_NE(GetFileAttributesA("C:\\data\\ADDED.INI"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(MoveFileA("C:\\data\\added.ini", "C:\\data\\renamed.ini"));
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
    EXPECT_EQ(GetFileAttributesA("C:\\data\\ADDED.INI"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA("C:\\data\\RENAMED.INI"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(NativePathTest, ChangesMadeThroughTheLayerNeedNoNewListing)
{
    // A folder made just now, changed many times within the coarse time step: the layer
    // keeps its listing up to date itself and never reads it again (a watched one is read
    // once, at its first use).
    ASSERT_TRUE(CreateDirectoryA("C:\\fresh", nullptr));
    EXPECT_EQ(GetFileAttributesA("C:\\fresh\\NONE"), INVALID_FILE_ATTRIBUTES);
    auto const scans = plat::test::FolderScanCount();
    for (int i = 0; i < 50; ++i) {
        auto const name = "C:\\fresh\\file" + std::to_string(i) + ".txt";
        HANDLE const file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        // The upper-case name is found through the listing only (the folder's own name is
        // given exactly: the drive's root was changed from outside just now).
        auto const upper = "C:\\fresh\\FILE" + std::to_string(i) + ".TXT";
        EXPECT_NE(GetFileAttributesA(upper.c_str()), INVALID_FILE_ATTRIBUTES) << upper;
    }
    ASSERT_TRUE(CreateDirectoryA("C:\\fresh\\sub", nullptr));
    EXPECT_NE(GetFileAttributesA("C:\\fresh\\SUB"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(DeleteFileA("C:\\fresh\\file3.txt"));
    EXPECT_EQ(GetFileAttributesA("C:\\fresh\\FILE3.TXT"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(MoveFileA("C:\\fresh\\file4.txt", "C:\\fresh\\moved.txt"));
    EXPECT_EQ(GetFileAttributesA("C:\\fresh\\FILE4.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA("C:\\fresh\\MOVED.TXT"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(CopyFileA("C:\\fresh\\moved.txt", "C:\\fresh\\copy.txt", TRUE));
    EXPECT_NE(GetFileAttributesA("C:\\fresh\\COPY.TXT"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(RemoveDirectoryA("C:\\fresh\\sub"));
    EXPECT_EQ(GetFileAttributesA("C:\\fresh\\SUB"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plat::test::FolderScanCount(), scans);

    // A change from outside is still seen.
    WriteTestFile(m_c / "fresh" / "outside.txt", "");
    EXPECT_NE(GetFileAttributesA("C:\\fresh\\OUTSIDE.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plat::test::FolderScanCount(), scans + 1);

    // A folder changed from outside just now is read again once after the layer's first
    // change, not after every one.
    WriteTestFile(m_c / "made" / "first.txt", "");
    auto const before = plat::test::FolderScanCount();
    for (int i = 0; i < 50; ++i) {
        auto const name = "C:\\made\\file" + std::to_string(i) + ".txt";
        HANDLE const file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        auto const upper = "C:\\made\\FILE" + std::to_string(i) + ".TXT";
        EXPECT_NE(GetFileAttributesA(upper.c_str()), INVALID_FILE_ATTRIBUTES) << upper;
    }
    EXPECT_NE(GetFileAttributesA("C:\\made\\FIRST.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_LE(plat::test::FolderScanCount(), before + 2);
}

TEST_F(NativePathTest, RecentOutsideChangesAreSeenAtOnce)
{
    // A file system with coarse times can leave a folder's time as it was after a
    // change, so the listing of a folder changed just before it was read is not kept.
    auto const folder = (m_c / "data").string();
    struct stat before {};
    ASSERT_EQ(stat(folder.c_str(), &before), 0);
    EXPECT_NE(GetFileAttributesA("C:\\DATA\\CONFIG.INI"), INVALID_FILE_ATTRIBUTES);
    WriteTestFile(m_c / "data" / "added.ini", "");
    timespec const same[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), same, 0), 0);
    EXPECT_NE(GetFileAttributesA("C:\\DATA\\ADDED.INI"), INVALID_FILE_ATTRIBUTES);
}

// The attributes of a path, or "missing N" with the error.
std::string AttributesText(std::string const& path)
{
    DWORD const attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "missing " + std::to_string(GetLastError());
    std::string text = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? "folder" : "file";
    if (attributes & FILE_ATTRIBUTE_READONLY)
        text += " read-only";
    return text;
}

std::string const kFile = "file";
std::string const kFolder = "folder";
std::string const kNoFile = "missing " + std::to_string(ERROR_FILE_NOT_FOUND);
std::string const kNoPath = "missing " + std::to_string(ERROR_PATH_NOT_FOUND);

// Every check runs with folders watched for reported changes and with them checked on
// the disk at each use.
class OutsideChangeTest : public NativePathTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        NativePathTest::SetUp();
        plat::test::WatchFolders(GetParam());
    }

    // Resolves the paths in the exact case and in another, so that both the kept entries and
    // the kept listings take part, each twice: the second answer may come whole from the first.
    static void ExpectBoth(std::string const& exact, std::string const& other, std::string const& expected)
    {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(AttributesText(exact), expected) << exact;
            EXPECT_EQ(AttributesText(other), expected) << other;
        }
    }
};

TEST_P(OutsideChangeTest, NamesMadeRemovedOrRenamedAreSeenAtTheNextResolution)
{
    WriteTestFile(m_c / "a" / "b" / "c" / "d" / "old.txt", "");
    ExpectBoth("C:\\a\\b\\c\\d\\old.txt", "C:\\A\\B\\C\\D\\OLD.TXT", kFile);
    ExpectBoth("C:\\a\\b\\c\\d\\new.txt", "C:\\A\\B\\C\\D\\NEW.TXT", kNoFile);

    WriteTestFile(m_c / "a" / "b" / "c" / "d" / "new.txt", "");
    ExpectBoth("C:\\a\\b\\c\\d\\new.txt", "C:\\A\\B\\C\\D\\NEW.TXT", kFile);
    fs::rename(m_c / "a" / "b" / "c" / "d" / "old.txt", m_c / "a" / "b" / "c" / "d" / "renamed.txt");
    ExpectBoth("C:\\a\\b\\c\\d\\old.txt", "C:\\A\\B\\C\\D\\OLD.TXT", kNoFile);
    ExpectBoth("C:\\a\\b\\c\\d\\renamed.txt", "C:\\A\\B\\C\\D\\RENAMED.TXT", kFile);
    fs::remove(m_c / "a" / "b" / "c" / "d" / "new.txt");
    ExpectBoth("C:\\a\\b\\c\\d\\new.txt", "C:\\A\\B\\C\\D\\NEW.TXT", kNoFile);

    // A name in the exact case, made beside one that differed in case, is preferred.
    WriteTestFile(m_c / "a" / "b" / "c" / "d" / "RENAMED.TXT", "");
    fs::permissions(m_c / "a" / "b" / "c" / "d" / "RENAMED.TXT", fs::perms::owner_read);
    EXPECT_EQ(AttributesText("C:\\A\\B\\C\\D\\RENAMED.TXT"), kFile + " read-only");
    EXPECT_EQ(AttributesText("C:\\A\\B\\C\\D\\renamed.txt"), kFile);
}

TEST_P(OutsideChangeTest, FoldersRenamedUpThePathAreSeen)
{
    WriteTestFile(m_c / "a" / "b" / "c" / "d" / "file.txt", "");
    std::string const exact = "C:\\a\\b\\c\\d\\file.txt";
    std::string const other = "C:\\A\\B\\C\\D\\FILE.TXT";
    ExpectBoth(exact, other, kFile);

    // Each folder on the way in turn, the drive's top folder first.
    for (fs::path const& folder : { m_c / "a", m_c / "a" / "b", m_c / "a" / "b" / "c", m_c / "a" / "b" / "c" / "d" }) {
        SCOPED_TRACE(folder.string());
        auto const away = folder.parent_path() / "away";
        fs::rename(folder, away);
        ExpectBoth(exact, other, kNoPath);
        // A new folder of the same name, without the file, then the old one back.
        fs::create_directory(folder);
        ExpectBoth(exact, other, folder.filename() == "d" ? kNoFile : kNoPath);
        fs::remove(folder);
        fs::rename(away, folder);
        ExpectBoth(exact, other, kFile);
    }
    EXPECT_EQ(AttributesText("C:\\a\\away"), kNoFile);

    // A folder made a file, a file made a folder.
    fs::remove_all(m_c / "a" / "b" / "c");
    WriteTestFile(m_c / "a" / "b" / "c", "");
    ExpectBoth(exact, other, kNoPath);
    ExpectBoth("C:\\a\\b\\c", "C:\\A\\B\\C", kFile);
    fs::remove(m_c / "a" / "b" / "c");
    WriteTestFile(m_c / "a" / "b" / "c" / "d" / "file.txt", "");
    ExpectBoth(exact, other, kFile);
    ExpectBoth("C:\\a\\b\\c", "C:\\A\\B\\C", kFolder);
}

TEST_P(OutsideChangeTest, FolderAttributesAndLinksAreSeen)
{
    WriteTestFile(m_c / "a" / "b" / "file.txt", "");
    ExpectBoth("C:\\a\\b", "C:\\A\\B", kFolder);
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile);
    ExpectBoth("C:\\", "c:\\", kFolder);

    fs::permissions(m_c / "a" / "b", fs::perms::owner_read | fs::perms::owner_exec);
    ExpectBoth("C:\\a\\b", "C:\\A\\B", kFolder + " read-only");
    fs::permissions(m_c / "a" / "b", fs::perms::owner_all);
    ExpectBoth("C:\\a\\b", "C:\\A\\B", kFolder);
    fs::permissions(m_c, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectBoth("C:\\", "c:\\", kFolder + " read-only");
    fs::permissions(m_c, fs::perms::owner_all);
    ExpectBoth("C:\\", "c:\\", kFolder);

    // A file's status changed through its name, or through another link from outside the drive.
    fs::permissions(m_c / "a" / "b" / "file.txt", fs::perms::owner_read);
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile + " read-only");
    fs::create_directories(m_drives.Root() / "links");
    fs::create_hard_link(m_c / "a" / "b" / "file.txt", m_drives.Root() / "links" / "file.txt");
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile + " read-only");
    fs::permissions(m_drives.Root() / "links" / "file.txt", fs::perms::owner_read | fs::perms::owner_write);
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile);
    fs::remove(m_drives.Root() / "links" / "file.txt");
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile);

    // A folder on the way replaced by a link out of the drive is refused; one inside it is followed.
    fs::create_directories(m_drives.Root() / "outside" / "b");
    WriteTestFile(m_drives.Root() / "outside" / "b" / "file.txt", "");
    fs::rename(m_c / "a", m_c / "kept");
    fs::create_directory_symlink(m_drives.Root() / "outside", m_c / "a");
    std::string const denied = "missing " + std::to_string(ERROR_ACCESS_DENIED);
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", denied);
    fs::remove(m_c / "a");
    fs::create_directory_symlink(m_c / "kept", m_c / "a");
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile);
    fs::remove(m_c / "kept" / "b" / "file.txt");
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kNoFile);
}

TEST_P(OutsideChangeTest, FoldersMadeUnreadableAreSeen)
{
    // Another process closes a folder on the way: what was kept of it and below stands no more.
    if (geteuid() == 0)
        GTEST_SKIP() << "a privileged run reads every folder";
    WriteTestFile(m_c / "a" / "b" / "file.txt", "");
    ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile);
    std::string const denied = "missing " + std::to_string(ERROR_ACCESS_DENIED);
    for (fs::path const& folder : { m_c / "a" / "b", m_c / "a" }) {
        SCOPED_TRACE(folder.string());
        fs::permissions(folder, fs::perms::none);
        ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", denied);
        fs::permissions(folder, fs::perms::owner_all);
        ExpectBoth("C:\\a\\b\\file.txt", "C:\\A\\B\\FILE.TXT", kFile);
    }
}

TEST_P(OutsideChangeTest, NamesMadeInAFolderJustMadeAreSeen)
{
    // Another process puts a file into a folder the moment the layer has made it.
    if (!GetParam())
        GTEST_SKIP() << "a checked folder takes the layer's empty listing of the folder it made";
    WriteTestFile(m_c / "a" / "old.txt", "");
    ExpectBoth("C:\\a\\old.txt", "C:\\A\\OLD.TXT", kFile);
    plat::test::OnFolderMade([](std::string const& folder) { WriteTestFile(fs::path(folder) / "early.txt", ""); });
    ASSERT_TRUE(CreateDirectoryA("C:\\a\\new", nullptr));
    plat::test::OnFolderMade(nullptr);
    ExpectBoth("C:\\a\\new\\early.txt", "C:\\A\\NEW\\EARLY.TXT", kFile);
    ExpectBoth("C:\\a\\new\\late.txt", "C:\\A\\NEW\\LATE.TXT", kNoFile);
}

TEST_P(OutsideChangeTest, MediaPutInARemovableDriveAreSeen)
{
    // The system reports nothing when a disc is mounted over a drive's folder. Without the
    // rights to mount, the folder's path is made to name another folder by renaming the
    // folders above it, which no report of the drive's folder tells either.
    for (std::string const type : { "cdrom", "removable" }) {
        SCOPED_TRACE(type);
        TemporaryDrives drives;
        fs::create_directories(drives.Root() / "slot");
        auto const empty = drives.Add('E', type);
        fs::rename(empty, drives.Root() / "slot" / "media");
        fs::create_directory_symlink(drives.Root() / "slot" / "media", empty);
        drives.Apply();
        plat::test::WatchFolders(GetParam());
        ExpectBoth("E:\\setup.exe", "E:\\SETUP.EXE", kNoFile);
        ExpectBoth("E:\\data\\movie.mov", "E:\\DATA\\MOVIE.MOV", kNoPath);

        WriteTestFile(drives.Root() / "disc" / "media" / "setup.exe", "");
        WriteTestFile(drives.Root() / "disc" / "media" / "data" / "movie.mov", "");
        fs::rename(drives.Root() / "slot", drives.Root() / "away");
        fs::rename(drives.Root() / "disc", drives.Root() / "slot");
        auto const file = type == "cdrom" ? kFile + " read-only" : kFile;
        ExpectBoth("E:\\setup.exe", "E:\\SETUP.EXE", file);
        ExpectBoth("E:\\data\\movie.mov", "E:\\DATA\\MOVIE.MOV", file);
    }
}

INSTANTIATE_TEST_SUITE_P(WatchedAndChecked, OutsideChangeTest, testing::Bool(),
    [](testing::TestParamInfo<bool> const& info) { return info.param ? "Watched" : "Checked"; });

TEST_F(NativePathTest, WatchedFoldersSeeChangesThatKeepTheFolderTime)
{
    // An outside change within the time step of the folder's modification time: checked
    // on the disk, a listing read before may stand for it; a watched folder reports it.
    auto const folder = (m_c / "data").string();
    struct stat before {};
    ASSERT_EQ(stat(folder.c_str(), &before), 0);
    timespec const old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
    EXPECT_EQ(AttributesText("C:\\DATA\\ADDED.INI"), kNoFile);
    WriteTestFile(m_c / "data" / "added.ini", "");
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
    EXPECT_EQ(AttributesText("C:\\DATA\\ADDED.INI"), kFile);
    // Answers come from what is kept: no folder is read again.
    auto const scans = plat::test::FolderScanCount();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(AttributesText("C:\\DATA\\ADDED.INI"), kFile);
        EXPECT_EQ(AttributesText("C:\\DATA\\MISSING.INI"), kNoFile);
    }
    EXPECT_EQ(plat::test::FolderScanCount(), scans);
}

TEST_F(NativePathTest, LostReportsDropWhatIsKept)
{
    // More changes than the system queues for the layer: the reports are lost, and all that
    // was kept is read again.
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    long queued = 0;
    if (!(limit >> queued) || queued <= 0 || queued > 100000)
        GTEST_SKIP() << "no known limit of queued changes";
    auto const folder = m_c / "many";
    fs::create_directories(folder);
    WriteTestFile(m_c / "data" / "gone.ini", "");
    EXPECT_EQ(AttributesText("C:\\DATA\\GONE.INI"), kFile);
    EXPECT_EQ(AttributesText("C:\\MANY\\NONE"), kNoFile);
    for (long i = 0; i <= queued; ++i)
        close(open((folder / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    fs::remove(m_c / "data" / "gone.ini");
    WriteTestFile(m_c / "data" / "new.ini", "");
    EXPECT_EQ(AttributesText("C:\\DATA\\GONE.INI"), kNoFile);
    EXPECT_EQ(AttributesText("C:\\DATA\\NEW.INI"), kFile);
    EXPECT_EQ(AttributesText("C:\\MANY\\" + std::to_string(queued)), kFile);
}

}

// Drives and volumes: the drive list and types, volume queries, CD drives that
// refuse changes, and the removal lock and ejection of removable media.

#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs the volume and device calls against a table of five drives that is built anew for each
// test: A is removable and empty, C and E are fixed, D is a CD drive with one file, and F is
// remote. B and Q stay out of the table and serve as the unknown letters. Files are placed through
// the host paths in m_c and m_d and then reached through the Windows calls, or checked on the host
// after a change was refused. The drives, settings and first file are in place before Apply.
class VolumesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_drives.AddEmpty('A', "removable");
        m_c = m_drives.Add('C', "fixed");
        m_d = m_drives.Add('D', "cdrom");
        m_drives.Add('E', "fixed");
        m_drives.Add('F', "remote");
        m_drives.AddSetting("[drives]");
        m_drives.AddSetting("C.label = SYSTEM");
        m_drives.AddSetting("C.serial = 0x1234ABCD");
        m_drives.AddSetting("D.label = TITLE_DISC");
        WriteTestFile(m_d / "Data" / "intro.txt", "intro");
        m_drives.Apply();
    }

    static HANDLE OpenDevice(char const* path)
    {
        return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    // A non-zero prevent adds a lock and zero releases one. The result is that of DeviceIoControl,
    // so a caller can read GetLastError right after a failure.
    static BOOL PreventRemoval(HANDLE device, BYTE prevent)
    {
        PREVENT_MEDIA_REMOVAL input { prevent };
        DWORD returned = 0;
        return DeviceIoControl(device, IOCTL_STORAGE_MEDIA_REMOVAL, &input, sizeof input, nullptr, 0, &returned, nullptr);
    }

    // For codes that take no input and give no output. The returned count is still passed, because
    // Win32 requires it when there is no OVERLAPPED.
    static BOOL Control(HANDLE device, DWORD code)
    {
        DWORD returned = 0;
        return DeviceIoControl(device, code, nullptr, 0, nullptr, 0, &returned, nullptr);
    }

    TemporaryDrives m_drives;
    fs::path m_c;
    fs::path m_d;
};

TEST_F(VolumesTest, ListsTheDrivesOfTheTableInLetterOrder)
{
    char buffer[64];
    // Five drives take four characters each, three for the root and one for its null, which makes
    // 20. The null that ends the whole list is not counted on success.
    EXPECT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), 20u);
    // The length is given because the text holds nulls. The 21st character is the literal's own
    // terminator, which stands for the null that ends the list.
    EXPECT_EQ(std::string(buffer, 21), std::string("A:\\\0C:\\\0D:\\\0E:\\\0F:\\\0", 21));
    // A buffer of 20 is one short of the closing null, so the result is the size needed, this time
    // with that null counted: 21.
    EXPECT_EQ(GetLogicalDriveStringsA(20, buffer), 21u);

    struct Row {
        char const* root;
        UINT type;
    };
    // A root may be in lower case, lack its separator or end in a forward slash. A letter outside
    // the table and a path below a root both give DRIVE_NO_ROOT_DIR.
    Row const rows[] = {
        { "A:\\", DRIVE_REMOVABLE }, { "c:\\", DRIVE_FIXED }, { "D:", DRIVE_CDROM }, { "E:/", DRIVE_FIXED },
        { "F:\\", DRIVE_REMOTE }, { "B:\\", DRIVE_NO_ROOT_DIR }, { "C:\\Data", DRIVE_NO_ROOT_DIR },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.root);
        EXPECT_EQ(GetDriveTypeA(row.root), row.type);
    }
}

TEST_F(VolumesTest, VolumeQueriesAnswerFromTheTableAndTheFileSystem)
{
    char label[64];
    char system[16];
    DWORD serial = 0;
    DWORD longest = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, &serial, &longest, &flags, system, sizeof system));
    EXPECT_STREQ(label, "SYSTEM");
    EXPECT_EQ(serial, 0x1234ABCDu);
    EXPECT_EQ(longest, 255u);
    // SYSTEM has six letters and needs seven bytes with its null, so a size of 6 is the largest
    // that must still fail.
    EXPECT_FALSE(GetVolumeInformationA("C:\\", label, 6, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    DWORD sectors = 0;
    DWORD bytes = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &sectors, &bytes, &freeClusters, &clusters));
    EXPECT_EQ(bytes, 512u);
    EXPECT_GT(sectors, 0u);
    EXPECT_GT(clusters, 0u);
    EXPECT_LE(freeClusters, clusters);

    // The host's real numbers vary, so a fixed size of 10 GiB with 6 GiB free makes exact checks
    // possible.
    plat::test::SetDiskSpace('C', 10ull << 30, 6ull << 30);
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &sectors, &bytes, &freeClusters, &clusters));
    // The count is widened before multiplying, as 10 GiB does not fit in 32 bits. Equality also
    // means that the reported cluster size divides the total without a remainder.
    EXPECT_EQ(std::uint64_t(clusters) * sectors * bytes, 10ull << 30);
    EXPECT_EQ(std::uint64_t(freeClusters) * sectors * bytes, 6ull << 30);

    struct Row {
        char const* root;
        DWORD error;
    };
    // Three separate refusals: a drive without media, a letter outside the table, and a folder
    // given where a root is needed. Both queries must report the same error for each.
    Row const refused[] = {
        { "A:\\", ERROR_NOT_READY }, { "B:\\", ERROR_PATH_NOT_FOUND }, { "C:\\Data\\", ERROR_INVALID_NAME },
    };
    for (auto const& row : refused) {
        SCOPED_TRACE(row.root);
        EXPECT_FALSE(GetVolumeInformationA(row.root, label, sizeof label, &serial, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_FALSE(GetDiskFreeSpaceA(row.root, &sectors, &bytes, &freeClusters, &clusters));
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST_F(VolumesTest, LabelsChangeOnFixedDrivesOnly)
{
    char label[64];
    EXPECT_TRUE(SetVolumeLabelA("E:\\", "GAMES"));
    ASSERT_TRUE(GetVolumeInformationA("E:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "GAMES");
    // This label has 41 characters. The drive is one whose label was just changed, so the length
    // is what gets it refused.
    EXPECT_FALSE(SetVolumeLabelA("E:\\", "A LABEL THAT IS FAR TOO LONG FOR A VOLUME"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_FALSE(SetVolumeLabelA("D:\\", "NEW"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The refused change must leave the label that came from the settings.
    ASSERT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "TITLE_DISC");
}

TEST_F(VolumesTest, CdDrivesAreReadOnly)
{
    HANDLE const reader = CreateFileA("D:\\data\\INTRO.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    // Compared as a whole value, so any further attribute bit would fail the test too.
    EXPECT_EQ(GetFileAttributesA("D:\\Data\\intro.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);

    struct Row {
        char const* name;
        // The lambdas capture nothing and so convert to a plain function pointer. Each returns
        // non-zero if its change went through.
        BOOL (*change)();
    };
    Row const rows[] = {
        { "open for writing", [] { return BOOL(CreateFileA("D:\\Data\\intro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE); } },
        { "create a file", [] { return BOOL(CreateFileA("D:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr) != INVALID_HANDLE_VALUE); } },
        { "create a folder", [] { return CreateDirectoryA("D:\\New", nullptr); } },
        { "remove a folder", [] { return RemoveDirectoryA("D:\\Data"); } },
        { "delete a file", [] { return DeleteFileA("D:\\Data\\intro.txt"); } },
        { "move a file away", [] { return MoveFileA("D:\\Data\\intro.txt", "C:\\intro.txt"); } },
        { "move a file there", [] { return MoveFileA("C:\\x", "D:\\x"); } },
        { "copy a file there", [] { return CopyFileA("C:\\x", "D:\\x", FALSE); } },
    };
    // The source must exist, or the move and copy to D: could fail for a missing file instead of
    // the read-only drive.
    WriteTestFile(m_c / "x", "x");
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.change());
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(ReadTestFile(m_d / "Data" / "intro.txt"), "intro");
    EXPECT_FALSE(fs::exists(m_d / "x"));
    EXPECT_FALSE(fs::exists(m_d / "New"));
    // Reading from the CD drive to another one stays allowed. With TRUE the copy fails if the
    // target exists, so this also shows that the refused move left no C:\intro.txt behind.
    EXPECT_TRUE(CopyFileA("D:\\Data\\intro.txt", "C:\\intro.txt", TRUE));
}

TEST_F(VolumesTest, RemovableMediaLockAndEject)
{
    HANDLE const device = OpenDevice("\\\\.\\d:");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(PreventRemoval(device, 1));
    // Locks are counted, not just set: a second one from the same handle brings the count to 2.
    EXPECT_TRUE(PreventRemoval(device, 1));
    EXPECT_EQ(plat::test::DriveLockCount('D'), 2u);
    EXPECT_FALSE(Control(device, IOCTL_STORAGE_EJECT_MEDIA));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_TRUE(PreventRemoval(device, 0));
    EXPECT_TRUE(PreventRemoval(device, 0));
    // One release more than there were locks. It still succeeds, and the count stays at 0 instead
    // of wrapping round.
    EXPECT_TRUE(PreventRemoval(device, 0));
    EXPECT_EQ(plat::test::DriveLockCount('D'), 0u);

    for (DWORD code : { FSCTL_LOCK_VOLUME, FSCTL_DISMOUNT_VOLUME, FSCTL_UNLOCK_VOLUME })
        EXPECT_TRUE(Control(device, code)) << code;
    EXPECT_FALSE(Control(device, 0x12345678));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    // The same request failed with ERROR_BUSY above; it succeeds now that the count is 0.
    EXPECT_TRUE(Control(device, IOCTL_STORAGE_EJECT_MEDIA));
    EXPECT_FALSE(GetVolumeInformationA("D:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    EXPECT_EQ(GetFileAttributesA("D:\\Data\\intro.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    // Ejecting takes away the media, not the drive: file and volume queries answer ERROR_NOT_READY
    // while the type is still known.
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_CDROM);
    CloseHandle(device);

    // Putting the same folder back makes its files reachable again without another Apply.
    ASSERT_TRUE(plat::test::SetDriveMedia('D', m_d.string()));
    EXPECT_NE(GetFileAttributesA("D:\\Data\\intro.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(plat::test::SetDriveMedia('D', "none"));
    // Media can be set only for a letter that is in the table.
    EXPECT_FALSE(plat::test::SetDriveMedia('Q', m_d.string()));
}

TEST_F(VolumesTest, OnlyDrivesOfTheTableHaveDevices)
{
    struct Row {
        char const* path;
        bool opens;
    };
    // A: opens although it holds no media, so a device depends on the table alone. A name that is
    // no drive letter, or a path behind the letter, opens nothing.
    Row const rows[] = {
        { "\\\\.\\C:", true }, { "\\\\.\\A:", true }, { "\\\\.\\B:", false }, { "\\\\.\\vwin32", false },
        { "\\\\.\\C:\\Data", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        HANDLE const device = OpenDevice(row.path);
        EXPECT_EQ(device != INVALID_HANDLE_VALUE, row.opens);
        if (device != INVALID_HANDLE_VALUE)
            CloseHandle(device);
        else
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    // A fixed drive has no media to lock.
    HANDLE const fixed = OpenDevice("\\\\.\\C:");
    EXPECT_FALSE(PreventRemoval(fixed, 1));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    CloseHandle(fixed);
    // The handle is closed by now, so the error is ERROR_INVALID_HANDLE and not an answer about
    // the drive.
    EXPECT_FALSE(Control(fixed, FSCTL_LOCK_VOLUME));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}

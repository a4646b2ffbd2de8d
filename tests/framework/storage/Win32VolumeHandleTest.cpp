/*
 * Checks what an opened Win32 volume tells about its drive and what it lets a caller do to it:
 * writing, locking, inserting and removing media, sizes, label and serial. Each test shapes the
 * drives where it needs to, opens a Volume by its symbolic name and calls through it. A refused
 * call returns false, zero or an empty text and leaves a report. The tests compare those reports
 * in the order of the calls, so moving a call means moving its report too.
 */
#include "framework/storage/Win32VolumeHandle.h"

#include "framework/storage/Volume.h"
#include "tests/support/Win32StorageTest.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <memory>

namespace Ravo::Omk {
namespace {

class Win32VolumeHandleTest : public Win32StorageTest {
protected:
    // An open volume of that name; the test fails when it does not open.
    std::unique_ptr<Volume> Opened(char const* name)
    {
        auto volume = std::make_unique<Volume>();
        String const text(name);
        // This does not end the test: the volume is returned even when it failed to open, and the
        // calls that follow then run on a closed one.
        EXPECT_TRUE(volume->Open(&text, nullptr, false)) << name;
        return volume;
    }
};

TEST_F(Win32VolumeHandleTest, WriteabilityFollowsTheNameAndTheMediaControlsTheDriveType)
{
    struct Row {
        char const* name;
        bool writeable;
        bool lockable;
    };
    // HCD0 is a fixed drive by its leading H, so it has no media controls. CRD0 leads to the CD
    // drive by its C and can be locked, yet only the plain CD name makes a volume read-only.
    Row const rows[] = {
        {"HD0", true, false},
        {"CD0", false, true},
        {"HD1", true, false},
        // The name, not the drive, decides: another spelling of the CD drive is writeable.
        {"HCD0", true, false},
        {"CRD0", true, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const volume = Opened(row.name);
        EXPECT_TRUE(volume->Readable());
        EXPECT_EQ(volume->Writeable(), row.writeable);
        EXPECT_EQ(volume->Lockable(), row.lockable);
        EXPECT_EQ(volume->Removable(), row.lockable);
    }
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32VolumeHandleTest, ACDDriveLocksAndUnlocksThroughItsDevice)
{
    auto const cd = Opened("CD0");
    EXPECT_TRUE(cd->LockMedia());
    // Locks add up on the drive: two locks need two unlocks before the count is back at 0 and the
    // media is free again.
    EXPECT_TRUE(cd->LockMedia());
    EXPECT_EQ(plat::test::DriveLockCount('D'), 2u);
    EXPECT_TRUE(cd->UnlockMedia());
    EXPECT_EQ(plat::test::DriveLockCount('D'), 1u);
    EXPECT_TRUE(cd->UnlockMedia());
    EXPECT_EQ(plat::test::DriveLockCount('D'), 0u);
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32VolumeHandleTest, AFixedDriveRefusesTheMediaControlsWithoutTouchingADevice)
{
    auto const hd = Opened("HD0");
    // Counted after the volume is open, so that only device calls made by the four refused
    // controls could change the number.
    std::size_t const devices = plat::test::FileCallCount("DeviceIoControl");
    EXPECT_FALSE(hd->LockMedia());
    EXPECT_FALSE(hd->UnlockMedia());
    EXPECT_FALSE(hd->Insert());
    EXPECT_FALSE(hd->Remove());
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNotLockable},
                                        {StorageEngineError::kNotLockable},
                                        {StorageEngineError::kNotRemovable},
                                        {StorageEngineError::kNotRemovable}}));
    EXPECT_EQ(plat::test::FileCallCount("DeviceIoControl"), devices);
}

TEST_F(Win32VolumeHandleTest, InsertAndRemoveOfACDAreNotSupportedAndLeaveTheMedia)
{
    WriteTestFile(m_d / "disc.txt", "disc");
    auto const cd = Opened("CD0");
    EXPECT_FALSE(cd->Insert());
    EXPECT_FALSE(cd->Remove());
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNotSupported, "Win32VolumeHandle::Insert - WinNT"},
                                        {ResourceSystemError::kNotSupported, "Win32VolumeHandle::Remove - WinNT"}}));
    // The label can still be read without a report, which shows that the refused Remove left the
    // disc in the drive.
    EXPECT_NE(cd->Label(), nullptr);
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32VolumeHandleTest, TheWindows95FamilyAsksTheVWin32DeviceWhichTheLayerLacks)
{
    m_drives.AddSetting("[system]");
    // The version setting makes the platform answer as a member of the Windows 95 family, where
    // locking takes another path than the device call of the NT family.
    m_drives.AddSetting("version = 98");
    ApplyDrives();
    auto const cd = Opened("CD0");
    EXPECT_FALSE(cd->LockMedia());
    EXPECT_FALSE(cd->UnlockMedia());
    EXPECT_FALSE(cd->Insert());
    EXPECT_FALSE(cd->Remove());
    // Lock, Unlock and Remove each try to open the device and fail there; Insert is refused before
    // any attempt. The lock count below stays 0, so there is no fallback to the NT way.
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kPlatformOpenFailed, "VWIN32.VXD"},
                                        {StorageEngineError::kPlatformOpenFailed, "VWIN32.VXD"},
                                        {ResourceSystemError::kNotSupported, "Win32VolumeHandle::Insert - Win9x"},
                                        {StorageEngineError::kPlatformOpenFailed, "VWIN32.VXD"}}));
    EXPECT_EQ(plat::test::DriveLockCount('D'), 0u);
}

TEST_F(Win32VolumeHandleTest, SizesAreFullSixtyFourBitByteCounts)
{
    // Both values need more than 32 bits: total is 5 GiB + 12288 bytes and would be cut to 1 GiB +
    // 12288, free is 4 GiB + 4096 and would be cut to 4096. Both are whole multiples of the
    // 4096-byte cluster.
    std::uint64_t const total = (std::uint64_t(5) << 30) + 3 * 4096;
    std::uint64_t const free = (std::uint64_t(1) << 32) + 4096;
    plat::test::SetDiskSpace('C', total, free);
    auto const hd = Opened("HD0");
    EXPECT_EQ(hd->Size(), total);
    EXPECT_EQ(hd->Free(), free);
    EXPECT_EQ(hd->ClusterSize(), 4096u);
    EXPECT_EQ(hd->ReadAhead(), 0u);
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNotSupported, "Win32VolumeHandle::ReadAhead"}}));
}

TEST_F(Win32VolumeHandleTest, ADriveWithoutMediaAnswersNothingAndReportsEachQuery)
{
    m_drives.AddEmpty('F', "cdrom");
    ApplyDrives();
    // D is the first CD drive, so the empty F is CD1. Opening needs no media and reports nothing.
    auto const cd = Opened("CD1");
    ASSERT_NE(cd->Label(), nullptr);
    EXPECT_STREQ(cd->Label()->CStr(), "");
    EXPECT_EQ(cd->Serial(), 0u);
    EXPECT_EQ(cd->Size(), 0u);
    EXPECT_EQ(cd->Free(), 0u);
    EXPECT_EQ(cd->ClusterSize(), 0u);
    // Label was called twice and Serial once, which gives three volume reports; Size, Free and
    // ClusterSize give the three disk space reports. A failed query is asked again, not
    // remembered.
    EXPECT_TRUE(m_services.TakeReports({{Win32StorageEngineError::kVolumeInformationFailed},
                                        {Win32StorageEngineError::kVolumeInformationFailed},
                                        {Win32StorageEngineError::kVolumeInformationFailed},
                                        {Win32StorageEngineError::kDiskSpaceFailed},
                                        {Win32StorageEngineError::kDiskSpaceFailed},
                                        {Win32StorageEngineError::kDiskSpaceFailed}}));

    // The handle answers for the media the drive holds now.
    ASSERT_TRUE(plat::test::SetDriveMedia('F', m_e.string()));
    EXPECT_NE(cd->Size(), 0u);
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32VolumeHandleTest, LabelAndSerialComeFromTheDriveAndOnlyAFixedDriveTakesANewLabel)
{
    m_drives.SetProperty('C', "label", "GAMEDISK");
    m_drives.SetProperty('C', "serial", "0x1234ABCD");
    m_drives.SetProperty('D', "label", "VORLUND");
    ApplyDrives();
    auto const hd = Opened("HD0");
    auto const cd = Opened("CD0");
    EXPECT_STREQ(hd->Label()->CStr(), "GAMEDISK");
    EXPECT_EQ(hd->Serial(), 0x1234ABCDu);

    EXPECT_TRUE(hd->SetLabel("SAVES"));
    // The new label is read back through the same open volume, so an earlier answer must not be
    // kept.
    EXPECT_STREQ(hd->Label()->CStr(), "SAVES");
    // The symbolic name stays: the label is the drive's.
    EXPECT_STREQ(hd->FullName(true, false)->CStr(), "HD0");
    EXPECT_TRUE(NoReports());

    EXPECT_FALSE(cd->SetLabel("NEW"));
    EXPECT_TRUE(m_services.TakeReports({{Win32StorageEngineError::kSetLabelFailed, "NEW"}}));
    EXPECT_STREQ(cd->Label()->CStr(), "VORLUND");
}

}
}

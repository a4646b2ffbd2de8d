/*
 * Tests the ways to open a volume: by path, by name, from another volume and from the file that
 * holds an archive. Different routes to one drive have to meet in one shared handle, and an
 * archive takes its full name from its file. Each group ends with opens that must fail and the
 * reports they leave.
 */
#include "framework/storage/Volume.h"

#include "framework/core/ResourceHandle.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

class VolumeTest : public MemoryStorageTest {
protected:
    VolumeTest() { m_hd0->AddFolder("Data").AddArchive("Intro"); }
};

TEST_F(VolumeTest, OpensDrivesByNameAndSharesThem)
{
    Volume byPath;
    ASSERT_TRUE(byPath.Open(ParsedPath("HD0:"), false));
    String const name("HD0");
    Volume byName;
    ASSERT_TRUE(byName.Open(&name, nullptr, false));
    Volume byOther;
    ASSERT_TRUE(byOther.Open(byName));
    EXPECT_EQ(byName.Handle(), byPath.Handle());
    EXPECT_EQ(byOther.Handle(), byPath.Handle());
    // Three volumes, opened by three routes, hold one handle, so the count is three.
    EXPECT_EQ(byPath.Handle()->ReferenceCount(), 3u);
    EXPECT_TRUE(m_services.ReportsAre({}));

    Volume unopened;
    Volume refused;
    // An unopened volume has no handle to share, which is reported at once with no search. The
    // unknown drive name below goes through the search and fails there.
    EXPECT_FALSE(refused.Open(unopened));
    String const unknown("HD9");
    EXPECT_FALSE(refused.Open(&unknown, nullptr, false));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle, "Volume"},
                                        {ResourceSystemError::kNoEngine, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kVolumeOpenFailed, "HD9"}}));
}

TEST_F(VolumeTest, OpensTheArchiveHeldInAFile)
{
    Path path = ParsedPath("HD0:/Data/Intro.zob");
    File archive;
    ASSERT_TRUE(archive.Open(path, AccessStyle(), false));
    Volume volume;
    ASSERT_TRUE(volume.Open(archive));
    ASSERT_NE(volume.ArchiveFile(), nullptr);
    // The volume's archive file is compared by the file it stands for, not by its address.
    EXPECT_TRUE(volume.ArchiveFile()->SameFile(archive));
    EXPECT_STREQ(volume.FullName(false, false)->CStr(), "Intro.zob");
    // The first argument adds the folder path, the second switches to the platform's drive letter
    // and backslashes.
    EXPECT_STREQ(volume.FullName(true, false)->CStr(), "HD0:/Data/Intro.zob");
    EXPECT_STREQ(volume.FullName(true, true)->CStr(), "C:\\Data\\Intro.zob");
    Directory root;
    ASSERT_TRUE(root.Open(volume));
    // The archive's root adds a colon to the file's name, just as a drive's root is written
    // "HD0:".
    EXPECT_STREQ(root.FullName(true, false)->CStr(), "HD0:/Data/Intro.zob:");

    File unopened;
    Volume refused;
    // Unlike an unopened volume, an unopened file is not stopped up front: the search runs and
    // finds no engine for it.
    EXPECT_FALSE(refused.Open(unopened));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoEngine, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kVolumeOpenFailed, ""}}));
}

}
}

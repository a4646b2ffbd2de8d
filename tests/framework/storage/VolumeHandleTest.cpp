/*
 * Checks how a volume handle behaves on memory drives, where the engine supports no device
 * functions. Device operations fail with a report, while queries quietly answer false, zero or the
 * drive's name. The tests also cover the link between a volume and its root directory, which can
 * be made once, and the label, which takes the place of the name.
 */
#include "framework/storage/VolumeHandle.h"

#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

class VolumeHandleTest : public MemoryStorageTest {
protected:
    VolumeHandleTest() { m_hd0->AddFolder("Data"); }
};

TEST_F(VolumeHandleTest, TheBaseRefusesWhatConcernsADevice)
{
    Volume volume;
    ASSERT_TRUE(volume.Open(ParsedPath("HD0:"), false));
    EXPECT_FALSE(volume.LockMedia());
    EXPECT_FALSE(volume.UnlockMedia());
    EXPECT_FALSE(volume.Insert());
    EXPECT_FALSE(volume.Remove());
    EXPECT_FALSE(volume.Verify());
    // One report for each refused call, in the order of the calls. The queries below add none, as
    // the last check shows.
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNotLockable},
                                        {StorageEngineError::kNotLockable},
                                        {StorageEngineError::kNotRemovable},
                                        {StorageEngineError::kNotRemovable},
                                        {ResourceEngineError::kNotSupported, "Memory Storage Engine"}}));
    EXPECT_FALSE(volume.Lockable());
    EXPECT_FALSE(volume.Removable());
    EXPECT_EQ(volume.Size(), 0u);
    EXPECT_EQ(volume.Free(), 0u);
    EXPECT_EQ(volume.ClusterSize(), 0u);
    EXPECT_EQ(volume.ReadAhead(), 0u);
    EXPECT_EQ(volume.Serial(), 0u);
    EXPECT_EQ(volume.ArchiveFile(), nullptr);
    EXPECT_STREQ(volume.FullName(true, false)->CStr(), "HD0");
    // The second argument asks for the platform's form of the name: drive HD0 stands for C.
    EXPECT_STREQ(volume.FullName(true, true)->CStr(), "C");
    EXPECT_STREQ(volume.Separator(false)->CStr(), ":");
    EXPECT_STREQ(volume.Label()->CStr(), "HD0");
    EXPECT_TRUE(volume.TypedHandle()->IsNamed("HD0"));
    // Names are compared exactly, so neither another case nor a trailing blank matches.
    EXPECT_FALSE(volume.TypedHandle()->IsNamed("hd0"));
    EXPECT_FALSE(volume.TypedHandle()->IsNamed("HD0 "));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(VolumeHandleTest, TheRootIsSetOnceAndReleasedOnce)
{
    Volume volume;
    ASSERT_TRUE(volume.Open(ParsedPath("HD0:"), false));
    VolumeHandle* handle = volume.TypedHandle();
    EXPECT_FALSE(handle->SetRoot(nullptr));
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNoRoot}}));

    Directory root;
    // Opening the root directory is what sets the volume's root; the two handles then point at
    // each other.
    ASSERT_TRUE(root.Open(volume));
    EXPECT_EQ(handle->Root(), root.TypedHandle());
    EXPECT_EQ(root.TypedHandle()->Volume(), handle);
    Directory data;
    ASSERT_TRUE(data.Open(String("Data"), root, false));
    // Even the root already in place is refused a second time.
    EXPECT_FALSE(handle->SetRoot(root.TypedHandle()));
    // Only the root's handle points to its volume; a folder below it gives null.
    EXPECT_EQ(data.TypedHandle()->Volume(), nullptr);
    Volume other;
    ASSERT_TRUE(other.Open(ParsedPath("RD0:"), false));
    // RD0 has no root yet, so this refusal is about the directory, which belongs to another
    // volume. The root stays null afterwards.
    EXPECT_FALSE(other.TypedHandle()->SetRoot(data.TypedHandle()));
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kHasRoot}, {StorageEngineError::kForeignRoot}}));
    EXPECT_EQ(other.TypedHandle()->Root(), nullptr);
}

TEST_F(VolumeHandleTest, ALabelReplacesTheNameInTheBase)
{
    Volume volume;
    ASSERT_TRUE(volume.Open(ParsedPath("HD0:"), false));
    EXPECT_TRUE(volume.SetLabel("Games"));
    EXPECT_STREQ(volume.Label()->CStr(), "Games");
    // The lookup name changes with the label, so the drive now answers to "Games".
    EXPECT_TRUE(volume.TypedHandle()->IsNamed("Games"));
}

}
}

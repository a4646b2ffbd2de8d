/*
 * Exercises directory objects, which refer to handles that several objects can share. The tests
 * open them by path, by name in a parent or from a volume, walk from them to the root, parent and
 * volume, and then list, delete, copy and move entries. Comparing Handle() shows whether two
 * objects reached the same directory. Refusals are checked through the exact sequence of reports,
 * so the order of the refused calls in a test has to match the order of the expected list.
 */
#include "framework/storage/Directory.h"

#include "framework/core/ResourceHandle.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Ravo::Omk {
namespace {

class DirectoryTest : public MemoryStorageTest {
protected:
    DirectoryTest()
    {
        // A lists its entries in the order they are added here: B, one.txt, two.ini, three.txt.
        // The enumeration test depends on that order.
        MemoryNode& a = m_hd0->AddFolder("A");
        a.AddFolder("B").AddFolder("C");
        a.AddFile("one.txt", Bytes(1));
        a.AddFile("two.ini", Bytes(2));
        a.AddFile("three.txt", Bytes(3));
    }
};

TEST_F(DirectoryTest, APathWithoutADirectoryOpensTheRootOfItsVolume)
{
    Directory root;
    ASSERT_TRUE(root.Open(ParsedPath("HD0:"), false));
    EXPECT_STREQ(root.FullName(true, false)->CStr(), "HD0:");
    EXPECT_STREQ(root.FullName(false, false)->CStr(), "");
    EXPECT_FALSE(root.HasParent());
    Volume volume;
    ASSERT_TRUE(volume.Open(ParsedPath("HD0:"), false));
    Directory again;
    ASSERT_TRUE(again.Open(volume));
    // Opening the root by path and through its volume gives one shared handle, not two handles for
    // the same directory.
    EXPECT_EQ(again.Handle(), root.Handle());
    EXPECT_TRUE(m_services.ReportsAre({}));

    Directory unknown;
    EXPECT_FALSE(unknown.Open(ParsedPath("XD0:"), false));
    // The volume fails first because no engine takes XD0; the directory then finds no volume
    // handle to start from and adds the last report.
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoEngine, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kVolumeOpenFailed, "XD0"},
                                        {ResourceSystemError::kNoHandle, "Volume"}}));
}

TEST_F(DirectoryTest, OpensAndCreatesNamedDirectories)
{
    Directory root;
    ASSERT_TRUE(root.Open(ParsedPath("HD0:"), false));
    Directory a;
    // This form resolves the name inside a parent that is already open, where the path form
    // carries its own directory.
    ASSERT_TRUE(a.Open(String("A"), root, false));
    Directory made;
    ASSERT_TRUE(made.Create(ParsedPath("HD0:/A/New"), false));
    ASSERT_NE(m_hd0->Find("A")->Find("New"), nullptr);
    EXPECT_TRUE(m_hd0->Find("A")->Find("New")->isDirectory);
    Directory missing;
    EXPECT_FALSE(missing.Open(String("Missing"), a, false));
    // The engine reports the native name C:\A\Missing, while the outermost report gives the
    // symbolic HD0:/A/Missing.
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNoSuchDirectory, "C:\\A\\Missing"},
                                        {ResourceEngineError::kNewHandleFailed, "Memory Storage Engine"},
                                        {ResourceSystemError::kEngineOpenFailed, "Memory Storage Engine"},
                                        {ResourceSystemError::kOpenFailed, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kDirectoryOpenFailed, "HD0:/A/Missing"}}));

    Directory unopened;
    Directory refused;
    EXPECT_FALSE(refused.Open(unopened));
    EXPECT_FALSE(refused.Open(String("A"), unopened, false));
    EXPECT_FALSE(refused.Create(String("A"), unopened, true));
    Volume closed;
    EXPECT_FALSE(refused.Open(closed));
    String const name("x");
    // Building a path on an unopened directory already records a report, the last of the five
    // taken below.
    Path inUnopened(&name, &unopened);
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle, "Directory"},
                                        {ResourceSystemError::kNoHandle, "Parent"},
                                        {ResourceSystemError::kNoHandle, "Parent"},
                                        {ResourceSystemError::kNoHandle, "Volume"},
                                        {ResourceSystemError::kNoHandle, "Directory"}}));
    // The path still carries its directory object, but that object has no handle, so Open and
    // Create refuse it as a missing path parent.
    EXPECT_FALSE(refused.Open(inUnopened, true));
    EXPECT_FALSE(refused.Create(inUnopened, true));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle, "Path parent"},
                                        {ResourceSystemError::kNoHandle, "Path parent"}}));
}

TEST_F(DirectoryTest, NavigationReachesTheHandlesAbove)
{
    Directory c;
    ASSERT_TRUE(c.Open(ParsedPath("HD0:/A/B/C"), false));
    Directory root;
    ASSERT_TRUE(root.Open(ParsedPath("HD0:"), false));

    Directory top;
    EXPECT_TRUE(c.Root(top));
    EXPECT_EQ(top.Handle(), root.Handle());
    Directory rootOfRoot;
    // The root of a root is the root itself, whereas asking a root for its parent is an error.
    EXPECT_TRUE(root.Root(rootOfRoot));
    EXPECT_EQ(rootOfRoot.Handle(), root.Handle());
    Directory b;
    EXPECT_TRUE(c.Parent(b));
    EXPECT_STREQ(b.FullName(true, false)->CStr(), "HD0:/A/B");
    Volume volume;
    EXPECT_TRUE(c.Volume(volume));
    EXPECT_STREQ(volume.FullName(false, false)->CStr(), "HD0");
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/A/one.txt"), AccessStyle(), false));
    Directory holder;
    EXPECT_TRUE(file.Directory(holder));
    EXPECT_STREQ(holder.FullName(true, false)->CStr(), "HD0:/A");
    EXPECT_TRUE(m_services.ReportsAre({}));

    Directory none;
    EXPECT_FALSE(root.Parent(none));
    // After a failed navigation the out object is left without a handle.
    EXPECT_FALSE(none.HasHandle());
    // An out object that is open keeps its handle.
    ResourceHandle* kept = b.Handle();
    EXPECT_FALSE(c.Root(b));
    EXPECT_FALSE(c.Parent(b));
    EXPECT_FALSE(file.Directory(b));
    EXPECT_FALSE(c.Volume(volume));
    EXPECT_EQ(b.Handle(), kept);
    // The first report comes from asking the root for its parent. The other four follow the calls
    // on the open out objects, and the text names the type of that object, so the volume comes
    // last.
    EXPECT_TRUE(m_services.TakeReports({{StorageSystemError::kNoParent},
                                        {ResourceSystemError::kAlreadyOpen, "Directory"},
                                        {ResourceSystemError::kAlreadyOpen, "Directory"},
                                        {ResourceSystemError::kAlreadyOpen, "Directory"},
                                        {ResourceSystemError::kAlreadyOpen, "Volume"}}));
}

TEST_F(DirectoryTest, ListsTestsAndDeletesEntries)
{
    Directory a;
    ASSERT_TRUE(a.Open(ParsedPath("HD0:/A"), false));
    EXPECT_TRUE(a.Exists("one.txt"));
    EXPECT_TRUE(a.Exists("B"));
    // Names are matched by case: the folder is "B".
    EXPECT_FALSE(a.Exists("b"));
    EXPECT_TRUE(a.HasFile("one.txt"));
    EXPECT_FALSE(a.HasDirectory("one.txt"));
    EXPECT_FALSE(a.IsEmpty());

    BasicList<Descriptor*> entries;
    // Enumerate returns the number of matches of this call and appends them to the list. Two
    // matches and then four leave six descriptors in it.
    EXPECT_EQ(a.Enumerate("*.txt", entries), 2);
    EXPECT_EQ(a.Enumerate("*", entries), 4);
    std::string names;
    for (Descriptor* entry : entries) {
        names += entry->m_name.CStr();
        names += entry->m_isDirectory ? "/ " : " ";
        // The caller owns the descriptors and deletes each one. The list then holds dangling
        // pointers and is not used again.
        delete entry;
    }
    // The first three names without a slash pattern check: "*.txt" gives one.txt and three.txt,
    // then "*" gives all four entries, folders included.
    EXPECT_EQ(names, "one.txt three.txt B/ one.txt two.ini three.txt ");

    EXPECT_TRUE(a.Delete("two.ini"));
    // B still holds C, so deleting a folder takes its contents along.
    EXPECT_TRUE(a.Delete("B"));
    EXPECT_FALSE(a.Exists("two.ini"));
    EXPECT_FALSE(a.Exists("B"));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectoryTest, TransfersByPathNeedTheSourcesDirectory)
{
    Directory a;
    ASSERT_TRUE(a.Open(ParsedPath("HD0:/A"), false));
    Path alone;
    // A path with a name but no directory says nothing about where the source lies, so both
    // transfers below end in kNoParent.
    alone.m_name = "one.txt";
    Directory unopened;
    String const name("one.txt");
    Path inUnopened(&name, &unopened);
    // Drops the report that building inUnopened has just left, so that only the four refused
    // transfers are counted.
    m_services.ClearReports();
    EXPECT_FALSE(a.Copy(alone, false, false));
    EXPECT_FALSE(a.Move(alone, false, false));
    EXPECT_FALSE(a.Copy(inUnopened, false, false));
    // Passing the unopened directory directly gives the same report as passing it inside a path.
    EXPECT_FALSE(a.Move(name, unopened, false, false));
    EXPECT_TRUE(m_services.TakeReports({{StorageSystemError::kNoParent},
                                        {StorageSystemError::kNoParent},
                                        {ResourceSystemError::kNoHandle, "Parent"},
                                        {ResourceSystemError::kNoHandle, "Parent"}}));

    Directory rd0;
    ASSERT_TRUE(rd0.Open(ParsedPath("RD0:"), false));
    // The path supplies both the entry name and the source directory, so one argument replaces the
    // two of the other form.
    EXPECT_TRUE(rd0.Copy(ParsedPath("HD0:/A/one.txt"), false, false));
    EXPECT_TRUE(rd0.Move(ParsedPath("HD0:/A/three.txt"), false, false));
    EXPECT_NE(m_rd0->Find("one.txt"), nullptr);
    EXPECT_NE(m_rd0->Find("three.txt"), nullptr);
    // Only a move deletes its source, so three.txt must be gone from A once it is on RD0.
    EXPECT_FALSE(a.Exists("three.txt"));
}

}
}

/*
 * Drives Volume, Directory and File, the objects callers hold, through their edge cases: no
 * handle, a handle already held, no storage system, a refused name and a handle of the wrong
 * class. Such an object forwards its work to the handle it holds, so without one it can only
 * report and give a neutral answer. Most checks compare the exact list of reports, which runs from
 * the innermost cause to the object that was called. A change in the number or order of reports
 * therefore breaks these tests even when the results stay the same.
 */
#include "framework/storage/StorageFronts.h"

#include "framework/core/ResourceHandle.h"

#include "framework/storage/AccessStyle.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"
#include "framework/storage/VolumeHandle.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Ravo::Omk {
namespace {

class StorageFrontsTest : public MemoryStorageTest {
protected:
    // One folder with one file is the whole tree; the test of refused names counts these entries
    // to show that nothing was added or removed.
    StorageFrontsTest() { m_hd0->AddFolder("Data").AddFile("a.txt", Bytes(4)); }
};

TEST_F(StorageFrontsTest, EveryServiceOfAnUnopenedObjectReportsAndAnswersNothing)
{
    Volume volume;
    Directory directory;
    Directory other;
    Directory out;
    Volume outVolume;
    File file;
    Path path = ParsedPath("HD0:/Data/a.txt");
    String const name("a.txt");
    BasicList<Descriptor*> entries;
    // A real buffer, so that a failing read or write is due to the missing handle and not to a
    // null pointer.
    char buffer[4] = {};
    struct Row {
        char const* name;
        // Returns true when the call gave its neutral answer: false, null or zero. The lambdas
        // capture the objects above by reference, so these must outlive the table.
        std::function<bool()> answersNothing;
        // Number of kNoHandle reports the one call leaves. IsOpen is a plain question and leaves
        // none. Reading or writing at the position leaves two, which matches one for asking the
        // position and one for the transfer at that offset.
        std::size_t reports;
    };
    // Rows that fill an output object also check that it still has no handle. They share out, so a
    // call that wrongly filled it would make the later rows that use it fail too.
    Row const rows[] = {
        {"Volume::LockMedia", [&] { return !volume.LockMedia(); }, 1},
        {"Volume::UnlockMedia", [&] { return !volume.UnlockMedia(); }, 1},
        {"Volume::Insert", [&] { return !volume.Insert(); }, 1},
        {"Volume::Remove", [&] { return !volume.Remove(); }, 1},
        {"Volume::Readable", [&] { return !volume.Readable(); }, 1},
        {"Volume::Writeable", [&] { return !volume.Writeable(); }, 1},
        {"Volume::Lockable", [&] { return !volume.Lockable(); }, 1},
        {"Volume::Removable", [&] { return !volume.Removable(); }, 1},
        {"Volume::Verify", [&] { return !volume.Verify(); }, 1},
        {"Volume::FullName", [&] { return !volume.FullName(true, false); }, 1},
        {"Volume::Separator", [&] { return !volume.Separator(false); }, 1},
        {"Volume::ArchiveFile", [&] { return !volume.ArchiveFile(); }, 1},
        {"Volume::Size", [&] { return volume.Size() == 0; }, 1},
        {"Volume::Free", [&] { return volume.Free() == 0; }, 1},
        {"Volume::ClusterSize", [&] { return volume.ClusterSize() == 0; }, 1},
        {"Volume::ReadAhead", [&] { return volume.ReadAhead() == 0; }, 1},
        {"Volume::SetLabel", [&] { return !volume.SetLabel(name); }, 1},
        {"Volume::Label", [&] { return !volume.Label(); }, 1},
        {"Volume::Serial", [&] { return volume.Serial() == 0; }, 1},
        {"Volume::IsOpen", [&] { return !volume.IsOpen(); }, 0},
        {"Directory::Delete", [&] { return !directory.Delete(name); }, 1},
        {"Directory::Move by path", [&] { return !directory.Move(path, true, true); }, 1},
        {"Directory::Move by name", [&] { return !directory.Move(name, other, true, true); }, 1},
        {"Directory::Copy by path", [&] { return !directory.Copy(path, true, true); }, 1},
        {"Directory::Copy by name", [&] { return !directory.Copy(name, other, true, true); }, 1},
        {"Directory::IsEmpty", [&] { return !directory.IsEmpty(); }, 1},
        {"Directory::HasDirectory", [&] { return !directory.HasDirectory(name); }, 1},
        {"Directory::HasFile", [&] { return !directory.HasFile(name); }, 1},
        {"Directory::Exists", [&] { return !directory.Exists(name); }, 1},
        {"Directory::Enumerate", [&] { return directory.Enumerate("*", entries) == 0 && entries.empty(); }, 1},
        {"Directory::Root", [&] { return !directory.Root(out) && !out.HasHandle(); }, 1},
        {"Directory::Volume", [&] { return !directory.Volume(outVolume) && !outVolume.HasHandle(); }, 1},
        {"Directory::Readable", [&] { return !directory.Readable(); }, 1},
        {"Directory::Writeable", [&] { return !directory.Writeable(); }, 1},
        {"Directory::Deletable", [&] { return !directory.Deletable(); }, 1},
        {"Directory::Archived", [&] { return !directory.Archived(); }, 1},
        {"Directory::Hidden", [&] { return !directory.Hidden(); }, 1},
        {"Directory::Name", [&] { return !directory.Name(name); }, 1},
        {"Directory::FullName", [&] { return !directory.FullName(true, false); }, 1},
        {"Directory::Separator", [&] { return !directory.Separator(false); }, 1},
        {"Directory::HasParent", [&] { return !directory.HasParent(); }, 1},
        {"Directory::Parent", [&] { return !directory.Parent(out) && !out.HasHandle(); }, 1},
        {"Directory::IsOpen", [&] { return !directory.IsOpen(); }, 0},
        {"File::Read at the position", [&] { return !file.Read(4, buffer); }, 2},
        {"File::Read at an offset", [&] { return !file.Read(0, 4, buffer); }, 1},
        {"File::Write at the position", [&] { return !file.Write(4, buffer); }, 2},
        {"File::Write at an offset", [&] { return !file.Write(0, 4, buffer); }, 1},
        {"File::SetSize", [&] { return !file.SetSize(4); }, 1},
        {"File::Size", [&] { return file.Size() == 0; }, 1},
        {"File::Position", [&] { return file.Position() == 0; }, 1},
        {"File::Readable", [&] { return !file.Readable(); }, 1},
        {"File::Writeable", [&] { return !file.Writeable(); }, 1},
        {"File::Deletable", [&] { return !file.Deletable(); }, 1},
        {"File::Archived", [&] { return !file.Archived(); }, 1},
        {"File::Hidden", [&] { return !file.Hidden(); }, 1},
        {"File::Name", [&] { return !file.Name(name); }, 1},
        {"File::FullName", [&] { return !file.FullName(false, false); }, 1},
        {"File::Directory", [&] { return !file.Directory(out) && !out.HasHandle(); }, 1},
        {"File::IsOpen", [&] { return !file.IsOpen(); }, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied ahead of the call, so that the count belongs to this row alone and not to the
        // row before it.
        m_services.ClearReports();
        EXPECT_TRUE(row.answersNothing());
        // The round brackets build a list of row.reports equal entries; with zero it is empty,
        // which means that no report at all is expected.
        EXPECT_TRUE(m_services.ReportsAre(std::vector<RecordedReport>(row.reports, {ResourceSystemError::kNoHandle})));
    }
    m_services.ClearReports();
}

TEST_F(StorageFrontsTest, ChangeNotificationsAreNotSupported)
{
    Volume volume;
    // The volume is open while the directory and the file are not, yet all three give the same
    // answer. Changed does not look at the handle, so no kNoHandle appears among the reports.
    ASSERT_TRUE(volume.Open(ParsedPath("HD0:"), false));
    Directory directory;
    File file;
    EXPECT_FALSE(volume.Changed());
    EXPECT_FALSE(directory.Changed());
    EXPECT_FALSE(file.Changed());
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNotSupported, "Volume::Changed"},
                                        {ResourceSystemError::kNotSupported, "Directory::Changed"},
                                        {ResourceSystemError::kNotSupported, "File::Changed"}}));
}

TEST_F(StorageFrontsTest, AnOpenObjectRefusesASecondOpenAndKeepsItsHandle)
{
    Path data = ParsedPath("HD0:/Data/a.txt");
    Volume volume;
    Directory directory;
    File file;
    ASSERT_TRUE(volume.Open(ParsedPath("HD0:"), false));
    // Opened from the directory of the parsed path, and the file below from the same path, so
    // other objects hold references too. The counts are therefore remembered as found and not
    // compared with fixed numbers.
    ASSERT_TRUE(directory.Open(*data.m_directory));
    ASSERT_TRUE(file.Open(data, AccessStyle(), false));
    ResourceHandle* const handles[] = {volume.Handle(), directory.Handle(), file.Handle()};
    std::uint32_t const counts[] = {volume.Handle()->ReferenceCount(), directory.Handle()->ReferenceCount(),
                                    file.Handle()->ReferenceCount()};

    // RD0 is another volume than the one held, so a replaced handle would show in the pointer
    // comparison below.
    EXPECT_FALSE(volume.Open(ParsedPath("RD0:"), false));
    EXPECT_FALSE(directory.Open(ParsedPath("RD0:"), false));
    EXPECT_FALSE(directory.Create(String("New"), directory, true));
    EXPECT_FALSE(file.Open(data, AccessStyle(), false));
    // The file is its own source here. The check for an open handle comes first, so the object
    // neither drops nor doubles its handle.
    EXPECT_FALSE(file.Attach(file));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kAlreadyOpen, "Volume"},
                                        {ResourceSystemError::kAlreadyOpen, "Directory"},
                                        {ResourceSystemError::kAlreadyOpen, "Directory"},
                                        {ResourceSystemError::kAlreadyOpen, "File"},
                                        {ResourceSystemError::kAlreadyOpen, "File"}}));
    EXPECT_EQ(volume.Handle(), handles[0]);
    EXPECT_EQ(directory.Handle(), handles[1]);
    EXPECT_EQ(file.Handle(), handles[2]);
    // Equal counts show that a refused attempt keeps no reference; one left over would hold the
    // handle after its last user is gone.
    EXPECT_EQ(volume.Handle()->ReferenceCount(), counts[0]);
    EXPECT_EQ(directory.Handle()->ReferenceCount(), counts[1]);
    EXPECT_EQ(file.Handle()->ReferenceCount(), counts[2]);
}

TEST_F(StorageFrontsTest, NamesThatWouldLeaveTheFolderAreRefusedEverywhere)
{
    Path path = ParsedPath("HD0:/Data/a.txt");
    // Refers to the directory inside path, so path has to live as long as data is used.
    Directory& data = *path.m_directory;
    MemoryNode& node = *m_hd0->Find("Data");
    // The list covers names that climb (..), names with a separator or colon, and names ending in
    // a dot or space or holding a control character. The test passes each of them to every call
    // that takes an entry name below.
    char const* const names[] = {"", ".", "..", "...", "a/b", "..\\x", "a\\b", "a:b", "x.", "x ", "tab\there"};
    for (char const* text : names) {
        SCOPED_TRACE(text);
        String const name(text);
        RecordedReport const refused{StorageEngineError::kInvalidName, text};
        File file;
        Directory directory;
        // Built from the name and the directory, not parsed: Parse would split a/b at the slash,
        // and the name would never reach the engine as a whole.
        Path inData(&name, &data);

        // Each of these four calls leaves six reports, the refused name followed by five from the
        // layers above. The refusals are therefore found at 0, 6, 12 and 18.
        EXPECT_FALSE(file.Open(name, data, AccessStyle(), true));
        EXPECT_FALSE(file.Create(inData, AccessStyle(false, true, false, false), true));
        EXPECT_FALSE(directory.Create(name, data, true));
        EXPECT_FALSE(directory.Open(inData, true));
        // Each open stops at the engine's first check: the name, then the usual chain.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(m_services.Reports().at(i * 6), refused);
        m_services.ClearReports();

        // These calls work on an open directory and make no new handle, so the refused name is
        // their only report. Four calls give exactly four reports.
        EXPECT_FALSE(data.Delete(name));
        EXPECT_FALSE(data.Copy(name, data, true, true));
        EXPECT_FALSE(data.Move(name, data, true, true));
        EXPECT_FALSE(data.Name(name));
        EXPECT_TRUE(m_services.TakeReports({refused, refused, refused, refused}));

        // Data still holds just a.txt, and the root still holds just Data. The second count
        // matters for names such as .. and ..\x, which would act on the parent folder.
        EXPECT_EQ(node.entries.size(), 1u);
        EXPECT_EQ(m_hd0->entries.size(), 1u);
    }
}

TEST_F(StorageFrontsTest, AnOpenFailureReportsTheCauseThenTheFrontsCodeWithTheTextAskedFor)
{
    Path path = ParsedPath("HD0:/Data/missing.txt");
    File file;
    EXPECT_FALSE(file.Open(path, AccessStyle(), false));
    EXPECT_FALSE(file.IsOpen());
    // The engine names the file by its native text, C:\Data\missing.txt, while the last report
    // repeats the path in the form the caller used. In between, each layer adds one entry as the
    // failure passes through it.
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNoSuchFile, "C:\\Data\\missing.txt"},
                                        {ResourceEngineError::kNewHandleFailed, "Memory Storage Engine"},
                                        {ResourceSystemError::kEngineOpenFailed, "Memory Storage Engine"},
                                        {ResourceSystemError::kOpenFailed, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kFileOpenFailed, "HD0:/Data/missing.txt"}}));

    // A path without a directory has nothing to open in: the one report says so.
    Path alone;
    // Only the name is set; m_directory stays null. The file object can be used again because the
    // failed open above left it without a handle.
    alone.m_name = "a.txt";
    EXPECT_FALSE(file.Open(alone, AccessStyle(), true));
    EXPECT_TRUE(m_services.TakeReports({{StorageSystemError::kNoParent}}));

    // A directory create by a path without a directory reaches the storage system.
    Directory directory;
    EXPECT_FALSE(directory.Create(alone, false));
    // Three reports here against one for the file: the cause, the general failure and the
    // directory's own code. The text is just a.txt, as there is no directory to print in front of
    // it.
    EXPECT_TRUE(m_services.TakeReports({{StorageSystemError::kNoParent},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kDirectoryOpenFailed, "a.txt"}}));
}

TEST_F(StorageFrontsTest, WithoutAStorageSystemOpensReportOnce)
{
    // Parsed while the system is still set, since opening the folders needs it.
    Path path = ParsedPath("HD0:/Data/a.txt");
    m_services.SetStorageSystem(nullptr);
    Volume volume;
    Directory directory;
    File file;
    File other;
    EXPECT_FALSE(volume.Open(path, false));
    EXPECT_FALSE(directory.Open(path, false));
    EXPECT_FALSE(file.Open(path, AccessStyle(), false));
    // The source file is not open either, but the missing system is noticed first: the report is
    // kNoSystem and not kNoHandle.
    EXPECT_FALSE(file.Attach(other));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoSystem},
                                        {ResourceSystemError::kNoSystem},
                                        {ResourceSystemError::kNoSystem},
                                        {ResourceSystemError::kNoSystem}}));
    // Put back before path goes out of scope and the fixture is torn down, so the open directory
    // handle is given up with its own system in place.
    m_services.SetStorageSystem(m_system);
}

// Each front object keeps a typed view of a handle of its own class, a derived class
// included, and of no other handle.
TEST_F(StorageFrontsTest, TypedViewsAreOfTheFrontsOwnHandleClassOnly)
{
    // Supplies a handle made by the memory engine, the case of a class derived from
    // DirectoryHandle; the handles below are of the base classes themselves.
    Directory opened;
    ASSERT_TRUE(opened.Open(ParsedPath("HD0:/Data"), false));
    ResourceHandle plain(nullptr);
    VolumeHandle volumeHandle(nullptr);
    DirectoryHandle directoryHandle(nullptr);
    FileHandle fileHandle(nullptr);
    // Every handle is tried on all three objects. A volume, for instance, must see volumeHandle as
    // its own and the other four as foreign.
    std::vector<ResourceHandle*> const handles {&plain, &volumeHandle, &directoryHandle, &fileHandle,
                                                opened.Handle()};
    for (ResourceHandle* handle : handles) {
        Volume volume;
        Directory directory;
        File file;
        // Attach accepts a handle of any class. A foreign one is not refused; it only leaves
        // TypedHandle null, so code that uses the typed view has to check it first.
        volume.Attach(handle);
        directory.Attach(handle);
        file.Attach(handle);
        EXPECT_EQ(volume.TypedHandle() != nullptr, handle == &volumeHandle);
        EXPECT_EQ(directory.TypedHandle() != nullptr, handle == &directoryHandle || handle == opened.Handle());
        EXPECT_EQ(file.TypedHandle() != nullptr, handle == &fileHandle);
        // Detached by hand, so that the three objects hold nothing when they are destroyed at the
        // end of the round. Four of the handles are locals of this test, and the fifth still
        // belongs to opened.
        volume.Attach(nullptr);
        directory.Attach(nullptr);
        file.Attach(nullptr);
    }
}

}
}

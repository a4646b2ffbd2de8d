/*
 * Runs the Monolith engine through the storage system's own classes and compares the outcome with
 * archives built by independent test code. Each test starts with Intro.zob in HD0:/Data; an open
 * goes from path to storage system to engine, and a failure leaves reports that the test takes
 * back in order with TakeReports. Taking also empties the record, so TakeReports({}) asserts that
 * nothing was reported since the last take. The in-memory nodes hold an archive's bytes and the
 * drive counts writes, which shows whether an open touched the file.
 */
#include "MonolithStorageTest.h"
#include "ZobrImage.h"

#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/MonolithChunk.h"
#include "framework/storage/MonolithVolumeHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/Volume.h"

#include <gtest/gtest.h>

#include <functional>

namespace Ravo::Omk {
namespace {

using MonolithImage::FileEntry;
using MonolithImage::FolderEntry;

class MonolithStorageEngineTest : public MonolithStorageTest {
protected:
    MonolithStorageEngineTest()
    {
        // Later tests depend on these names and bytes: sub/a.txt must read hello, and the root
        // must hold the file top.
        auto const sub = FolderEntry("sub", {FileEntry("a.txt", "hello")});
        PutArchive("Intro.zob", FolderEntry("", {sub, FileEntry("top", "T")}));
    }

    // The volume of the archive named in HD0:/Data.
    std::unique_ptr<Volume> OpenArchive(char const* name, bool mayCreate = false)
    {
        // Null means that the path did not parse or the volume did not open. No test failure is
        // added here, because the refusal tests expect null.
        auto volume = std::make_unique<Volume>();
        Path path;
        if (!path.Parse((std::string("HD0:/Data/") + name).c_str()) || !volume->Open(path, mayCreate))
            return nullptr;
        return volume;
    }
};

TEST_F(MonolithStorageEngineTest, IsRegisteredUnderItsIdAndName)
{
    EXPECT_EQ(m_monolith->Id(), 0x30003u);
    EXPECT_STREQ(m_monolith->Name().CStr(), "Monolith Storage Engine");
    EXPECT_STREQ(m_monolith->Extension().CStr(), ".zob");
    EXPECT_EQ(m_system->StorageEngines().back(), m_monolith);
}

TEST_F(MonolithStorageEngineTest, CreatesANewArchiveOfTheTemplate)
{
    std::unique_ptr<Volume> volume = OpenArchive("New", true);
    ASSERT_TRUE(volume);
    // The new file is compared whole with file header, root chunk header and the 86 template
    // bytes, so extra bytes at the end fail just as a changed byte does.
    std::vector<std::uint8_t> expected = ZobrImage::RawFileHeader(124, 1, 0x83E03338);
    std::vector<std::uint8_t> const root = ZobrImage::RawHeader(1, 1, 106, 0, 0x6572BDD3);
    expected.insert(expected.end(), root.begin(), root.end());
    expected.insert(expected.end(), MonolithStorageEngine::MonolithChunk::kNewArchiveTemplate,
                    MonolithStorageEngine::MonolithChunk::kNewArchiveTemplate + 86);
    ASSERT_TRUE(m_data->Find("New.zob"));
    EXPECT_EQ(m_data->Find("New.zob")->data, expected);
    EXPECT_TRUE(volume->Verify());
    EXPECT_STREQ(volume->FullName(false, false)->CStr(), "New.zob");
    EXPECT_TRUE(volume->Writeable());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MonolithStorageEngineTest, ResolvesPathsThroughAnArchiveWithOrWithoutItsExtension)
{
    auto first = OpenFile("HD0:/Data/Intro/sub/a.txt");
    auto second = OpenFile("HD0:/Data/Intro.zob/sub/a.txt");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ReadAll(*first), "hello");
    // With the second flag set the drive's part becomes the system path C:\Data, while the part
    // inside the archive keeps its forward slashes after the colon.
    EXPECT_STREQ(first->FullName(true, false)->CStr(), "HD0:/Data/Intro.zob:/sub/a.txt");
    EXPECT_STREQ(first->FullName(true, true)->CStr(), "C:\\Data\\Intro.zob:/sub/a.txt");

    // One volume, found again by either name.
    ASSERT_EQ(m_system->OpenVolumes().size(), 2u);
    // The two volumes are the drive and the archive on it; had the second spelling opened a volume
    // of its own, there would be three.
    VolumeHandle* archive = m_system->OpenVolumes().back();
    EXPECT_STREQ(archive->FullName(false, false).CStr(), "Intro.zob");
    EXPECT_TRUE(archive->IsNamed("Intro"));
    EXPECT_TRUE(archive->IsNamed("Intro.zob"));
    EXPECT_FALSE(archive->IsNamed("intro"));
    EXPECT_FALSE(archive->IsNamed("Intro.ZOB"));
    EXPECT_STREQ(archive->Separator(true).CStr(), ":");
    EXPECT_TRUE(m_services.TakeReports({}));

    // Once the files go, the archive volume goes with them.
    first.reset();
    second.reset();
    EXPECT_EQ(m_system->OpenVolumes().size(), 0u);
}

TEST_F(MonolithStorageEngineTest, TakesTheExtensionInAnyCase)
{
    // Only the recognition of .ZOB as an archive ignores case. The path still spells the name as
    // the node does, since names compare exactly: an archive Intro.zob does not answer to
    // Intro.ZOB.
    PutArchive("Upper.ZOB", FolderEntry("", {FileEntry("x", "X")}));
    auto file = OpenFile("HD0:/Data/Upper.ZOB/x");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(*file), "X");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MonolithStorageEngineTest, OpensTheArchiveHeldInAFile)
{
    // The container opens the file again, which the first open must share.
    auto archive = OpenFile("HD0:/Data/Intro.zob", AccessStyle(true, false, true, true));
    ASSERT_TRUE(archive);
    Volume volume;
    ASSERT_TRUE(volume.Open(*archive));
    EXPECT_STREQ(volume.FullName(true, false)->CStr(), "HD0:/Data/Intro.zob");
    Directory root;
    ASSERT_TRUE(root.Open(volume));
    EXPECT_TRUE(root.HasDirectory("sub"));
    EXPECT_TRUE(root.HasFile("top"));
    EXPECT_TRUE(m_services.TakeReports({}));

    // A second open from the same file shares the volume.
    Volume again;
    ASSERT_TRUE(again.Open(*archive));
    EXPECT_EQ(again.Handle(), volume.Handle());
}

TEST_F(MonolithStorageEngineTest, OpeningAnUnchangedArchiveWritesNothing)
{
    // Bytes and write count are taken before the open and compared after the inner scope has
    // closed the volume, so writes made on closing count too. The count catches what the bytes
    // cannot show: the same content written back.
    std::vector<unsigned char> const before = m_data->Find("Intro.zob")->data;
    int const writes = m_memory->Writes();
    {
        std::unique_ptr<Volume> volume = OpenArchive("Intro");
        ASSERT_TRUE(volume);
        EXPECT_TRUE(volume->Writeable());
        EXPECT_TRUE(volume->Verify());
    }
    EXPECT_EQ(m_memory->Writes(), writes);
    EXPECT_EQ(m_data->Find("Intro.zob")->data, before);
}

TEST_F(MonolithStorageEngineTest, ReadsAnArchiveThatRefusesToOpenForWriting)
{
    // Another user's archive: listed writeable, but the write open is refused.
    MemoryNode& archive = *m_data->Find("Intro.zob");
    // Only opens after this line meet the refusal. The engine has to fall back to reading: the
    // volume opens and verifies, but neither it nor a file in it is writeable.
    archive.refusesWriteOpen = true;
    std::vector<unsigned char> const before = archive.data;
    std::unique_ptr<Volume> volume = OpenArchive("Intro");
    ASSERT_TRUE(volume);
    EXPECT_FALSE(volume->Writeable());
    EXPECT_TRUE(volume->Verify());
    m_services.ClearReports();
    auto file = OpenFile("HD0:/Data/Intro/sub/a.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(*file), "hello");
    EXPECT_FALSE(file->Writeable());
    EXPECT_EQ(archive.data, before);
}

TEST_F(MonolithStorageEngineTest, RefusesArchivesThatDoNotOpen)
{
    // Three stages of failure: no bytes at all, the letters ZOBR with only two bytes after them,
    // and a container whose single chunk is (2,2), so that the lookup of root chunk 1.1 fails.
    m_data->AddFile("Empty.zob");
    m_data->AddFile("Junk.zob", {'Z', 'O', 'B', 'R', 0, 0});
    m_data->AddFile("NoRoot.zob", ZobrImage::Build({ZobrImage::Data(2, 2, "x")}));
    struct Row {
        char const* name;
        std::vector<RecordedReport> reports;
    };
    std::string const path = "HD0:/Data/";
    // A row lists only the reports that differ between the cases, innermost first. Junk is
    // reported twice as not a container and Empty once, so the number of reports matters as well
    // as their codes.
    Row const rows[] = {
        {"Empty", {{ZobrStorageEngineError::kNotAContainer, "Empty.zob"},
                   {MonolithStorageEngineError::kNamedArchiveOpenFailed, "Empty"}}},
        {"Junk", {{ZobrStorageEngineError::kNotAContainer, "Junk.zob"},
                  {ZobrStorageEngineError::kNotAContainer, "Junk.zob"},
                  {MonolithStorageEngineError::kNamedArchiveOpenFailed, "Junk"}}},
        {"NoRoot", {{ZobrStorageEngineError::kChunkNotFound, "1.1"},
                    {MonolithStorageEngineError::kNoRootChunk},
                    {MonolithStorageEngineError::kArchiveOpenFailed, "NoRoot"}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(OpenArchive(row.name));
        // Copied because the row is const. The five reports added are common to the cases and
        // climb from the engine to the caller, ending with the volume open and its full path.
        std::vector<RecordedReport> reports = row.reports;
        reports.push_back({ResourceEngineError::kNewHandleFailed, "Monolith Storage Engine"});
        reports.push_back({ResourceSystemError::kEngineOpenFailed, "Monolith Storage Engine"});
        reports.push_back({ResourceSystemError::kOpenFailed, "Storage System"});
        reports.push_back({ResourceSystemError::kOpenFailed});
        reports.push_back({StorageSystemError::kVolumeOpenFailed, path + row.name});
        EXPECT_TRUE(m_services.TakeReports(reports));
    }
    // OpenArchive ran without mayCreate, so the empty file must not have been filled with a new
    // archive.
    EXPECT_TRUE(m_data->Find("Empty.zob")->data.empty());
}

TEST_F(MonolithStorageEngineTest, RefusesTheOperationsOfADrive)
{
    std::unique_ptr<Volume> volume = OpenArchive("Intro");
    ASSERT_TRUE(volume);
    VolumeHandle* handle = volume->TypedHandle();
    struct Row {
        char const* context;
        std::function<std::uint64_t()> call;
    };
    Row const rows[] = {
        {"MonolithVolumeHandle::Lock", [&] { return handle->Lock(); }},
        {"MonolithVolumeHandle::Unlock", [&] { return handle->Unlock(); }},
        {"MonolithVolumeHandle::Insert", [&] { return handle->Insert(); }},
        {"MonolithVolumeHandle::Remove", [&] { return handle->Remove(); }},
        {"MonolithVolumeHandle::Lockable", [&] { return handle->Lockable(); }},
        {"MonolithVolumeHandle::Removable", [&] { return handle->Removable(); }},
        {"MonolithVolumeHandle::Size", [&] { return handle->Size(); }},
        {"MonolithVolumeHandle::Free", [&] { return handle->Free(); }},
        {"MonolithVolumeHandle::ClusterSize", [&] { return handle->ClusterSize(); }},
        {"MonolithVolumeHandle::ReadAhead", [&] { return handle->ReadAhead(); }},
        {"MonolithVolumeHandle::Label", [&] { return handle->SetLabel("x"); }},
        {"MonolithVolumeHandle::Serial", [&] { return handle->Serial(); }},
        {"MonolithStorageEngine::MatchSearchCriterionThorough",
         [&] { return m_monolith->MatchSearchCriterionThorough(StorageSearchCriterion()); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.context);
        EXPECT_EQ(row.call(), 0u);
        EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNotSupported, row.context}}));
    }
    // Label stands outside the table because it still returns something, the archive's name, while
    // reporting that it is not supported. SetLabel("x") above used the same report context and
    // left that name unchanged.
    EXPECT_STREQ(handle->Label().CStr(), "Intro.zob");
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNotSupported, "MonolithVolumeHandle::Label"}}));
    EXPECT_TRUE(handle->Verify());
    EXPECT_STREQ(handle->FullName(false, false).CStr(), "Intro.zob");
}

TEST_F(MonolithStorageEngineTest, MatchesOnlyWhatItCanOpen)
{
    std::unique_ptr<Volume> volume = OpenArchive("Intro");
    ASSERT_TRUE(volume);
    Directory data;
    ASSERT_TRUE(data.Open(ParsedPath("HD0:/Data"), false));
    String const intro("Intro"), missing("Missing"), upper("INTRO");
    struct Row {
        char const* name;
        StorageSearchCriterion criterion;
        bool matches;
    };
    // The criterion stores the addresses of name and data, not copies. The names are therefore
    // String variables that outlive the rows; a literal passed here would become a temporary that
    // is gone before MatchSearchCriterion reads it.
    auto volumeNamed = [&](String const& name, bool mayCreate) {
        StorageSearchCriterion criterion;
        criterion.m_kind = StorageSearchCriterion::kVolume;
        criterion.m_name = &name;
        criterion.m_parentDirectory = &data;
        criterion.m_mayCreate = mayCreate;
        return criterion;
    };
    StorageSearchCriterion sourceOnly;
    sourceOnly.m_kind = StorageSearchCriterion::kVolume;
    sourceOnly.m_sourceVolume = volume->TypedHandle();
    StorageSearchCriterion driveName;
    driveName.m_kind = StorageSearchCriterion::kVolume;
    driveName.m_name = &intro;
    StorageSearchCriterion driveDirectory;
    driveDirectory.m_kind = StorageSearchCriterion::kDirectory;
    driveDirectory.m_name = &intro;
    driveDirectory.m_parent = data.TypedHandle();
    // A volume name needs a parent folder: driveName asks for the same Intro without one and is
    // refused. driveDirectory has a parent, but asks for a folder inside a drive's folder, which
    // is not this engine's to open. Missing matches only when it may be created.
    Row const rows[] = {
        {"archive in the folder", volumeNamed(intro, false), true},
        {"no such archive", volumeNamed(missing, false), false},
        {"the name's case differs", volumeNamed(upper, false), false},
        {"may create", volumeNamed(missing, true), true},
        {"a drive name", driveName, false},
        {"a folder of a drive", driveDirectory, false},
        {"only a source volume of this engine", sourceOnly, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_monolith->MatchSearchCriterion(row.criterion), row.matches);
    }
    // A criterion with only a source volume is accepted, but makes nothing.
    EXPECT_EQ(m_monolith->NewHandle(sourceOnly, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MonolithStorageEngineTest, RefusesFoldersAndFilesOfAnotherEngine)
{
    Volume drive;
    String const hd0("HD0"), name("x");
    ASSERT_TRUE(drive.Open(&hd0, nullptr, false));
    Directory data;
    ASSERT_TRUE(data.Open(ParsedPath("HD0:/Data"), false));
    // NewHandle is called directly, so the engine's own checks are met without
    // MatchSearchCriterion in front of them. With neither name nor parent, this criterion asks for
    // the root directory of its source volume, here a drive.
    StorageSearchCriterion root;
    root.m_kind = StorageSearchCriterion::kDirectory;
    root.m_sourceVolume = drive.TypedHandle();
    StorageSearchCriterion directory;
    directory.m_kind = StorageSearchCriterion::kDirectory;
    directory.m_name = &name;
    directory.m_parent = data.TypedHandle();
    StorageSearchCriterion file = directory;
    file.m_kind = StorageSearchCriterion::kFile;
    EXPECT_EQ(m_monolith->NewHandle(root, nullptr), nullptr);
    EXPECT_EQ(m_monolith->NewHandle(directory, nullptr), nullptr);
    EXPECT_EQ(m_monolith->NewHandle(file, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{MonolithStorageEngineError::kForeignVolume},
                                        {MonolithStorageEngineError::kForeignParent, "C:\\Data\\x"},
                                        {MonolithStorageEngineError::kForeignParent, "C:\\Data\\x"}}));
}

TEST_F(MonolithStorageEngineTest, DeletesOnlyHandlesThatNothingHolds)
{
    std::unique_ptr<Volume> volume = OpenArchive("Intro");
    ASSERT_TRUE(volume);
    VolumeHandle* handle = volume->TypedHandle();
    // The one reference is the volume's own. DeleteHandle returns true although it keeps the
    // handle, so true does not mean that the handle is gone; the lines after it use the handle
    // again.
    ASSERT_EQ(handle->ReferenceCount(), 1u);
    EXPECT_TRUE(m_monolith->DeleteHandle(handle, nullptr));
    EXPECT_EQ(volume->TypedHandle(), handle);
    EXPECT_TRUE(volume->Verify());
}

}
}

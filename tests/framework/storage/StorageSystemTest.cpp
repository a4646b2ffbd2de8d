/*
 * Tests how the storage system shares and releases handles when volumes, directories and files are
 * opened over in-memory drives. A front object counts as one reference on its handle, and a handle
 * keeps its parents alive, so destroying the last front object brings down the chain up to the
 * volume. The tests compare handle pointers to see sharing and count live handles to see release.
 * Expected failures are taken out of the recorded reports at once, because later checks for no
 * reports would find them otherwise. The shutdown test builds its own system, since it destroys it
 * under open objects.
 */
#include "framework/storage/StorageSystem.h"

#include "framework/core/ResourceHandle.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/Volume.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Ravo::Omk {
namespace {

class StorageSystemTest : public MemoryStorageTest {
protected:
    StorageSystemTest()
    {
        // A holds a subfolder and a five-byte file for the chain tests. F and G each hold an
        // archive of the same name, so that a name alone does not identify an archive.
        MemoryNode& a = m_hd0->AddFolder("A");
        a.AddFolder("B");
        a.AddFile("f.txt", Bytes(5));
        m_hd0->AddFolder("F").AddArchive("Intro").AddFile("in.txt");
        m_hd0->AddFolder("G").AddArchive("Intro");
    }

    // A directory opened on the text's last component.
    std::unique_ptr<Directory> OpenDirectory(char const* text)
    {
        auto directory = std::make_unique<Directory>();
        // EXPECT is needed here because the ASSERT macros return without a value and do not
        // compile in a function that returns one. After a failure the caller still gets a
        // directory, but an unopened one.
        EXPECT_TRUE(directory->Open(ParsedPath(text), false)) << text;
        return directory;
    }
};

TEST_F(StorageSystemTest, IsTheStorageFamilysSystem)
{
    EXPECT_EQ(m_system->Id(), 0x30000u);
    EXPECT_STREQ(m_system->Name().CStr(), "Storage System");
    // The size is asserted first because front() and back() need a list that is not empty.
    ASSERT_EQ(m_system->StorageEngines().size(), 2u);
    EXPECT_EQ(m_system->StorageEngines().front(), m_memory);
    EXPECT_EQ(m_system->StorageEngines().back(), m_other);
}

TEST_F(StorageSystemTest, TheSameDriveOpenedTwiceSharesOneHandleUntilBothGo)
{
    auto first = std::make_unique<Volume>();
    auto second = std::make_unique<Volume>();
    // The two opens take different routes: a parsed path with its colon here, a bare name without
    // colon and parent below. Both have to end at the same handle.
    ASSERT_TRUE(first->Open(ParsedPath("HD0:"), false));
    String const name("HD0");
    ASSERT_TRUE(second->Open(&name, nullptr, false));
    EXPECT_EQ(first->Handle(), second->Handle());
    // Two references, one for each volume, but one entry in the list of open volumes, because it
    // lists handles and not front objects.
    EXPECT_EQ(first->Handle()->ReferenceCount(), 2u);
    EXPECT_EQ(m_system->OpenVolumes().size(), 1u);

    second.reset();
    EXPECT_TRUE(first->IsOpen());
    // Dropping one of two references leaves the handle open and listed; only the step from one to
    // zero releases it.
    EXPECT_EQ(first->Handle()->ReferenceCount(), 1u);
    EXPECT_EQ(m_system->OpenVolumes().size(), 1u);

    first.reset();
    EXPECT_TRUE(m_system->OpenVolumes().empty());
    EXPECT_EQ(m_memory->LiveHandles(), 0);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(StorageSystemTest, TheLastFrontObjectOfADeepPathReleasesTheWholeChain)
{
    auto b = OpenDirectory("HD0:/A/B");
    // Only the directory holds the chain now: B, A, the root and the volume.
    EXPECT_EQ(m_memory->LiveHandles(), 4);
    // The counter of destroyed handles only grows, and the open may already have added to it, so
    // the test compares the difference with the four handles of the chain.
    int const destroyedBefore = m_memory->DestroyedHandles();
    b.reset();
    EXPECT_EQ(m_memory->LiveHandles(), 0);
    EXPECT_EQ(m_memory->DestroyedHandles(), destroyedBefore + 4);
    EXPECT_TRUE(m_system->OpenVolumes().empty());
    EXPECT_EQ(m_system->FirstOpenHandle(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(StorageSystemTest, AHandleHeldElsewhereStopsTheRelease)
{
    auto a = OpenDirectory("HD0:/A");
    auto b = OpenDirectory("HD0:/A/B");
    // B's parent is the very handle that a holds: opening the deeper path shared A instead of
    // opening it again.
    EXPECT_EQ(a->Handle(), b->TypedHandle()->Parent());
    b.reset();
    // A, the root and the volume remain. B's handle also has to leave its parent's list, which
    // would otherwise keep a dangling pointer.
    EXPECT_EQ(m_memory->LiveHandles(), 3);
    EXPECT_TRUE(a->TypedHandle()->ChildDirectories().empty());
    a.reset();
    EXPECT_EQ(m_memory->LiveHandles(), 0);
}

TEST_F(StorageSystemTest, AFileReleasesItsDirectoryChain)
{
    // An array lets a single reset destroy both files, so no other front object is left to hold
    // the chain.
    auto files = std::make_unique<File[]>(2);
    {
        // The inner scope destroys the path before the handles are counted, so that only the files
        // hold the chain.
        Path path = ParsedPath("HD0:/A/f.txt");
        ASSERT_TRUE(files[0].Open(path, AccessStyle(), false));
        ASSERT_TRUE(files[1].Open(path, AccessStyle(), false));
    }
    // Each open gets a handle of its own; both are listed under the name.
    EXPECT_NE(files[0].Handle(), files[1].Handle());
    // This pointer is borrowed from the file's handle and must not be used once the files are
    // reset.
    DirectoryHandle* a = files[0].TypedHandle()->Directory();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, files[1].TypedHandle()->Directory());
    ASSERT_NE(a->OpenFilesNamed("f.txt"), nullptr);
    EXPECT_EQ(a->OpenFilesNamed("f.txt")->size(), 2u);
    EXPECT_EQ(a->OpenFileCount(), 2u);
    // Five handles: two for the files, then A, the root and the volume once each, since both files
    // share the folder chain.
    EXPECT_EQ(m_memory->LiveHandles(), 5);

    files.reset();
    EXPECT_EQ(m_memory->LiveHandles(), 0);
    EXPECT_TRUE(m_system->OpenVolumes().empty());
}

TEST_F(StorageSystemTest, CreatingAnOpenDirectoryNeedsLeaveToOpenIt)
{
    // Keeping A open makes the Create below a question of sharing an open handle, not of what the
    // engine stores.
    auto a = OpenDirectory("HD0:/A");
    auto root = OpenDirectory("HD0:");
    Directory refused;
    EXPECT_FALSE(refused.Create(String("A"), *root, false));
    // The reports run from the cause outwards: the system's refusal, the general open failure, and
    // last the front object's report with the full path.
    EXPECT_TRUE(m_services.TakeReports({{StorageSystemError::kAlreadyOpen},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kDirectoryOpenFailed, "HD0:/A"}}));
    Directory shared;
    // With leave to open, Create succeeds on the existing folder and returns the handle that a
    // already holds.
    EXPECT_TRUE(shared.Create(String("A"), *root, true));
    EXPECT_EQ(shared.Handle(), a->Handle());
}

TEST_F(StorageSystemTest, SharingComparesDirectoryNamesExactly)
{
    auto a = OpenDirectory("HD0:/A");
    auto root = OpenDirectory("HD0:");
    // Not shared: the criterion goes to the engine, which finds no folder of that case.
    Directory other;
    EXPECT_FALSE(other.Open(String("a"), *root, false));
    // Each layer adds its own report on the way out. The engine names the platform path "C:\a",
    // the front object the storage path "HD0:/a".
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNoSuchDirectory, "C:\\a"},
                                        {ResourceEngineError::kNewHandleFailed, "Memory Storage Engine"},
                                        {ResourceSystemError::kEngineOpenFailed, "Memory Storage Engine"},
                                        {ResourceSystemError::kOpenFailed, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kDirectoryOpenFailed, "HD0:/a"}}));
}

TEST_F(StorageSystemTest, ArchivesAreSharedByNameAndFolderOrByTheirFile)
{
    auto f = OpenDirectory("HD0:/F");
    auto g = OpenDirectory("HD0:/G");
    String const intro("Intro");
    String const introZob("Intro.zob");
    Volume first;
    // The archive is opened by its name without extension, yet its full name below ends in ".zob".
    ASSERT_TRUE(first.Open(&intro, f.get(), false));
    ASSERT_NE(first.ArchiveFile(), nullptr);
    EXPECT_STREQ(first.FullName(true, false)->CStr(), "HD0:/F/Intro.zob");
    File archive;
    // A separate open of the archive's own file gives one row below a file, rather than a name, to
    // find the volume by.
    ASSERT_TRUE(archive.Open(introZob, *f, AccessStyle(), false));

    struct Row {
        char const* name;
        // std::function gives the lambdas, which all have different types, one field type. They
        // capture by reference, so the rows must not outlive the objects declared above.
        std::function<bool(Volume&)> open;
        bool shared;
    };
    Row const rows[] = {
        {"same name in the same folder", [&](Volume& v) { return v.Open(&intro, f.get(), false); }, true},
        {"name with its extension in the same folder", [&](Volume& v) { return v.Open(&introZob, f.get(), false); },
         true},
        {"the same file", [&](Volume& v) { return v.Open(archive); }, true},
        {"another volume", [&](Volume& v) { return v.Open(first); }, true},
        {"same name in another folder", [&](Volume& v) { return v.Open(&intro, g.get(), false); }, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The volume closes at the end of each pass, so every row is compared with first alone and
        // not with a handle left by an earlier row.
        Volume volume;
        ASSERT_TRUE(row.open(volume));
        EXPECT_EQ(volume.Handle() == first.Handle(), row.shared);
    }
    EXPECT_TRUE(m_services.ReportsAre({}));

    // A drive-style open of the name finds neither the archive nor an engine.
    Volume drive;
    // Without a parent the name is taken as a drive's, so the open archive of that name is not
    // shared and the search ends with no engine.
    EXPECT_FALSE(drive.Open(&intro, nullptr, false));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoEngine, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kVolumeOpenFailed, "Intro"}}));
}

TEST_F(StorageSystemTest, CriteriaWithoutWhatTheyNeedAreRefused)
{
    auto root = OpenDirectory("HD0:");
    String const name("A");
    struct Row {
        char const* name;
        std::uint32_t kind;
        bool withName;
        bool withParent;
        ErrorId code;
    };
    // The rows with a bad kind supply both name and parent, so the kind is the only reason left
    // for the refusal. The volume row has no parent either, but the report names the missing name.
    Row const rows[] = {
        {"kind 0", 0, true, true, StorageSystemError::kBadKind},
        {"kind 4", 4, true, true, StorageSystemError::kBadKind},
        {"volume without a name", StorageSearchCriterion::kVolume, false, false, StorageSystemError::kNoName},
        {"directory without a parent", StorageSearchCriterion::kDirectory, true, false, StorageSystemError::kNoParent},
        {"directory without a name", StorageSearchCriterion::kDirectory, false, true, StorageSystemError::kNoName},
        {"file without a parent", StorageSearchCriterion::kFile, true, false, StorageSystemError::kNoParent},
        {"file without a name", StorageSearchCriterion::kFile, false, true, StorageSystemError::kNoName},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        StorageSearchCriterion criterion;
        criterion.m_kind = row.kind;
        // Set for every row, so that missing leave to open is never why a criterion fails.
        criterion.m_mayOpenExisting = true;
        criterion.m_name = row.withName ? &name : nullptr;
        criterion.m_parent = row.withParent ? root->TypedHandle() : nullptr;
        EXPECT_EQ(m_system->Open(criterion, nullptr), nullptr);
        // A single report shows that the criterion is refused before any engine is asked; a failed
        // engine open would add further reports.
        EXPECT_TRUE(m_services.TakeReports({{row.code}}));
    }
}

TEST_F(StorageSystemTest, OnlyStorageEnginesJoinAndOnlyListedOnesLeave)
{
    // This engine is valid and created properly, but it is not a storage engine, which is what the
    // refusal has to turn on.
    ResourceEngine* plain = CreateResourceEngine(new ResourceEngine(0x30050, "Plain Engine"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(m_system->AddEngine(plain));
    EXPECT_FALSE(m_system->OnEngineRemoved(plain));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kEngineAddedRefused, "Plain Engine"},
                                        {ResourceSystemError::kEngineWithoutSystem, "Plain Engine"}}));
    EXPECT_EQ(m_system->StorageEngines().size(), 2u);
    // The refused engine never joined the system, so the test still has to destroy it.
    EXPECT_TRUE(DestroyResourceEngine(plain));
}

}
}

namespace Ravo::Omk {
namespace {

TEST(StorageSystemShutdownTest, DestroyingTheSystemUnderOpenObjectsLeavesThemHarmless)
{
    TestServices services;
    StorageSystem* system = CreateStorageSystem(nullptr);
    auto* engine = new MemoryStorageEngine;
    MemoryNode& a = engine->AddDrive("HD0", "C").AddFolder("A");
    a.AddFolder("B");
    a.AddFile("f.txt", {1, 2, 3});
    a.AddArchive("Intro").AddFile("in.txt");
    // The engine has to be created before it is added; the && keeps the order and skips the second
    // step if the first fails.
    ASSERT_TRUE(CreateStorageEngine(engine) && system->AddEngine(engine));
    services.SetStorageSystem(system);

    // Heap objects let the test choose when each destructor runs, here after the system is gone.
    auto path = std::make_unique<Path>();
    auto file = std::make_unique<File>();
    auto inArchive = std::make_unique<File>();
    auto b = std::make_unique<Directory>();
    ASSERT_TRUE(path->Parse("HD0:/A/f.txt"));
    ASSERT_TRUE(file->Open(*path, AccessStyle(), false));
    ASSERT_TRUE(b->Open(String("B"), *path->m_directory, false));
    // This path is destroyed at the end of the test, long after the system but before services,
    // which is declared first.
    Path archived;
    ASSERT_TRUE(archived.Parse("HD0:/A/Intro/in.txt"));
    ASSERT_TRUE(inArchive->Open(archived, AccessStyle(), false));

    EXPECT_TRUE(DestroyResourceSystem(system));
    // The services hold a plain pointer to the system, so it is cleared before the remaining front
    // objects are checked and destroyed.
    services.SetStorageSystem(nullptr);
    EXPECT_TRUE(services.ReportsAre({}));
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    // These resets belong to the test: each destructor has to cope with a handle that went down
    // with the system.
    file.reset();
    b.reset();
    inArchive.reset();
    path.reset();
}

}
}

/*
 * Exercises the checks an engine makes before it hands out a handle: whether two opens of one file
 * may stand side by side, whether a folder accepts a new file, and whether a name may be used for
 * an entry. These tests go through the File and Directory objects to the memory engine, or ask the
 * engine directly. The last test builds a storage system by hand around the plain engine, to show
 * which answers come without any storage behind them.
 */
#include "framework/storage/StorageEngine.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Volume.h"
#include "framework/storage/VolumeHandle.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

class StorageEngineTest : public MemoryStorageTest {
protected:
    StorageEngineTest()
    {
        m_hd0->AddFile("a.txt", Bytes(4));
        // The false makes this a drive that cannot be written to; its file is put in directly
        // through the tree, not through the engine.
        m_memory->AddDrive("CD0", "D", false).AddFile("on-cd.txt", Bytes(4));
    }
};

TEST_F(StorageEngineTest, TheShareRuleComparesBothOpensBothWays)
{
    // The four arguments are read, write, share reading and share writing. The default style acts
    // in these rows as a reader that shares reading but not writing.
    AccessStyle const readShared;
    AccessStyle const readSharedFully(true, false, true, true);
    AccessStyle const readAlone(true, false, false, false);
    AccessStyle const writeShared(false, true, true, false);
    AccessStyle const writeAlone(false, true, false, false);
    AccessStyle const writeReadShared(false, true, true, true);
    struct Row {
        char const* name;
        AccessStyle const& open;
        AccessStyle const& requested;
        bool allowed;
    };
    // Each open must share what the other one does, whichever came first. Take writeShared, then
    // readShared: the writer shares reading, so the reader would be welcome, but the reader does
    // not share writing while the writer writes, and the open is refused. With readSharedFully as
    // the second open both directions hold.
    Row const rows[] = {
        {"two readers sharing reading", readShared, readShared, true},
        {"a writer where writing is not shared", readShared, writeShared, false},
        {"a writer where writing is shared", readSharedFully, writeShared, true},
        {"a reader where reading is not shared", writeAlone, readShared, false},
        {"a reader that does not share writing", writeShared, readShared, false},
        {"a reader that shares writing", writeShared, readSharedFully, true},
        {"a reader beside one that keeps it alone", readAlone, readShared, false},
        {"a lone reader beside a reader", readShared, readAlone, false},
        {"a writer beside a writer that shares all", writeReadShared, writeReadShared, true},
    };
    Path path = ParsedPath("HD0:/a.txt");
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Both files live inside the loop, so they are closed at the end of each row; a file left
        // open would take part in the next row's comparison.
        File first;
        ASSERT_TRUE(first.Open(path, row.open, false));
        File second;
        EXPECT_EQ(second.Open(path, row.requested, false), row.allowed);
        if (row.allowed) {
            EXPECT_TRUE(m_services.TakeReports({}));
        } else {
            // The refusal comes before a handle is made, hence kPreOpenRefused in second place.
            // The layers above then add their own reports, ending with the text that was asked
            // for.
            EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kTransferFailed},
                                                {ResourceEngineError::kPreOpenRefused, "Memory Storage Engine"},
                                                {ResourceSystemError::kEngineOpenFailed, "Memory Storage Engine"},
                                                {ResourceSystemError::kOpenFailed, "Storage System"},
                                                {ResourceSystemError::kOpenFailed},
                                                {StorageSystemError::kFileOpenFailed, "HD0:/a.txt"}}));
        }
    }
}

TEST_F(StorageEngineTest, TheShareRuleTakesNamesExactly)
{
    File alone;
    // This writer shares nothing, so a second open of a.txt would be refused. The name A.txt
    // differs in case and is therefore not compared with it.
    ASSERT_TRUE(alone.Open(ParsedPath("HD0:/a.txt"), AccessStyle(false, true, false, false), false));
    File other;
    EXPECT_TRUE(other.Open(ParsedPath("HD0:/A.txt"), AccessStyle(), true));
}

TEST_F(StorageEngineTest, ADirectoryThatIsNotWriteableTakesNoNewFile)
{
    File created;
    EXPECT_FALSE(created.Create(ParsedPath("CD0:/new.txt"), AccessStyle(false, true, false, false), false));
    // Only the cause at the front is compared; the reports of the layers above follow it and are
    // dropped.
    EXPECT_EQ(m_services.Reports().front(), RecordedReport(StorageEngineError::kTransferFailed));
    m_services.ClearReports();
    // The file exists: opening it is the engine's business, not the share rule's.
    File existing;
    EXPECT_TRUE(existing.Open(ParsedPath("CD0:/on-cd.txt"), AccessStyle(), true));
    EXPECT_FALSE(existing.Writeable());
}

TEST_F(StorageEngineTest, NamesAreValidWithoutColonOrSlashAndEntriesMustStayInTheirFolder)
{
    struct Row {
        char const* name;
        bool valid;
        bool entry;
    };
    // The columns are the name, the answer of IsValidName and the answer of AcceptEntryName. The
    // first refuses just the colon and the slash. The second also refuses empty names, names
    // ending in a dot or a space, backslashes and control characters, so a\b is valid but no
    // entry. The byte e9 must pass: where char is signed it is negative, and a plain comparison
    // with the space character would take it for a control character.
    Row const rows[] = {
        {"", true, false},     {"a", true, true},      {"a b.txt", true, true}, {"a:b", false, false},
        {"a/b", false, false}, {"a\\b", true, false},  {".", true, false},      {"..", true, false},
        {"...", true, false},  {"x.", true, false},    {"x ", true, false},     {".hidden", true, true},
        {"tab\t", true, false}, {"\x7f", true, false}, {"caf\xe9", true, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // This call reports nothing, even for a:b; the single kInvalidName expected below comes
        // from AcceptEntryName.
        EXPECT_EQ(m_memory->IsValidName(row.name), row.valid);
        EXPECT_EQ(m_memory->AcceptEntryName(row.name), row.entry);
        if (row.entry)
            EXPECT_TRUE(m_services.TakeReports({}));
        else
            EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kInvalidName, row.name}}));
    }
}

TEST(StorageEnginePlainTest, ThePlainEngineMakesHandlesWithoutStorage)
{
    TestServices services;
    StorageSystem* system = CreateStorageSystem(nullptr);
    ASSERT_NE(system, nullptr);
    StorageEngine* engine = CreateStorageEngine(nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Id(), 0x30000u);
    EXPECT_STREQ(engine->Name().CStr(), "Storage Engine");
    // The engine joins the system before the system is made current, so the first open below
    // already finds it.
    ASSERT_TRUE(system->AddEngine(engine));
    services.SetStorageSystem(system);
    {
        // The objects of this block are gone before the system is destroyed, so their handles are
        // given back while it still exists.
        String const any("ANY");
        Directory root;
        // ANY was never added as a drive. A name without a directory is opened as a volume, and
        // the plain engine accepts it and makes a root handle for it.
        ASSERT_TRUE(root.Open(Path(&any, nullptr), false));
        Directory sub;
        ASSERT_TRUE(sub.Open(String("Sub"), root, false));
        EXPECT_STREQ(sub.FullName(true, false)->CStr(), "ANY:/Sub");
        // The plain root has no native separator.
        EXPECT_STREQ(sub.FullName(true, true)->CStr(), "ANY:Sub");
        EXPECT_FALSE(sub.Writeable());
        BasicList<Descriptor*> entries;
        EXPECT_EQ(sub.Enumerate("*", entries), 0);
        EXPECT_TRUE(entries.empty());

        // A plain directory is not writeable: no new file in it.
        File created;
        EXPECT_FALSE(created.Create(String("f"), sub, AccessStyle(), false));
        services.ClearReports();
        // An existing file is not looked for: the plain handle stands for it, unreadable.
        File file;
        ASSERT_TRUE(file.Open(String("f"), sub, AccessStyle(), false));
        EXPECT_EQ(file.Read(0, 1, nullptr), nullptr);
        EXPECT_TRUE(services.TakeReports({{StorageEngineError::kNotReadable}}));
        EXPECT_FALSE(sub.Delete("f"));
        EXPECT_TRUE(services.TakeReports({{StorageEngineError::kDeleteRefused}}));
    }
    // The system is taken out of the services first, so that they do not keep a pointer to a
    // destroyed object.
    services.SetStorageSystem(nullptr);
    EXPECT_TRUE(DestroyResourceSystem(system));
}

}
}

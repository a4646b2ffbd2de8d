/*
 * Drives directory handles inside one archive held in memory: listing, lookup, creating, deleting,
 * and moves or copies of an entry onto itself. The fixture's constructor stores the same small
 * archive before each test, and the tests reach its folders through OpenDirectory. Results are
 * checked through the handles, through the reports the services recorded and, where layout
 * matters, against the archive's raw bytes. A refused operation has to leave those bytes exactly
 * as they were.
 */
#include "MonolithStorageTest.h"

#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"

#include <gtest/gtest.h>

#include <string>

namespace Ravo::Omk {
namespace {

using MonolithImage::FileEntry;
using MonolithImage::FolderEntry;

class MonolithDirectoryHandleTest : public MonolithStorageTest {
protected:
    MonolithDirectoryHandleTest()
    {
        // The archive has a folder and a file that are both called same, which lets the tests tell
        // which of the two a name reaches. The entry kept has attributes 0x03, without the 0x04
        // bit, and so refuses deletion.
        PutArchive("Intro.zob",
                   FolderEntry("", {FileEntry("first", "11111"), FolderEntry("same", {FileEntry("in", "I")}),
                                    FileEntry("same", "S"), FileEntry("README.TXT", "read me"),
                                    FileEntry("kept", "K", 0x03), FolderEntry("sub", {FileEntry("deep", "D")}),
                                    FileEntry("last", "L")}));
    }

    // The directory that the path text names.
    std::unique_ptr<Directory> OpenDirectory(char const* text)
    {
        // A path splits into a directory and a last name, so the added x makes all of text the
        // directory part. Nothing called x has to exist.
        Path path = ParsedPath((std::string(text) + "/x").c_str());
        auto directory = std::make_unique<Directory>();
        EXPECT_TRUE(path.m_directory && directory->Open(*path.m_directory)) << text;
        return directory;
    }

    // The names and sizes that Enumerate lists, as "name:size" or "name/" for folders.
    static std::string Listing(Directory const& directory, char const* pattern)
    {
        // Enumerate hands over the descriptors as plain pointers, and the loop deletes them after
        // use.
        BasicList<Descriptor*> entries;
        directory.Enumerate(pattern, entries);
        std::string text;
        for (Descriptor* entry : entries) {
            text += (text.empty() ? "" : " ") + std::string(entry->m_name.CStr());
            text += entry->m_isDirectory ? "/" : ":" + std::to_string(entry->m_size);
            delete entry;
        }
        return text;
    }
};

TEST_F(MonolithDirectoryHandleTest, ListsAndFindsEntriesByExactName)
{
    auto root = OpenDirectory("HD0:/Data/Intro");
    // Entries come in the order the archive stores them, not sorted, with the folder same before
    // the file same.
    EXPECT_EQ(Listing(*root, "*"), "first:5 same/ same:1 README.TXT:7 kept:1 sub/ last:1");
    EXPECT_EQ(Listing(*root, "*.TXT"), "README.TXT:7");
    EXPECT_EQ(Listing(*root, "s*"), "same/ same:1 sub/");
    EXPECT_TRUE(root->HasFile("README.TXT"));
    // Names inside an archive compare with case, unlike names on a Windows drive.
    EXPECT_FALSE(root->HasFile("Readme.txt"));
    EXPECT_FALSE(root->HasDirectory("SUB"));
    EXPECT_FALSE(root->IsEmpty());
    // With the second argument false the name is in the storage system's own form, where the colon
    // after Intro.zob marks the step into the archive; with true it is the platform path with C:
    // and backslashes, and the part inside the archive still uses slashes.
    EXPECT_STREQ(root->FullName(true, false)->CStr(), "HD0:/Data/Intro.zob:");
    auto sub = OpenDirectory("HD0:/Data/Intro/sub");
    EXPECT_STREQ(sub->FullName(true, true)->CStr(), "C:\\Data\\Intro.zob:/sub");
    EXPECT_STREQ(sub->Separator(true)->CStr(), "/");
    EXPECT_TRUE(sub->Readable() && sub->Writeable() && sub->Deletable());
    EXPECT_FALSE(sub->Name("other"));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNotSupported, "MonolithDirectoryHandle::Name"}}));
}

TEST_F(MonolithDirectoryHandleTest, CreatesFoldersAndFilesInside)
{
    auto root = OpenDirectory("HD0:/Data/Intro");
    Directory made;
    ASSERT_TRUE(made.Create("made", *root, false));
    Directory inner;
    ASSERT_TRUE(inner.Create("inner", made, false));
    EXPECT_TRUE(inner.IsEmpty());
    File file;
    ASSERT_TRUE(file.Create("new.txt", inner, ReadWrite(), false));
    ASSERT_TRUE(WriteText(file, 0, "fresh"));
    // The new entries were added behind last, and an older sibling must still be found and read
    // correctly after the archive grew.
    auto last = OpenFile("HD0:/Data/Intro/last");
    ASSERT_TRUE(last);
    EXPECT_EQ(ReadAll(*last), "L");
    EXPECT_TRUE(m_services.TakeReports({}));
    EXPECT_EQ(ArchiveTree("Intro.zob"),
              "{first[11111] same{in[I]} same[S] README.TXT[read me] kept[K] sub{deep[D]} last[L] "
              "made{inner{new.txt[fresh]}}}");

    // The handle made is still open here, so a second create of that folder is refused as already
    // open, and that is the first report.
    Directory again;
    EXPECT_FALSE(again.Create("made", *root, false));
    EXPECT_EQ(m_services.Reports().front().code, StorageSystemError::kAlreadyOpen);
}

TEST_F(MonolithDirectoryHandleTest, DeletesEntriesAndKeepsTheRestInPlace)
{
    auto root = OpenDirectory("HD0:/Data/Intro");
    // A copy, not a reference, because the comparisons below need the bytes from before the
    // deletes.
    std::vector<unsigned char> const before = m_data->Find("Intro.zob")->data;
    struct Row {
        char const* name;
        std::vector<RecordedReport> reports;
    };
    {
        // These two open files hold their chunks in use. That blocks deleting first itself, and
        // also deleting sub, because deep lies inside it. The enclosing block closes both before
        // the deletes that must succeed.
        auto open = OpenFile("HD0:/Data/Intro/first");
        ASSERT_TRUE(open);
        auto deep = OpenFile("HD0:/Data/Intro/sub/deep");
        ASSERT_TRUE(deep);
        Row const rows[] = {
            {"first", {{ZobrStorageEngineError::kChunkInUse}, {ZobrStorageEngineError::kDeleteFailed}}},
            {"sub", {{ZobrStorageEngineError::kChunkInUse}, {ZobrStorageEngineError::kDeleteFailed}}},
            {"kept", {{StorageEngineError::kDeleteRefused, "kept"}}},
            {"missing", {{StorageEngineError::kNoSuchEntry, "missing"}}},
            {"First", {{StorageEngineError::kNoSuchEntry, "First"}}},
        };
        for (Row const& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_FALSE(root->Delete(row.name));
            EXPECT_TRUE(m_services.TakeReports(row.reports));
            // A refusal has to come before any byte changes, even for a folder whose contents
            // could be partly removed.
            EXPECT_EQ(m_data->Find("Intro.zob")->data, before);
        }
    }
    // Opened before the deletes on purpose: the chunks in front of last go away, so its data moves
    // while the handle stays open, and the read below must follow it.
    auto last = OpenFile("HD0:/Data/Intro/last");
    ASSERT_TRUE(root->Delete("first"));
    // The folder of the name goes before the file of the name.
    ASSERT_TRUE(root->Delete("same"));
    // Deleting a folder takes its contents along; deep is no longer open, so nothing blocks it
    // now.
    ASSERT_TRUE(root->Delete("sub"));
    EXPECT_EQ(ReadAll(*last), "L");
    EXPECT_TRUE(root->TypedHandle() && root->HasFile("same") && !root->HasDirectory("same"));
    EXPECT_TRUE(m_services.TakeReports({}));
    Volume volume;
    ASSERT_TRUE(root->Volume(volume));
    EXPECT_TRUE(volume.Verify());
    // Byte for byte the archive of what is left: every size has shrunk by the chunks that went.
    EXPECT_EQ(m_data->Find("Intro.zob")->data,
              MonolithImage::Archive(FolderEntry("", {FileEntry("same", "S"), FileEntry("README.TXT", "read me"),
                                                      FileEntry("kept", "K", 0x03), FileEntry("last", "L")})));
}

TEST_F(MonolithDirectoryHandleTest, AnEntryMovedOrCopiedOntoItselfStays)
{
    auto root = OpenDirectory("HD0:/Data/Intro");
    std::vector<unsigned char> const before = m_data->Find("Intro.zob")->data;
    struct Row {
        char const* entry;
        bool move;
    };
    Row const rows[] = {{"first", true}, {"sub", true}, {"first", false}, {"sub", false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.entry) + (row.move ? " moved" : " copied"));
        // Source and target are the same folder, so carrying this out could destroy the entry it
        // reads from. It must fail for files and folders alike.
        bool const done = row.move ? root->Move(row.entry, *root, true, true) : root->Copy(row.entry, *root, true, true);
        EXPECT_FALSE(done);
        std::vector<RecordedReport> expected = {{StorageEngineError::kTransferFailed, row.entry}};
        // A move adds a second report without a name after the one that names the entry; a copy
        // stops at the first.
        if (row.move)
            expected.push_back({StorageEngineError::kTransferFailed});
        EXPECT_TRUE(m_services.TakeReports(expected));
        EXPECT_EQ(m_data->Find("Intro.zob")->data, before);
    }
}

}
}

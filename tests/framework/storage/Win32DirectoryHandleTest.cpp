/*
 * Tests the directory handle of the Win32 engine against real folders behind the drives HD0 (C),
 * HD1 (E) and CD0 (D, which cannot be written). Each test prepares files with the standard
 * library, acts through Directory objects on storage paths, and then looks at the disk again, so
 * that a wrong result cannot hide behind the engine's own answers. Failures are checked by the
 * report that caused them, and taking that report clears the way for later checks for none. Much
 * of the file guards data: refused names, moves and copies must leave every existing file as it
 * was.
 */
#include "framework/storage/Win32DirectoryHandle.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "tests/support/Win32StorageTest.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace Ravo::Omk {
namespace {

namespace fs = std::filesystem;

class Win32DirectoryHandleTest : public Win32StorageTest {
protected:
    // The folder of the path text opened as a Directory; the test fails when it does not open.
    std::unique_ptr<Directory> Folder(char const* text)
    {
        auto folder = std::make_unique<Directory>();
        // A failed open does not stop the test here, because an ASSERT cannot leave a function
        // that returns a value; callers get an unopened directory.
        EXPECT_TRUE(folder->Open(ParsedPath(text), false)) << text;
        return folder;
    }

    // The names that Enumerate gives for the pattern, in order; the entries are freed.
    static std::vector<std::string> Names(Directory& folder, char const* pattern)
    {
        // The list holds plain pointers that the caller owns, so each descriptor is deleted once
        // its name is copied.
        BasicList<Descriptor*> entries;
        int const count = folder.Enumerate(pattern, entries);
        std::vector<std::string> names;
        for (Descriptor* entry : entries) {
            names.emplace_back(entry->m_name.CStr());
            delete entry;
        }
        // The returned count has to equal the number of entries added, which is the whole list
        // here because it started empty.
        EXPECT_EQ(count, static_cast<int>(names.size()));
        return names;
    }

    // The entries that Enumerate gives for the pattern; the caller owns them.
    static std::vector<std::unique_ptr<Descriptor>> Entries(Directory& folder, char const* pattern)
    {
        BasicList<Descriptor*> entries;
        folder.Enumerate(pattern, entries);
        // Owning pointers free the descriptors even when an ASSERT ends the calling test early.
        std::vector<std::unique_ptr<Descriptor>> owned;
        for (Descriptor* entry : entries)
            owned.emplace_back(entry);
        return owned;
    }
};

TEST_F(Win32DirectoryHandleTest, FoldersOpenAndCreateAsTheCriterionAllows)
{
    fs::create_directories(m_c / "Data");
    WriteTestFile(m_c / "a.txt", "a");
    // create chooses between Create and Open, and mayOther lets either one fall back to the other.
    // The cause counts only for rows that fail.
    struct Row {
        char const* name;
        char const* volume;
        char const* folder;
        bool create;
        bool mayOther;
        bool opened;
        RecordedReport cause;
    };
    Row const rows[] = {
        {"open existing", "HD0:", "Data", false, false, true, {0}},
        {"open missing", "HD0:", "Missing", false, false, false, {StorageEngineError::kNoSuchDirectory, "C:\\Missing"}},
        {"open or create", "HD0:", "Made", false, true, true, {0}},
        {"create new", "HD0:", "New", true, false, true, {0}},
        {"create existing", "HD0:", "Data", true, false, false, {StorageEngineError::kDirectoryExists, "C:\\Data"}},
        {"create or open existing", "HD0:", "Data", true, true, true, {0}},
        {"create over a file", "HD0:", "a.txt", true, false, false,
         {StorageEngineError::kCreateDirectoryFailed, "C:\\a.txt"}},
        {"create on a CD", "CD0:", "New", true, false, false, {StorageEngineError::kCreateDirectoryFailed, "D:\\New"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The root is opened anew for each row, since the rows differ in drive.
        auto const root = Folder(row.volume);
        Directory folder;
        bool const opened = row.create ? folder.Create(row.folder, *root, row.mayOther)
                                       : folder.Open(row.folder, *root, row.mayOther);
        EXPECT_EQ(opened, row.opened);
        // Success must leave no report at all; a failure has to show the row's cause.
        EXPECT_TRUE(opened ? NoReports() : TakeCause(row.cause));
    }
    // Created folders keep the caller's case.
    EXPECT_TRUE(fs::is_directory(m_c / "Made"));
    EXPECT_TRUE(fs::is_directory(m_c / "New"));
    // The refused Create on the CD must not have made the folder on disk either.
    EXPECT_FALSE(fs::exists(m_d / "New"));
}

TEST_F(Win32DirectoryHandleTest, FullNamesAreBuiltFromTheDriveLetterAndBackslashes)
{
    fs::create_directories(m_e / "Data" / "Sub");
    auto const root = Folder("HD1:");
    auto const sub = Folder("HD1:/Data/Sub");
    // A root is written with its colon and no slash after it, in both the storage and the platform
    // form.
    EXPECT_STREQ(root->FullName(true, false)->CStr(), "HD1:");
    EXPECT_STREQ(root->FullName(true, true)->CStr(), "E:");
    // Without the path part a root has no name of its own on the platform side.
    EXPECT_STREQ(root->FullName(false, true)->CStr(), "");
    EXPECT_STREQ(sub->FullName(true, false)->CStr(), "HD1:/Data/Sub");
    EXPECT_STREQ(sub->FullName(true, true)->CStr(), "E:\\Data\\Sub");
    EXPECT_STREQ(sub->Separator(true)->CStr(), "\\");
    EXPECT_STREQ(sub->Separator(false)->CStr(), "/");
    EXPECT_TRUE(sub->Readable() && sub->Writeable() && sub->Deletable());
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32DirectoryHandleTest, EntriesAreFoundWithoutRegardToCaseAndOnlyAsOneEntryOfTheFolder)
{
    // The names on disk are in lower case, while the lookups below use other cases.
    WriteTestFile(m_c / "data" / "config.ini", "[x]");
    auto const root = Folder("HD0:");
    struct Row {
        char const* name;
        bool isDirectory;
        bool isFile;
    };
    Row const rows[] = {
        {"data", true, false},
        {"DATA", true, false},
        {"missing", false, false},
        {".", false, false},
        {"..", false, false},
        // The empty name would name the folder itself, a name with a separator a deeper entry.
        {"", false, false},
        {"data\\config.ini", false, false},
        {"data/config.ini", false, false},
        {"*", false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Both questions are put for every name, so a folder also has to be denied as a file.
        EXPECT_EQ(root->HasDirectory(row.name), row.isDirectory);
        EXPECT_EQ(root->HasFile(row.name), row.isFile);
    }
    auto const data = Folder("HD0:/Data");
    EXPECT_TRUE(data->HasFile("Config.INI"));
    EXPECT_FALSE(data->HasDirectory("Config.INI"));
    // Asking for an unusable name is no error: the answer is false without a report, whereas
    // Delete and Name report an invalid name.
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32DirectoryHandleTest, PathsResolveWithoutRegardToCaseAndCreatedNamesKeepTheirs)
{
    WriteTestFile(m_c / "data" / "config.ini", "[settings]");
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/DATA/Config.INI"), AccessStyle(), false));
    // 64 bytes are asked for but the file has 10, so the status gives the length actually read.
    AccessStatus* status = file.Read(0, 64, nullptr);
    ASSERT_NE(status, nullptr);
    // The data has no terminating zero to rely on, so the string is built with the length, and
    // before the status is released.
    EXPECT_EQ(std::string(static_cast<char*>(status->m_data), status->m_length), "[settings]");
    status->Release();

    Directory made;
    ASSERT_TRUE(made.Create(ParsedPath("HD0:/DATA/SubFolder"), false));
    File created;
    ASSERT_TRUE(created.Create(ParsedPath("HD0:/Data/SubFolder/NewFile.TXT"), AccessStyle(false, true, false, false),
                               false));
    // The existing folder keeps its lower-case name although the paths spelled it "DATA" and
    // "Data"; only the new entries take the case they were created with.
    EXPECT_TRUE(fs::is_regular_file(m_c / "data" / "SubFolder" / "NewFile.TXT"));
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32DirectoryHandleTest, EnumerationMatchesThePatternInTheListingOrder)
{
    // The files are written out of order and in mixed case, so the expected lists show the
    // engine's sorting and not the order of creation.
    for (char const* name : {"b.txt", "A.txt", "c.INI", "d.ini", "e.dat", "ab.txt"})
        WriteTestFile(m_c / "Data" / name, "x");
    fs::create_directories(m_c / "Data" / "Sub");
    auto const data = Folder("HD0:/Data");
    struct Row {
        char const* pattern;
        std::vector<std::string> names;
    };
    // Names sort without regard to case: "A.txt" comes before "ab.txt" because a dot is below b,
    // and "Sub" comes after "e.dat". "*.*" also matches "Sub", which has no dot, as Win32 patterns
    // do.
    Row const rows[] = {
        {"*", {"A.txt", "ab.txt", "b.txt", "c.INI", "d.ini", "e.dat", "Sub"}},
        {"*.*", {"A.txt", "ab.txt", "b.txt", "c.INI", "d.ini", "e.dat", "Sub"}},
        {"*.ini", {"c.INI", "d.ini"}},
        {"?.TXT", {"A.txt", "b.txt"}},
        {"sub", {"Sub"}},
        {"nothing*", {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(Names(*data, row.pattern), row.names);
    }
    // A folder without entries gives none, not even "." and "..".
    EXPECT_EQ(Names(*Folder("HD0:/Data/Sub"), "*"), std::vector<std::string>());
    EXPECT_TRUE(NoReports());

    // Entries are appended to what the list holds.
    BasicList<Descriptor*> entries;
    // Each call returns only what it added, 2 and then 1, while the list grows to 3.
    EXPECT_EQ(data->Enumerate("*.ini", entries), 2);
    EXPECT_EQ(data->Enumerate("e.*", entries), 1);
    EXPECT_EQ(entries.size(), 3u);
    for (Descriptor* entry : entries)
        delete entry;

    // A pattern that reaches into another folder.
    EXPECT_EQ(Names(*data, "Sub\\*"), std::vector<std::string>());
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kInvalidName, "Sub\\*"}}));
}

TEST_F(Win32DirectoryHandleTest, DescriptorsCarryTheFlagsTimesAndSixtyFourBitSizes)
{
    WriteTestFile(m_c / "Data" / "plain.txt", "12345");
    WriteTestFile(m_c / "Data" / "locked.txt", "1");
    WriteTestFile(m_c / "Data" / ".hidden", "");
    fs::create_directories(m_c / "Data" / "Sub");
    // Removing the owner's write permission is how the test makes the file read-only for the
    // engine.
    fs::permissions(m_c / "Data" / "locked.txt", fs::perms::owner_write, fs::perm_options::remove);
    // 5 * 2^30 + 7 is 5368709127, more than 32 bits can hold. A size cut to 32 bits would come out
    // as 1073741831.
    std::uintmax_t const large = (std::uintmax_t(5) << 30) + 7;
    fs::resize_file(m_c / "Data" / "plain.txt", large);
    WriteTestFile(m_d / "disc.txt", "cd");

    auto const entries = Entries(*Folder("HD0:/Data"), "*");
    // Asserted, because the fixed indexes below depend on four entries in sorted order, with the
    // dot of ".hidden" ahead of the letters.
    ASSERT_EQ(entries.size(), 4u);
    Descriptor const& hidden = *entries[0];
    Descriptor const& locked = *entries[1];
    Descriptor const& plain = *entries[2];
    Descriptor const& sub = *entries[3];
    EXPECT_STREQ(hidden.m_name.CStr(), ".hidden");
    // The leading dot alone marks this file as hidden, and being hidden does not make it
    // read-only.
    EXPECT_TRUE(hidden.m_hidden);
    EXPECT_TRUE(hidden.m_writeable);
    EXPECT_STREQ(locked.m_name.CStr(), "locked.txt");
    EXPECT_FALSE(locked.m_writeable);
    // A read-only file also counts as not deletable, which the delete test below relies on.
    EXPECT_FALSE(locked.m_deletable);
    EXPECT_TRUE(locked.m_readable);
    EXPECT_TRUE(plain.m_writeable && plain.m_deletable && plain.m_archived && !plain.m_hidden);
    EXPECT_FALSE(plain.m_isDirectory);
    EXPECT_EQ(plain.m_size, large);
    EXPECT_TRUE(sub.m_isDirectory);
    EXPECT_FALSE(sub.m_archived);

    // File times count 100-nanosecond intervals from 1601.
    std::uint64_t const now = (std::uint64_t(std::time(nullptr)) + 11644473600u) * 10000000u;
    std::uint64_t const hour = std::uint64_t(3600) * 10000000u;
    // An hour on either side allows for coarse file times and still catches a wrong epoch or unit.
    EXPECT_LT(plain.m_lastWriteTime, now + hour);
    EXPECT_GT(plain.m_lastWriteTime, now - hour);
    EXPECT_GT(plain.m_creationTime, now - hour);
    EXPECT_GT(plain.m_lastAccessTime, now - hour);

    // Nothing on a CD can be written.
    auto const disc = Entries(*Folder("CD0:"), "*");
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_FALSE(disc[0]->m_writeable);
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32DirectoryHandleTest, AFolderIsEmptyWhenItHoldsNothingButDotAndDotDot)
{
    fs::create_directories(m_c / "Empty");
    // A hidden file is an entry like any other, so its folder does not count as empty.
    WriteTestFile(m_c / "Hidden" / ".only", "");
    EXPECT_TRUE(Folder("HD0:/Empty")->IsEmpty());
    EXPECT_FALSE(Folder("HD0:/Hidden")->IsEmpty());
    EXPECT_FALSE(Folder("HD0:")->IsEmpty());
    // Nothing was created on this drive, so its root is empty, while HD0's root holds the two
    // folders made above.
    EXPECT_TRUE(Folder("HD1:")->IsEmpty());
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32DirectoryHandleTest, RenamingAFolderRenamesItOnDisk)
{
    WriteTestFile(m_c / "Old" / "a.txt", "a");
    fs::create_directories(m_c / "Taken");
    auto const folder = Folder("HD0:/Old");
    // The open directory stays usable after the rename: its names and lookups follow the new name
    // without a second open.
    ASSERT_TRUE(folder->Name("Renamed"));
    EXPECT_STREQ(folder->FullName(true, true)->CStr(), "C:\\Renamed");
    EXPECT_STREQ(folder->FullName(true, false)->CStr(), "HD0:/Renamed");
    EXPECT_TRUE(fs::is_regular_file(m_c / "Renamed" / "a.txt"));
    EXPECT_TRUE(folder->HasFile("a.txt"));
    EXPECT_TRUE(NoReports());

    struct Row {
        char const* name;
        char const* folder;
        char const* newName;
        RecordedReport cause;
    };
    // The names that are not a single plain entry are refused by the engine before the disk is
    // touched. "Taken" is a valid name, so there the platform refuses and the cause is a failed
    // transfer.
    Row const rows[] = {
        {"a root", "HD0:", "Root", {StorageEngineError::kRootRename}},
        {"a stream name", "HD0:/Renamed", "a:b", {StorageEngineError::kInvalidName, "a:b"}},
        {"a deeper name", "HD0:/Renamed", "Taken\\Inner", {StorageEngineError::kInvalidName, "Taken\\Inner"}},
        {"the empty name", "HD0:/Renamed", "", {StorageEngineError::kInvalidName, ""}},
        {"an existing name", "HD0:/Renamed", "Taken", {StorageEngineError::kTransferFailed}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The temporary directory closes at the end of this statement, so no handle from one row
        // is open in the next.
        EXPECT_FALSE(Folder(row.folder)->Name(row.newName));
        EXPECT_TRUE(TakeCause(row.cause));
    }
    // After all the refused renames the folder and its file are still in place, and nothing has
    // slipped into "Taken".
    EXPECT_TRUE(fs::is_regular_file(m_c / "Renamed" / "a.txt"));
    EXPECT_TRUE(fs::is_empty(m_c / "Taken"));
}

TEST_F(Win32DirectoryHandleTest, DeleteRemovesAFileOrAFolderWithAllItHolds)
{
    WriteTestFile(m_c / "Data" / "a.txt", "a");
    WriteTestFile(m_c / "Data" / "Tree" / "b.txt", "b");
    WriteTestFile(m_c / "Data" / "Tree" / "Deeper" / "c.txt", "c");
    auto const data = Folder("HD0:/Data");
    // The file is found for deletion in another case than it has on disk.
    EXPECT_TRUE(data->Delete("A.TXT"));
    EXPECT_FALSE(fs::exists(m_c / "Data" / "a.txt"));
    // The same call takes a folder and goes down through its subfolders, where "Deeper" holds a
    // file of its own.
    EXPECT_TRUE(data->Delete("Tree"));
    EXPECT_FALSE(fs::exists(m_c / "Data" / "Tree"));
    EXPECT_TRUE(fs::is_directory(m_c / "Data"));
    EXPECT_TRUE(NoReports());

    // A name that exists in neither form goes the folder way and fails to open it.
    EXPECT_FALSE(data->Delete("missing"));
    EXPECT_TRUE(TakeCause({StorageEngineError::kNoSuchDirectory, "C:\\Data\\missing"}));
}

TEST_F(Win32DirectoryHandleTest, DeleteLeavesWhatCannotGoAndGoesOnWithTheRest)
{
    WriteTestFile(m_c / "Data" / "Tree" / "kept.txt", "k");
    WriteTestFile(m_c / "Data" / "Tree" / "open.txt", "o");
    WriteTestFile(m_c / "Data" / "Tree" / "zgone.txt", "z");
    // Two of the three files cannot go: this one is read-only and the next is held open.
    // "zgone.txt" sorts after both, so its removal shows that the delete went on past the
    // refusals.
    fs::permissions(m_c / "Data" / "Tree" / "kept.txt", fs::perms::owner_write, fs::perm_options::remove);
    File open;
    ASSERT_TRUE(open.Open(ParsedPath("HD0:/Data/Tree/open.txt"), AccessStyle(), false));
    auto const data = Folder("HD0:/Data");
    // The platform's refusals are not reported.
    EXPECT_FALSE(data->Delete("Tree"));
    EXPECT_TRUE(NoReports());
    EXPECT_TRUE(fs::exists(m_c / "Data" / "Tree" / "kept.txt"));
    EXPECT_TRUE(fs::exists(m_c / "Data" / "Tree" / "open.txt"));
    EXPECT_FALSE(fs::exists(m_c / "Data" / "Tree" / "zgone.txt"));
}

TEST_F(Win32DirectoryHandleTest, DeleteRefusesEveryNameThatIsNotOneEntryOfTheFolder)
{
    WriteTestFile(m_c / "Data" / "Sub" / "a.txt", "a");
    WriteTestFile(m_c / "Data" / "b.txt", "b");
    WriteTestFile(m_c / "top.txt", "t");
    auto const data = Folder("HD0:/Data");
    DirectoryHandle* handle = data->TypedHandle();
    ASSERT_NE(handle, nullptr);
    // Each name would reach something other than one entry: the folder itself, its parent, a
    // deeper or outer file, a whole pattern, or a stream of a file.
    char const* const names[] = {"", ".", "..", "Sub\\a.txt", "Sub/a.txt", "..\\top.txt", "*", "b.txt:stream"};
    for (char const* name : names) {
        SCOPED_TRACE(name);
        // Through the front object and on the handle itself, which the generic copy and move
        // and the folder delete call directly.
        EXPECT_FALSE(data->Delete(name));
        EXPECT_TRUE(TakeCause({StorageEngineError::kInvalidName, name}));
        EXPECT_FALSE(handle->Delete(name));
        EXPECT_TRUE(TakeCause({StorageEngineError::kInvalidName, name}));
    }
    EXPECT_TRUE(fs::exists(m_c / "Data" / "Sub" / "a.txt"));
    EXPECT_TRUE(fs::exists(m_c / "Data" / "b.txt"));
    // This file lies outside the folder; "..\top.txt" would have reached it.
    EXPECT_TRUE(fs::exists(m_c / "top.txt"));
}

TEST_F(Win32DirectoryHandleTest, FilesMoveAndCopyOnOneDriveAndToAnother)
{
    // content is what the target must hold afterwards, or null when no target may exist.
    // platformMoves is the number of MoveFileA calls the row may cause.
    struct Row {
        char const* name;
        bool move;
        char const* destination;
        bool exists;
        bool overwrite;
        bool done;
        RecordedReport cause;
        char const* content;
        bool sourceStays;
        std::size_t platformMoves;
    };
    // Within a drive a move is one platform call; to another drive it is a copy and a delete,
    // hence 0 moves. An existing target on the same drive is found before the platform is called,
    // so its cause is kFileExists; on another drive it shows only as a failed transfer.
    Row const rows[] = {
        {"move on the drive", true, "HD0:/Dst", false, false, true, {0}, "source", false, 1},
        {"move to another drive", true, "HD1:/Dst", false, false, true, {0}, "source", false, 0},
        {"move onto a file", true, "HD0:/Dst", true, false, false, {StorageEngineError::kFileExists}, "old", true, 0},
        // A move to another drive copies the file with the platform.
        {"move onto a file on another drive", true, "HD1:/Dst", true, false, false,
         {StorageEngineError::kTransferFailed}, "old", true, 0},
        {"move over a file", true, "HD0:/Dst", true, true, true, {0}, "source", false, 1},
        {"move over a file on another drive", true, "HD1:/Dst", true, true, true, {0}, "source", false, 0},
        {"copy on the drive", false, "HD0:/Dst", false, false, true, {0}, "source", true, 0},
        {"copy onto a file", false, "HD1:/Dst", true, false, false, {StorageEngineError::kTransferFailed}, "old", true,
         0},
        {"copy over a file", false, "HD1:/Dst", true, true, true, {0}, "source", true, 0},
        {"move to a CD", true, "CD0:", false, false, false, {StorageEngineError::kTransferFailed}, nullptr, true, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from the same disk. The folders are rebuilt before the row opens its
        // directories, and those of the row before are closed by then.
        for (fs::path const& drive : {m_c, m_e})
            fs::remove_all(drive / "Dst");
        fs::remove_all(m_c / "Src");
        WriteTestFile(m_c / "Src" / "a.txt", "source");
        fs::create_directories(m_c / "Dst");
        fs::create_directories(m_e / "Dst");
        // The drive is read off the text: a 1 at index 2 means HD1 and so E, a leading C means CD0
        // and so D, anything else C. On the CD the target lies in the root, since no "Dst" is made
        // there.
        fs::path const target = (row.destination[2] == '1' ? m_e : row.destination[0] == 'C' ? m_d : m_c)
            / (row.destination[0] == 'C' ? "" : "Dst") / "a.txt";
        if (row.exists)
            WriteTestFile(target, "old");
        auto const source = Folder("HD0:/Src");
        auto const destination = Folder(row.destination);
        // The call counter runs on across rows, so the start value is kept and the difference is
        // compared below.
        std::size_t const moves = plat::test::FileCallCount("MoveFileA");

        bool const done = row.move ? destination->Move("a.txt", *source, false, row.overwrite)
                                   : destination->Copy("a.txt", *source, false, row.overwrite);
        EXPECT_EQ(done, row.done);
        EXPECT_TRUE(done ? NoReports() : TakeCause(row.cause));
        if (row.content) {
            EXPECT_EQ(ReadTestFile(target), row.content);
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        // A move that fails must keep its source, and a copy must keep it in every case.
        EXPECT_EQ(fs::exists(m_c / "Src" / "a.txt"), row.sourceStays);
        if (row.sourceStays) {
            EXPECT_EQ(ReadTestFile(m_c / "Src" / "a.txt"), "source");
        }
        EXPECT_EQ(plat::test::FileCallCount("MoveFileA") - moves, row.platformMoves);
    }
}

TEST_F(Win32DirectoryHandleTest, FoldersCopyAndMergeThroughTheGenericTransfer)
{
    WriteTestFile(m_c / "Src" / "Tree" / "a.txt", "new a");
    WriteTestFile(m_c / "Src" / "Tree" / "Deeper" / "b.txt", "new b");
    WriteTestFile(m_e / "Tree" / "a.txt", "old a");
    auto const source = Folder("HD0:/Src");
    auto const other = Folder("HD1:");

    // Into an existing folder only when merging; then each file follows overwrite.
    EXPECT_FALSE(other->Copy("Tree", *source, false, false));
    EXPECT_TRUE(TakeCause({StorageEngineError::kDirectoryExists, "E:\\Tree"}));
    // Merging without overwrite fails because of "a.txt", but the copy goes on: "Deeper/b.txt"
    // arrives although the result is false.
    EXPECT_FALSE(other->Copy("Tree", *source, true, false));
    EXPECT_TRUE(TakeCause({StorageEngineError::kTransferFailed}));
    EXPECT_EQ(ReadTestFile(m_e / "Tree" / "a.txt"), "old a");
    EXPECT_EQ(ReadTestFile(m_e / "Tree" / "Deeper" / "b.txt"), "new b");
    // Repeating the copy with overwrite completes the merge and replaces the file that was kept
    // before.
    EXPECT_TRUE(other->Copy("Tree", *source, true, true));
    EXPECT_EQ(ReadTestFile(m_e / "Tree" / "a.txt"), "new a");

    // A folder moves by copying and deleting, also on its own drive.
    auto const root = Folder("HD0:");
    EXPECT_TRUE(root->Move("Tree", *source, false, false));
    EXPECT_EQ(ReadTestFile(m_c / "Tree" / "Deeper" / "b.txt"), "new b");
    // The source tree goes only as the second half of the move, after its files have been copied.
    EXPECT_FALSE(fs::exists(m_c / "Src" / "Tree"));
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32DirectoryHandleTest, AMoveOverwritesNoFileThatItCannotReplace)
{
    WriteTestFile(m_c / "Src" / "a.txt", "source");
    WriteTestFile(m_c / "Dst" / "a.txt", "old");
    auto const source = Folder("HD0:/Src");
    auto const sameFolder = Folder("HD0:/SRC");
    auto const destination = Folder("HD0:/Dst");
    // The two spellings give separate handles on one folder, since sharing compares names exactly.
    // Comparing handles is therefore not enough to notice that source and destination are the
    // same.
    ASSERT_NE(source->TypedHandle(), sameFolder->TypedHandle());
    struct Row {
        char const* name;
        Directory* into;
        char const* entry;
        bool holdSource;
    };
    // All rows move with overwrite on. Deleting the destination first would destroy the only copy
    // in the rows where it is the source itself.
    Row const rows[] = {
        {"onto itself", source.get(), "a.txt", false},
        {"onto itself by a name in another case", source.get(), "A.TXT", false},
        {"onto itself through another handle on the folder", sameFolder.get(), "a.txt", false},
        // The platform does not move an open file: the destination would go for nothing.
        {"with the source held open", destination.get(), "a.txt", true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared inside the loop, so a held file is closed again before the next row.
        File held;
        if (row.holdSource) {
            ASSERT_TRUE(held.Open(ParsedPath("HD0:/Src/a.txt"), AccessStyle(), false));
        }
        EXPECT_FALSE(row.into->Move(row.entry, *source, false, true));
        EXPECT_TRUE(TakeCause({StorageEngineError::kTransferFailed, row.entry}));
        // Both files are read after every row, because a refused move must harm neither the source
        // nor the old destination.
        EXPECT_EQ(ReadTestFile(m_c / "Src" / "a.txt"), "source");
        EXPECT_EQ(ReadTestFile(m_c / "Dst" / "a.txt"), "old");
    }
    // Copying a file onto itself is refused by the platform.
    EXPECT_FALSE(sameFolder->Copy("a.txt", *source, false, true));
    EXPECT_TRUE(TakeCause({StorageEngineError::kTransferFailed}));
    EXPECT_EQ(ReadTestFile(m_c / "Src" / "a.txt"), "source");
}

TEST_F(Win32DirectoryHandleTest, AFolderMovedOrCopiedOntoItselfStays)
{
    // The tree holds only an empty folder. No file is there to make the transfer fail, so the
    // refusal has to come from noticing that both folders are the same.
    fs::create_directories(m_c / "Src" / "Tree" / "Empty");
    auto const source = Folder("HD0:/Src");
    auto const sameFolder = Folder("HD0:/SRC");
    struct Row {
        char const* name;
        Directory* into;
        char const* entry;
        bool move;
    };
    Row const rows[] = {
        {"moved onto itself", source.get(), "Tree", true},
        {"moved onto itself by a name in another case", source.get(), "TREE", true},
        {"moved onto itself through another handle on the folder", sameFolder.get(), "Tree", true},
        {"copied onto itself", source.get(), "Tree", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Merge and overwrite are both on, so neither an existing folder nor an existing file can
        // be the reason for the refusal.
        bool const done = row.move ? row.into->Move(row.entry, *source, true, true)
                                   : row.into->Copy(row.entry, *source, true, true);
        EXPECT_FALSE(done);
        EXPECT_TRUE(TakeCause({StorageEngineError::kTransferFailed, row.entry}));
        // A move that copied the tree onto itself and then deleted the source would have removed
        // this folder.
        EXPECT_TRUE(fs::is_directory(m_c / "Src" / "Tree" / "Empty"));
    }
}

}
}

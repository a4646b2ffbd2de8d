/*
 * Checks the in-memory tree of an archive against bytes laid out by the test's own writer. A test
 * typically builds an entry, turns it into bytes with TreeBytes, reads them with ReadTree, then
 * searches, changes or writes back the result. Two measures must be kept apart: an entry's Size is
 * 20 plus its data for a file and 20 plus its children's sizes for a folder, while SerializedSize
 * is the length of the written tree description.
 */
#include "MonolithImage.h"

#include "framework/storage/Descriptor.h"
#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/MonolithTreeFile.h"
#include "framework/storage/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>

using namespace Ravo::Omk;
using MonolithImage::FileEntry;
using MonolithImage::FolderEntry;
using TreeDirectory = MonolithStorageEngine::MonolithTreeDirectory;
using TreeEntry = MonolithStorageEngine::MonolithTreeEntry;
using TreeFile = MonolithStorageEngine::MonolithTreeFile;

namespace {

// Reads a root entry (kind included) from bytes; null when Read refuses.
std::unique_ptr<TreeDirectory> ReadTree(std::vector<std::uint8_t> const& bytes, bool littleEndian)
{
    // The stream's last flag selects big-endian, hence the negation. Read expects the kind to be
    // consumed already, whereas Write puts it out itself. Callers pass temporaries, so the tree
    // must not point into bytes once it is read.
    Stream stream(static_cast<void const*>(bytes.data()), bytes.size(), !littleEndian);
    std::uint16_t kind = 0;
    stream.ReadU16(kind);
    auto root = std::make_unique<TreeDirectory>(String(), 0, 0, nullptr, nullptr);
    if (kind != TreeEntry::kDirectoryKind || !root->Read(stream))
        return nullptr;
    return root;
}

std::vector<std::uint8_t> WriteTree(TreeDirectory& root, bool littleEndian)
{
    // The size must be exact to the byte: the buffer gives Write no spare room, and the position
    // check below fails if any of it is left over.
    std::vector<std::uint8_t> bytes(root.SerializedSize());
    Stream stream(static_cast<void*>(bytes.data()), bytes.size(), !littleEndian);
    EXPECT_TRUE(root.Write(stream));
    EXPECT_EQ(stream.Position(), bytes.size());
    return bytes;
}

// A random tree of up to 60 entries, four levels deep, with names of every byte value but 0.
MonolithImage::Entry RandomTree(std::mt19937& random, int depth = 0)
{
    // Siblings may share a name, which the tree has to carry too. At depth 4 the count is 0, which
    // ends the recursion.
    MonolithImage::Entry folder = FolderEntry(depth ? "d" + std::to_string(random() % 100) : "", {}, random() % 32);
    int const count = depth < 4 ? int(random() % 5) : 0;
    for (int i = 0; i < count; ++i) {
        if (random() % 3 == 0) {
            folder.children.push_back(RandomTree(random, depth + 1));
        } else {
            std::string name(1 + random() % 12, 'x');
            for (char& c : name)
                c = char(1 + random() % 255);
            folder.children.push_back(FileEntry(name, std::string(random() % 40, 'z'), random() % 32));
        }
    }
    return folder;
}

TreeDirectory* SubDirectory(TreeDirectory& directory, char const* name)
{
    std::uint32_t index = 0;
    TreeDirectory* found = nullptr;
    EXPECT_TRUE(directory.FindDirectory(name, index, found)) << name;
    return found;
}

}

TEST(MonolithTreeDirectoryTest, ReadsAndWritesTreesInBothByteOrders)
{
    // The fixed seed repeats the same number sequence on each run, so a failing round can be
    // reproduced. Even rounds are big-endian, odd ones little-endian.
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        bool const littleEndian = round % 2 == 1;
        SCOPED_TRACE(round);
        MonolithImage::Entry const tree = RandomTree(random);
        std::vector<std::uint8_t> const bytes = MonolithImage::TreeBytes(tree, littleEndian);
        std::unique_ptr<TreeDirectory> root = ReadTree(bytes, littleEndian);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->SerializedSize(), bytes.size());
        EXPECT_EQ(WriteTree(*root, littleEndian), bytes);
        EXPECT_EQ(root->Attributes(), tree.attributes);
    }
}

TEST(MonolithTreeDirectoryTest, KeepsTheLowByteOfEachNameUnit)
{
    struct Row {
        char const* name;
        std::vector<std::uint16_t> units;
        char const* read;
    };
    // 0x0141 has the low byte 0x41, the letter A; 0x0100 has the low byte 0, so only a and b
    // remain. The first expected text is split in two because \xE9b would be read as one longer
    // hex escape.
    Row const rows[] = {
        {"8-bit text", {'a', 0xE9, 'b'}, "a\xE9" "b"},
        {"a unit above 0xFF keeps its low byte", {0x0141, 'b'}, "Ab"},
        {"a low byte 0 is left out", {'a', 0x0100, 'b'}, "ab"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> bytes = MonolithImage::TreeBytes(FolderEntry("", {FileEntry("")}));
        // Put the units in place of the file's empty name (after the root entry, kind and attributes).
        std::vector<std::uint8_t> units;
        for (std::uint16_t unit : row.units) {
            units.push_back(std::uint8_t(unit >> 8));
            units.push_back(std::uint8_t(unit));
        }
        // 26 is the root's 20 bytes plus the file's kind (2) and attributes (4). The zero unit of
        // the empty name stands there and moves behind the inserted units, where it ends the new
        // name.
        bytes.insert(bytes.begin() + 26, units.begin(), units.end());
        std::unique_ptr<TreeDirectory> root = ReadTree(bytes, false);
        ASSERT_TRUE(root);
        ASSERT_EQ(root->Children().size(), 1u);
        EXPECT_EQ(root->Children().front()->Name(), String(row.read));
    }
    // 0xE9 is stored as the unit 0x00E9.
    auto root = std::make_unique<TreeDirectory>(String(), 7, 20, nullptr, nullptr);
    root->AddFile("\xE9");
    EXPECT_EQ(WriteTree(*root, false), MonolithImage::TreeBytes(FolderEntry("", {FileEntry("\xE9")})));
}

TEST(MonolithTreeDirectoryTest, RefusesTreesNestedTooDeep)
{
    MonolithImage::Entry deep = FolderEntry("");
    MonolithImage::Entry* inner = &deep;
    // The root has depth 0, so inner ends at depth kMaxDepth, the deepest that can be read. The
    // pointer stays valid because a folder's child list is not extended again once inner has moved
    // below it.
    for (std::uint32_t level = 0; level < TreeDirectory::kMaxDepth; ++level) {
        inner->children.push_back(FolderEntry("d"));
        inner = &inner->children.back();
    }
    std::unique_ptr<TreeDirectory> root = ReadTree(MonolithImage::TreeBytes(deep), false);
    ASSERT_TRUE(root);
    inner->children.push_back(FolderEntry("d"));
    EXPECT_FALSE(ReadTree(MonolithImage::TreeBytes(deep), false));

    // Nor can a folder be made deeper than a tree may be read.
    TreeDirectory* deepest = root.get();
    while (!deepest->Children().empty())
        deepest = static_cast<TreeDirectory*>(deepest->Children().front());
    EXPECT_EQ(deepest->Depth(), TreeDirectory::kMaxDepth);
    EXPECT_FALSE(deepest->AddDirectory("d"));
    // A file adds no level of folders, so the deepest folder still takes one.
    EXPECT_TRUE(deepest->AddFile("f"));
}

TEST(MonolithTreeDirectoryTest, AddingAnEntryCorrectsTheSizesAbove)
{
    auto const folder = FolderEntry("one", {FolderEntry("two"), FileEntry("b", "x")});
    auto const tree = FolderEntry("", {FileEntry("a", "12345"), folder});
    std::unique_ptr<TreeDirectory> root = ReadTree(MonolithImage::TreeBytes(tree), false);
    ASSERT_TRUE(root);
    TreeDirectory* one = SubDirectory(*root, "one");
    TreeDirectory* two = SubDirectory(*one, "two");
    ASSERT_TRUE(two);
    // 20 for the root itself, 20 + 5 for a, and 61 for one: its own 20, 20 for two and 21 for b.
    EXPECT_EQ(root->Size(), 20u + 25u + 61u);

    ASSERT_TRUE(two->AddFile("new"));
    std::uint32_t index = 0;
    TreeFile* added = nullptr;
    ASSERT_TRUE(two->FindFile("new", index, added));
    EXPECT_EQ(added->Size(), 20u);
    EXPECT_EQ(added->DataSize(), 0u);
    EXPECT_EQ(added->Attributes(), 7u);
    // The new file's 20 bytes are added at each level up: two goes from 20 to 40, one from 61 to
    // 81, the root from 106 to 126. Adding three below leaves two alone and raises the other two
    // by 20 again.
    EXPECT_EQ(two->Size(), 40u);
    EXPECT_EQ(one->Size(), 81u);
    EXPECT_EQ(root->Size(), 126u);

    ASSERT_TRUE(one->AddDirectory("three"));
    EXPECT_EQ(one->Size(), 101u);
    EXPECT_EQ(root->Size(), 146u);
    auto const grown =
        FolderEntry("one", {FolderEntry("two", {FileEntry("new")}), FileEntry("b", "x"), FolderEntry("three")});
    EXPECT_EQ(WriteTree(*root, false), MonolithImage::TreeBytes(FolderEntry("", {FileEntry("a", "12345"), grown})));
}

TEST(MonolithTreeDirectoryTest, FindsChildrenByExactNameAndPosition)
{
    auto const tree = FolderEntry("", {FileEntry("README.TXT", "abc"), FolderEntry("same"), FileEntry("same", "12"),
                                       FolderEntry("Sub")});
    std::unique_ptr<TreeDirectory> root = ReadTree(MonolithImage::TreeBytes(tree), false);
    ASSERT_TRUE(root);
    // 99 is a marker: a failed search must leave index as it was. Case and kind both count, so
    // README.TXT is missed as a directory, and of the two children called same the kind picks
    // position 1 or 2.
    std::uint32_t index = 99;
    TreeFile* file = nullptr;
    TreeDirectory* directory = nullptr;
    EXPECT_FALSE(root->FindFile("readme.txt", index, file));
    EXPECT_FALSE(root->FindDirectory("sub", index, directory));
    EXPECT_FALSE(root->FindDirectory("README.TXT", index, directory));
    EXPECT_EQ(index, 99u);
    ASSERT_TRUE(root->FindFile("same", index, file));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(file->DataSize(), 2u);
    ASSERT_TRUE(root->FindDirectory("same", index, directory));
    EXPECT_EQ(index, 1u);

    // An offset is the sum of the sizes before that child: 23 for README.TXT, 23 + 20 = 43, then
    // 43 + 22 + 20 = 85. Position 4, the number of children, gives the end of the last one; beyond
    // it the maximum value means no such position.
    EXPECT_EQ(root->ChildOffset(0), 0u);
    EXPECT_EQ(root->ChildOffset(1), 23u);
    EXPECT_EQ(root->ChildOffset(2), 43u);
    EXPECT_EQ(root->ChildOffset(4), 85u);
    EXPECT_EQ(root->ChildOffset(5), std::numeric_limits<std::uint64_t>::max());
}

TEST(MonolithTreeDirectoryTest, SizesThatWrapRoundLocateNoChild)
{
    // Three files of 25, 20 and 25 bytes; the middle one's size is then damaged so that the
    // sum of the first two wraps round to 0, the offset of the first file's chunk.
    auto const tree = FolderEntry("", {FileEntry("a", "12345"), FileEntry("b"), FileEntry("c", "12345")});
    std::vector<std::uint8_t> bytes = MonolithImage::TreeBytes(tree);
    // The root's head and count (20 bytes), the entry "a" (42), then "b": kind, attributes and
    // two name units before its size.
    std::size_t const sizeOfB = 20 + 42 + 2 + 4 + 4;
    // Unsigned subtraction gives 2^64 - 25, so adding it to the first file's 25 yields 0. The loop
    // stores it highest byte first, as the big-endian read expects.
    std::uint64_t const damaged = 0 - std::uint64_t(25);
    for (int i = 0; i < 8; ++i)
        bytes[sizeOfB + i] = std::uint8_t(damaged >> (8 * (7 - i)));
    std::unique_ptr<TreeDirectory> root = ReadTree(bytes, false);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Children().size(), 3u);
    EXPECT_EQ(root->Children().back()->Size(), 25u);
    // Offset 1 sums only the undamaged first size and stays valid. Offset 3 must be refused as
    // well, although the wrapped sum would have climbed back to 25 there, a plausible offset.
    EXPECT_EQ(root->ChildOffset(1), 25u);
    EXPECT_EQ(root->ChildOffset(2), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(root->ChildOffset(3), std::numeric_limits<std::uint64_t>::max());
}

TEST(MonolithTreeDirectoryTest, DeletesAChildWithEverythingBelowIt)
{
    auto const tree = FolderEntry("", {FolderEntry("d", {FileEntry("in", "abc")}), FileEntry("f", "xy")});
    std::unique_ptr<TreeDirectory> root = ReadTree(MonolithImage::TreeBytes(tree), false);
    ASSERT_TRUE(root);
    TreeDirectory* d = SubDirectory(*root, "d");
    // The file f is a child of the root and not of d, so d refuses it and f stays.
    EXPECT_FALSE(d->DeleteChild(root->Children().back()));
    EXPECT_TRUE(root->DeleteChild(d));
    // The root was 20 + 43 + 22 = 85 before; without d and its file it comes to 20 + 22 = 42. The
    // pointer d is not used after the deletion.
    EXPECT_TRUE(TreeDirectory::RecomputeSizes(root.get()));
    EXPECT_EQ(root->Size(), 42u);
    EXPECT_EQ(WriteTree(*root, false), MonolithImage::TreeBytes(FolderEntry("", {FileEntry("f", "xy")})));
}

TEST(MonolithTreeDirectoryTest, EnumeratesMatchingChildrenWithTheirFlags)
{
    auto const tree = FolderEntry("", {FileEntry("a.ini", "abc", 0x1F), FolderEntry("b.ini", {FileEntry("x")}, 0x01),
                                       FileEntry("c.txt", "", 0x07)});
    std::unique_ptr<TreeDirectory> root = ReadTree(MonolithImage::TreeBytes(tree), false);
    ASSERT_TRUE(root);
    BasicList<Descriptor*> out;
    out.push_back(nullptr);  // out is not cleared
    // The result counts the two matches added, while the list holds three with the null put in
    // before. The last argument is the caller's writeable flag.
    EXPECT_EQ(root->Enumerate("*.ini", out, true, false), 2u);
    ASSERT_EQ(out.size(), 3u);
    out.pop_front();
    Descriptor const& file = *out.front();
    EXPECT_EQ(file.m_name, String("a.ini"));
    EXPECT_FALSE(file.m_isDirectory);
    EXPECT_TRUE(file.m_readable);
    EXPECT_FALSE(file.m_writeable);   // the caller's flag
    EXPECT_FALSE(file.m_deletable);   // needs the caller's writeable flag
    EXPECT_TRUE(file.m_archived);
    EXPECT_TRUE(file.m_hidden);
    EXPECT_EQ(file.m_size, 3u);
    Descriptor const& folder = *out.back();
    EXPECT_EQ(folder.m_name, String("b.ini"));
    EXPECT_TRUE(folder.m_isDirectory);
    EXPECT_TRUE(folder.m_readable);
    EXPECT_FALSE(folder.m_archived);
    EXPECT_EQ(folder.m_size, 0u);
    // The descriptors belong to the caller and the list holds bare pointers, so clearing it
    // without this loop would leak them.
    for (Descriptor* descriptor : out)
        delete descriptor;
    out.clear();
    EXPECT_EQ(root->Enumerate("*", out, true, true), 3u);
    // The attributes 0x07 of c.txt are enough once the caller's flag is set. a.ini had those bits
    // too, within 0x1F, and was not deletable without the flag.
    EXPECT_TRUE(out.back()->m_deletable);
    for (Descriptor* descriptor : out)
        delete descriptor;
}

TEST(MonolithTreeDirectoryTest, MatchesPatternsAsADriveFolderDoes)
{
    struct Row {
        char const* name;
        char const* pattern;
        bool matches;
    };
    // A pattern must cover the whole name, so a?c does not match abcd, and the dot is an ordinary
    // character, so ini fails against *.ini. A star may take nothing; in a.ini.ini it has to run
    // past the first .ini, because a match that settled there would leave characters over.
    Row const rows[] = {
        {"user.ini", "*.ini", true},
        {"user.txt", "*.ini", false},
        {"ini", "*.ini", false},
        {".ini", "*.ini", true},
        {"a.ini.ini", "*.ini", true},
        {"USER.INI", "*.ini", false},
        {"abc", "a?c", true},
        {"abcd", "a?c", false},
        {"ab", "a?c", false},
        {"prefix-rest", "prefix*", true},
        {"prefix", "prefix*", true},
        {"prefi", "prefix*", false},
        {"anything", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"abc", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"aXbY", "a*b*c", false},
        {"a.b", "*.*", true},
        {"ab", "**", true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
        EXPECT_EQ(TreeDirectory::MatchesPattern(row.name, row.pattern), row.matches);
    }
}

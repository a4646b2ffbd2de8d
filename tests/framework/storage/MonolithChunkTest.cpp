/*
 * Tests the root chunk of a monolith archive together with the descriptor and tree chunks below
 * it. Archives are built as raw bytes, wrapped in a container and opened through OpenRoot, after
 * which a test inspects the parsed tree, the container's bytes or the reports. The cases cover
 * creating an archive from the template, both byte orders of the tree, archives that must be
 * refused, and trees that end too early. Many expected values are byte offsets, so a change of the
 * layout has to be followed through them.
 */
#include "MonolithImage.h"
#include "TestContainer.h"
#include "ZobrImage.h"

#include "framework/storage/MonolithChunk.h"
#include "framework/storage/MonolithDescriptorChunk.h"
#include "framework/storage/MonolithTreeChunk.h"
#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/MonolithTreeFile.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ravo::Omk;
using MonolithImage::FileEntry;
using MonolithImage::FolderEntry;
using Monolith = MonolithStorageEngine;
namespace Error = MonolithStorageEngineError;
namespace Zobr = ZobrStorageEngineError;

namespace {

// The bytes of a new archive: the file header (length 124, version 1, header CRC) and one
// root chunk (1,1) of 106 bytes whose data is the template.
std::vector<std::uint8_t> NewArchiveBytes()
{
    // The lengths nest: 18 bytes of file header and a root chunk of 106 make 124, and the root
    // chunk is a 20-byte header followed by the 86 bytes of the template.
    std::vector<std::uint8_t> bytes = ZobrImage::RawFileHeader(124, 1, 0x83E03338);
    std::vector<std::uint8_t> const root = ZobrImage::RawHeader(1, 1, 106, 0, 0x6572BDD3);
    bytes.insert(bytes.end(), root.begin(), root.end());
    bytes.insert(bytes.end(), Monolith::MonolithChunk::kNewArchiveTemplate,
                 Monolith::MonolithChunk::kNewArchiveTemplate + Monolith::MonolithChunk::kTemplateSize);
    return bytes;
}

class MonolithChunkTest : public ReportingTest {
protected:
    // Opens the root chunk of the container's archive.
    bool OpenRoot(TestContainer& container, bool create)
    {
        m_root = std::make_unique<Monolith::MonolithChunk>(container.File());
        return m_root->Open(create, nullptr, ZobrChunk::kNoOffset);
    }

    std::unique_ptr<Monolith::MonolithChunk> m_root;
};

}

TEST_F(MonolithChunkTest, CreatesTheNewArchiveOfTheTemplate)
{
    std::uint8_t const* const archiveTemplate = Monolith::MonolithChunk::kNewArchiveTemplate;
    // The template holds whole chunks, each with a 20-byte header. The descriptor's 6 data bytes
    // start at 20, the empty chunk 1.3 fills 26 to 45, and the tree's 20 data bytes start at 66,
    // after its own header.
    EXPECT_EQ(ZobrImage::Crc(archiveTemplate + 20, 6), 0x8CA28813u);
    EXPECT_EQ(ZobrImage::Crc(archiveTemplate + 66, 20), 0xD656258Du);

    TestContainer container;
    ASSERT_TRUE(OpenRoot(container, true));
    EXPECT_EQ(container.Bytes(), NewArchiveBytes());
    // The descriptor begins with version 1 as 0001, and its last byte is the byte order flag. The
    // tree begins with kind 0001 and attributes 00000007, which is where the 7 expected below
    // comes from.
    EXPECT_EQ(container.Tree(), "1.1{1.2[6 bytes 000100000000] 1.3{} 1.5[20 bytes 0001000000070000]}");
    EXPECT_TRUE(container.File().Verify());
    EXPECT_EQ(m_root->Descriptor()->Version(), 1u);
    EXPECT_FALSE(m_root->Tree()->LittleEndian());
    Monolith::MonolithTreeDirectory const* rootDirectory = m_root->Tree()->RootDirectory();
    EXPECT_EQ(rootDirectory->Attributes(), 7u);
    EXPECT_EQ(rootDirectory->Size(), 20u);
    EXPECT_TRUE(rootDirectory->Children().empty());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MonolithChunkTest, OpensAnArchiveWithDataWithoutChangingIt)
{
    for (bool littleEndian : {false, true}) {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        std::vector<std::uint8_t> const bytes = MonolithImage::Archive(
            FolderEntry("", {FileEntry("a.txt", "abc"), FolderEntry("sub", {FileEntry("b", "")})}), littleEndian);
        TestContainer container(bytes);
        // Create is requested although the archive exists: it must take effect only where there is
        // no root chunk, so the bytes stay as they were.
        ASSERT_TRUE(OpenRoot(container, true));
        EXPECT_EQ(container.Bytes(), bytes);
        EXPECT_EQ(m_root->Tree()->LittleEndian(), littleEndian);
        Monolith::MonolithTreeDirectory const* rootDirectory = m_root->Tree()->RootDirectory();
        ASSERT_EQ(rootDirectory->Children().size(), 2u);
        // A size includes the 20-byte chunk header: 20 for the root itself, 20 + 3 for "abc", and
        // 20 for "sub" plus 20 for the empty file in it.
        EXPECT_EQ(rootDirectory->Size(), 20u + 23u + 40u);
        EXPECT_EQ(rootDirectory->Children().front()->Name(), String("a.txt"));
        EXPECT_TRUE(m_services.TakeReports({}));
    }
}

TEST_F(MonolithChunkTest, StoresTheTreeInItsOwnByteOrder)
{
    for (bool littleEndian : {false, true}) {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        TestContainer container(MonolithImage::Archive(FolderEntry("", {FileEntry("a", "xy")}), littleEndian));
        ASSERT_TRUE(OpenRoot(container, false));
        Monolith::MonolithTreeDirectory* rootDirectory = m_root->Tree()->RootDirectory();
        // Only the tree changes here (the new entry gets no chunk).
        ASSERT_TRUE(rootDirectory->AddDirectory("sub"));
        ASSERT_TRUE(m_root->Tree()->Write());
        std::vector<ZobrImage::Chunk> chunks;
        std::string why;
        ASSERT_TRUE(ZobrImage::Parse(container.Bytes(), chunks, why)) << why;
        // The children of the root chunk are the descriptor, the data chunk and the tree, so index
        // 2 is the tree and index 0 the descriptor.
        EXPECT_EQ(chunks[0].children[2].data,
                  MonolithImage::TreeBytes(FolderEntry("", {FileEntry("a", "xy"), FolderEntry("sub")}), littleEndian));
        // The descriptor keeps its big-endian fields and its flag.
        EXPECT_EQ(chunks[0].children[0].data[5], littleEndian ? 1 : 0);
        EXPECT_TRUE(container.File().Verify());
    }
}

TEST_F(MonolithChunkTest, RefusesArchivesThatDoNotOpen)
{
    using ZobrImage::Chunk;
    auto const root = FolderEntry("", {FileEntry("a")});
    // Keeps the descriptor and data chunks valid and replaces only the bytes of the tree.
    auto withTree = [&](std::vector<std::uint8_t> tree) {
        return ZobrImage::Build({MonolithImage::RootChunk(root, false, 1, tree)});
    };
    auto const nested = FolderEntry("", {FolderEntry("d", {FileEntry("f")})});
    std::vector<std::uint8_t> childKind3 = MonolithImage::TreeBytes(nested);
    childKind3[43] = 3;  // the low byte of the kind of "f", after the root entry (20 bytes) and "d" (22)
    Chunk withoutDescriptor = MonolithImage::RootChunk(root);
    withoutDescriptor.children.erase(withoutDescriptor.children.begin());
    Chunk withoutTree = MonolithImage::RootChunk(root);
    withoutTree.children.pop_back();
    Chunk treeFirst = MonolithImage::RootChunk(root);
    // Puts the tree first and the descriptor last. The tree is then expected not to be found
    // although it is present, so the order of the chunks matters.
    std::swap(treeFirst.children[0], treeFirst.children[2]);

    // A chunk whose flags give it the other kind: data where children belong, or the reverse.
    auto withFlags = [&](std::size_t flagsByte, std::uint8_t flags) {
        // The byte is changed after building, so the flags contradict a chunk that is otherwise
        // intact.
        std::vector<std::uint8_t> bytes = ZobrImage::Build({MonolithImage::RootChunk(root)});
        bytes[flagsByte] = flags;
        return bytes;
    };
    // The flags sit at byte 15 of a chunk header. The root chunk starts at 18 and the descriptor
    // at 38; adding the descriptor's 26 bytes and the 40 of the data chunk with its one empty file
    // puts the tree at 104 and its flags at 119.
    std::size_t const rootFlags = 18 + 15, descriptorFlags = 38 + 15, treeFlags = 38 + 26 + 40 + 15;

    struct Row {
        char const* name;
        std::vector<std::uint8_t> bytes;
        std::vector<RecordedReport> reports;
    };
    // A missing or unreadable chunk gives two reports, the failed lookup and the part that needed
    // it. A chunk of the wrong kind is found, so only the second appears.
    Row const rows[] = {
        {"no root chunk", ZobrImage::Build({ZobrImage::Data(2, 1, "x")}),
         {{Zobr::kChunkNotFound, "1.1"}, {Error::kNoRootChunk}}},
        {"no descriptor", ZobrImage::Build({withoutDescriptor}),
         {{Zobr::kChunkNotFound, "1.2"}, {Error::kNoDescriptor}}},
        {"version 2", ZobrImage::Build({MonolithImage::RootChunk(root, false, 2)}), {{Error::kBadVersion, "2"}}},
        {"version 0", ZobrImage::Build({MonolithImage::RootChunk(root, false, 0)}), {{Error::kBadVersion, "0"}}},
        {"no tree", ZobrImage::Build({withoutTree}), {{Zobr::kChunkNotFound, "1.5"}, {Error::kNoTree}}},
        {"tree before the descriptor", ZobrImage::Build({treeFirst}),
         {{Zobr::kChunkNotFound, "1.5"}, {Error::kNoTree}}},
        {"root kind 2", withTree(MonolithImage::TreeBytes(FileEntry(""))),
         {{Zobr::kChunkNotFound, "1.5"}, {Error::kNoTree}}},
        {"tree of one byte", withTree({0x00}), {{Zobr::kChunkNotFound, "1.5"}, {Error::kNoTree}}},
        {"child kind 3", withTree(childKind3), {{Zobr::kChunkNotFound, "1.5"}, {Error::kNoTree}}},
        {"root chunk of data", withFlags(rootFlags, 1), {{Error::kNoRootChunk}}},
        {"descriptor of children", withFlags(descriptorFlags, 0), {{Error::kNoDescriptor}}},
        {"tree of children", withFlags(treeFlags, 0), {{Error::kNoTree}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestContainer container(row.bytes);
        // The container itself must open in every row, so the refusal comes from the archive's own
        // chunks.
        ASSERT_TRUE(container.Opened());
        EXPECT_FALSE(OpenRoot(container, false));
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        // The chunk goes before the bytes are compared, so anything written while closing it would
        // show up.
        m_root.reset();
        EXPECT_EQ(container.Bytes(), row.bytes);
    }
}

TEST_F(MonolithChunkTest, ReadsTruncatedFieldsOfATreeAsZero)
{
    std::vector<std::uint8_t> const full = MonolithImage::TreeBytes(FolderEntry("", {FileEntry("ab")}));
    struct Row {
        char const* name;
        std::size_t length;
        std::size_t children;
        char const* childName;
        std::uint64_t childSize;
    };
    // The root entry is 20 bytes; the file entry follows at 20: kind, attributes, "ab" and
    // the end unit, the size at 32, the times at 40.
    Row const rows[] = {
        {"whole", full.size(), 1, "ab", 20},
        {"times cut", 45, 1, "ab", 20},
        {"size cut", 36, 1, "ab", 0},
        {"name cut", 29, 1, "a", 0},
        {"count cut", 19, 0, "", 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> const tree(full.begin(), full.begin() + row.length);
        TestContainer container(ZobrImage::Build({MonolithImage::RootChunk(FolderEntry(""), false, 1, tree)}));
        ASSERT_TRUE(OpenRoot(container, false));
        Monolith::MonolithTreeDirectory const* rootDirectory = m_root->Tree()->RootDirectory();
        ASSERT_EQ(rootDirectory->Children().size(), row.children);
        if (row.children) {
            EXPECT_EQ(rootDirectory->Children().front()->Name(), String(row.childName));
            EXPECT_EQ(rootDirectory->Children().front()->Size(), row.childSize);
        }
        EXPECT_TRUE(m_services.TakeReports({}));
    }
    // A child whose kind is cut refuses the whole tree.
    std::vector<std::uint8_t> const cutKind(full.begin(), full.begin() + 21);
    TestContainer container(ZobrImage::Build({MonolithImage::RootChunk(FolderEntry(""), false, 1, cutKind)}));
    EXPECT_FALSE(OpenRoot(container, false));
    EXPECT_TRUE(m_services.TakeReports({{Zobr::kChunkNotFound, "1.5"}, {Error::kNoTree}}));
}

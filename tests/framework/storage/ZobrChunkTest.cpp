/*
 * Checks chunks nested inside containers: finding, creating, reading, writing, resizing and
 * deleting them while other objects are open on the same file. A chunk is a 20-byte header
 * followed by its data or its child chunks, and offsets into a chunk count that header. Changing a
 * size moves the bytes behind it, the positions of open objects and the sizes of the enclosing
 * levels. A plain write leaves headers and checksums on disk behind until UpdateChecksum brings
 * them up to date. Most tests end by verifying the file and comparing its tree, which catches
 * damage outside the chunk that was changed.
 */
#include "TestContainer.h"
#include "ZobrImage.h"

#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Ravo::Omk;
using namespace Ravo::Omk::ZobrStorageEngineError;
using ZobrImage::Bytes;
using ZobrImage::Chunk;
using ZobrImage::Container;
using ZobrImage::Data;

namespace {

// A container (2,1) holding (1,5) "abc", (3,1) {} and (1,6) "de", followed by a top-level
// data chunk (4,4) "tail", with the parent open.
class ZobrChunkTest : public testing::Test {
protected:
    // With the 18-byte file header in front, the parent starts at 18 and is 85 bytes long: its own
    // header, then children of 23, 20 and 22 bytes. The tail follows at 103 and the file ends at
    // 127. Flag 1 marks a data chunk, 0 a container.
    ZobrChunkTest()
        : m_container(ZobrImage::Build(
              {Container(2, 1, {Data(1, 5, "abc"), Container(3, 1), Data(1, 6, "de")}), Data(4, 4, "tail")})),
          m_parent(m_container.File(), Ident(2, 1), 0), m_tail(m_container.File(), Ident(4, 4), 1)
    {
        EXPECT_TRUE(m_parent.Open(false, nullptr, ZobrChunk::kNoOffset));
        EXPECT_TRUE(m_tail.Open(false, nullptr, ZobrChunk::kNoOffset));
    }

    // Opens an existing child, looking behind `after` when one is given. The default flags of 0
    // serve for data chunks too: opened this way, (1,5) still refuses children.
    std::unique_ptr<ZobrChunk> Child(Ident ident, std::uint32_t flags = 0, ZobrChunk* after = nullptr)
    {
        auto child = std::make_unique<ZobrChunk>(m_parent, ident, flags);
        EXPECT_TRUE(child->Open(false, after, ZobrChunk::kNoOffset));
        return child;
    }

    // Reads the four data bytes behind the tail's header through the object opened at the start.
    // The text comes out right only if that object followed every move of its chunk.
    std::string Tail()
    {
        char text[5] = {};
        std::uint64_t read = 0;
        EXPECT_TRUE(m_tail.Read(nullptr, 20, 4, text, &read));
        return std::string(text, read);
    }

    // Must stay ahead of the two chunks: members are built in this order, and their initializers
    // use the container's file. Destruction runs the other way, so the chunks go before the file.
    TestContainer m_container;
    ZobrChunk m_parent;
    ZobrChunk m_tail;
};

}

TEST_F(ZobrChunkTest, OpenFindsChildrenByIdent)
{
    struct Row {
        char const* name;
        Ident ident;
        bool after;
        std::uint64_t from;
        std::uint64_t position;  // from the parent's start; 0: not found
    };
    // The children lie at 20, 20 + 23 = 43 and 43 + 20 = 63 from the parent's start. `from` counts
    // from the end of the parent's header instead, so 23 names the child at 43. The search after
    // the first child skips (3,1), which has another type.
    Row const rows[] = {
        {"any", Ident(0, 0), false, ZobrChunk::kNoOffset, 20},
        {"first of type 1", Ident(1, 0), false, ZobrChunk::kNoOffset, 20},
        {"type 1 after the first", Ident(1, 0), true, ZobrChunk::kNoOffset, 63},
        {"exact", Ident(3, 1), false, ZobrChunk::kNoOffset, 43},
        {"from the second child", Ident(0, 0), false, 23, 43},
        {"missing", Ident(9, 9), false, ZobrChunk::kNoOffset, 0},
    };
    auto first = Child(Ident(1, 5));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // A collector for each row keeps the report of a missing chunk apart from the rows that
        // must stay silent.
        TestServices services;
        ZobrChunk child(m_parent, row.ident, 0);
        bool const found = child.Open(false, row.after ? first.get() : nullptr, row.from);
        EXPECT_EQ(found, row.position != 0);
        if (found) {
            EXPECT_EQ(child.Position(), m_parent.Position() + row.position);
            EXPECT_EQ(child.DataOffset(), 20u);
            EXPECT_TRUE(services.Reports().empty());
        } else {
            EXPECT_TRUE(services.ReportsAre({{kChunkNotFound, "9.9"}}));
        }
    }
}

TEST_F(ZobrChunkTest, CreateRefusesAZeroIdentAndChildrenOfDataChunks)
{
    std::vector<std::uint8_t> const original = m_container.Bytes();
    {
        TestServices services;
        // Zero is the wildcard of a search, so it cannot be part of the ident of a new chunk.
        ZobrChunk noId(m_parent, Ident(3, 0), 0);
        EXPECT_FALSE(noId.Create());
        EXPECT_TRUE(services.ReportsAre({{kCreateFailed, "3.0"}}));
    }
    {
        TestServices services;
        auto data = Child(Ident(1, 5));
        // The parent's refusal is reported first under the parent's ident, then the failed
        // creation under the child's.
        ZobrChunk grandchild(*data, Ident(7, 7), 0);
        EXPECT_FALSE(grandchild.Create());
        EXPECT_TRUE(services.ReportsAre({{kNoChildrenAllowed, "1.5"},
                                                                             {kCreateFailed, "7.7"}}));
    }
    {
        TestServices services;
        ZobrChunk missing(m_parent, Ident(0, 8), 0);
        // No child has id 8, so the search fails and Open goes on to create, which the zero type
        // forbids. That leaves two reports of the same code.
        EXPECT_FALSE(missing.Open(true, nullptr, ZobrChunk::kNoOffset));
        EXPECT_EQ(ReportedCodes(services), (std::vector<ErrorId>{kCreateFailed, kCreateFailed}));
    }
    EXPECT_EQ(m_container.Bytes(), original);
}

TEST_F(ZobrChunkTest, CreateChildOnAnEmptyContainerAddsABareHeader)
{
    auto empty = Child(Ident(3, 1));
    ASSERT_EQ(empty->Size(), 20u);
    // The new child goes right behind the container's own header, at offset 20, and takes the
    // container from 20 to 40 bytes.
    ZobrChunk child(*empty, Ident(5, 6), 0x10);
    ASSERT_TRUE(child.Open(true, nullptr, ZobrChunk::kNoOffset));
    EXPECT_EQ(empty->Size(), 40u);
    EXPECT_EQ(child.Position(), empty->Position() + 20);
    EXPECT_EQ(child.DataSize(), 0u);
    std::vector<std::uint8_t> const header = ZobrImage::RawHeader(5, 6, 20, 0x10, 0);
    // The checksum of a container covers the headers of its children; with a single child it is
    // the CRC of those 20 bytes. Creation brings the levels above up to date itself, so Verify
    // passes without a call of UpdateChecksum.
    EXPECT_EQ(empty->Crc(), ZobrImage::Crc(header.data(), 20));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), m_container.Bytes().begin() + child.Position()));
    EXPECT_EQ(Tail(), "tail");
    EXPECT_TRUE(m_container.File().Verify());
    // The number behind the slash is the flags in decimal: 0x10 is shown as 16.
    EXPECT_EQ(m_container.Tree(), "2.1{1.5[3 bytes 616263] 3.1{5.6/16{}} 1.6[2 bytes 6465]} 4.4[4 bytes 7461696c]");
}

// A write past the end grows the chunk and every level above; the headers catch up only when
// UpdateChecksum runs.
TEST(ZobrChunkWriteTest, WritingPastTheEndGrowsAndShiftsTheFollowers)
{
    TestContainer container(
        ZobrImage::Build({Container(2, 1, {Data(1, 5, ""), Data(1, 6, "de")}), Data(4, 4, "tail")}));
    ZobrChunk parent(container.File(), Ident(2, 1), 0), tail(container.File(), Ident(4, 4), 1);
    ASSERT_TRUE(parent.Open(false, nullptr, ZobrChunk::kNoOffset));
    ASSERT_TRUE(tail.Open(false, nullptr, ZobrChunk::kNoOffset));
    ZobrChunk empty(parent, Ident(1, 5), 1), last(parent, Ident(1, 6), 1);
    ASSERT_TRUE(empty.Open(false, nullptr, ZobrChunk::kNoOffset));
    ASSERT_TRUE(last.Open(false, nullptr, ZobrChunk::kNoOffset));
    std::uint64_t const lastAt = last.Position(), tailAt = tail.Position(), parentSize = parent.Size();

    // Offset 20 is the end of the empty chunk, so ten bytes grow it to 30 and push the sibling and
    // the tail by 10.
    ASSERT_TRUE(empty.Write(nullptr, 20, 10, "0123456789"));
    EXPECT_EQ(empty.Size(), 30u);
    EXPECT_EQ(last.Position(), lastAt + 10);
    EXPECT_EQ(tail.Position(), tailAt + 10);
    EXPECT_EQ(parent.Size(), parentSize + 10);
    // The objects already know the new sizes while the size fields on disk, four bytes into each
    // header, still hold the old ones.
    EXPECT_EQ(ZobrImage::GetU64(container.Bytes(), empty.Position() + 4), 20u);
    EXPECT_EQ(ZobrImage::GetU64(container.Bytes(), parent.Position() + 4), parentSize);

    std::uint32_t const parentCrc = parent.Crc();
    std::uint32_t const headerCrc = container.File().HeaderCrc();
    // One call on the changed chunk climbs the levels: it rewrites this header, then the parent's,
    // whose checksum covers it, then the checksum in the file header.
    ASSERT_TRUE(empty.UpdateChecksum());
    EXPECT_EQ(ZobrImage::GetU64(container.Bytes(), empty.Position() + 4), 30u);
    EXPECT_EQ(ZobrImage::GetU64(container.Bytes(), parent.Position() + 4), parentSize + 10);
    EXPECT_EQ(empty.Crc(), ZobrImage::Crc(Bytes("0123456789").data(), 10));
    EXPECT_NE(parent.Crc(), parentCrc);
    EXPECT_NE(container.File().HeaderCrc(), headerCrc);
    EXPECT_TRUE(container.File().Verify());
    // The tree prints the full length but only the first eight data bytes, so 8 and 9 do not
    // appear.
    EXPECT_EQ(container.Tree(), "2.1{1.5[10 bytes 3031323334353637] 1.6[2 bytes 6465]} 4.4[4 bytes 7461696c]");
}

TEST_F(ZobrChunkTest, ReadsStopAtTheChunkEnd)
{
    ASSERT_TRUE(m_tail.Write(nullptr, 24, 26, "abcdefghijklmnopqrstuvwxyz"));
    ASSERT_EQ(m_tail.Size(), 50u);
    struct Row {
        char const* name;
        std::uint64_t offset;
        std::uint64_t length;
        bool succeeds;
        std::uint64_t read;
    };
    // The chunk is 50 bytes long. From 20, 100 bytes are cut to the 30 that are left; starting
    // exactly at the end succeeds with nothing read, and one byte further is an error. Offset 0
    // reads the header along with the data.
    Row const rows[] = {
        {"clamped", 20, 100, true, 30},
        {"at the end", 50, 10, true, 0},
        {"past the end", 51, 1, false, 0},
        {"whole", 0, 50, true, 50},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestServices services;
        std::vector<std::uint8_t> buffer(row.length);
        // Starts at a value no row expects, so a failing read has to set the count to 0 itself.
        std::uint64_t read = 99;
        EXPECT_EQ(m_tail.Read(nullptr, row.offset, row.length, buffer.data(), &read), row.succeeds);
        EXPECT_EQ(read, row.read);
        if (!row.succeeds) {
            EXPECT_TRUE(services.ReportsAre({{kReadBeyondEnd, "4.4"}}));
        }
    }
}

TEST_F(ZobrChunkTest, SetDataSizeClosesTheGapAtEveryLevel)
{
    auto middle = Child(Ident(3, 1));
    // Three levels deep: the inner chunk grows to 30 bytes, which makes the middle container 50.
    ZobrChunk inner(*middle, Ident(1, 1), 1);
    ASSERT_TRUE(inner.Create());
    ASSERT_TRUE(inner.Write(nullptr, 20, 10, "0123456789"));
    ASSERT_TRUE(inner.UpdateChecksum());
    std::uint64_t const fileSize = m_container.Bytes().size(), parentSize = m_parent.Size();

    // Dropping the ten data bytes takes 10 from each enclosing level and from the file. Unlike
    // Write, SetDataSize leaves valid headers and checksums behind without a call of
    // UpdateChecksum.
    ASSERT_TRUE(inner.SetDataSize(0));
    EXPECT_EQ(inner.Size(), 20u);
    EXPECT_EQ(middle->Size(), 40u);
    EXPECT_EQ(m_parent.Size(), parentSize - 10);
    EXPECT_EQ(m_container.Bytes().size(), fileSize - 10);
    EXPECT_EQ(Tail(), "tail");
    EXPECT_TRUE(m_container.File().Verify());
    EXPECT_EQ(m_container.Tree(),
              "2.1{1.5[3 bytes 616263] 3.1{1.1[0 bytes ]} 1.6[2 bytes 6465]} 4.4[4 bytes 7461696c]");
}

TEST_F(ZobrChunkTest, DeleteChildRefusesAnOpenChildAndMovesTheLaterOnes)
{
    auto first = Child(Ident(1, 5));
    auto last = Child(Ident(1, 6));
    std::uint64_t const lastAt = last->Position();
    {
        TestServices services;
        // The offset counts from the end of the parent's header, so 0 is the first child. An
        // object still open on that child blocks the deletion, since it would be left standing for
        // bytes that are gone.
        EXPECT_FALSE(m_parent.DeleteChild(0));
        EXPECT_TRUE(services.ReportsAre({{kChunkInUse}}));
    }
    first.reset();
    ASSERT_TRUE(m_parent.DeleteChild(0));
    // The deleted child took 23 bytes, its header and "abc", so later siblings move down by that
    // much.
    EXPECT_EQ(last->Position(), lastAt - 23);
    EXPECT_EQ(Tail(), "tail");
    EXPECT_TRUE(m_container.File().Verify());
    EXPECT_EQ(m_container.Tree(), "2.1{3.1{} 1.6[2 bytes 6465]} 4.4[4 bytes 7461696c]");
}

// The offset and the sizes on disk come from outside: each is checked against the parent.
TEST_F(ZobrChunkTest, DeleteChildRefusesDamagedOrMisplacedHeaders)
{
    std::uint64_t const firstChild = m_parent.Position() + 20;
    struct Row {
        char const* name;
        bool damaged;
        std::uint64_t size;  // written into the first child's header when damaged
        std::uint64_t offset;
    };
    // A size below 20 cannot hold a header, and 200 is more than the 85 bytes of the parent. The
    // huge size is 2^64 - 6: added to a position it wraps to 6 bytes before it, so a plain
    // comparison of the end would accept it. Offset 4 points into the size field of the first
    // child.
    Row const rows[] = {
        {"size 0", true, 0, 0},
        {"size 19", true, 19, 0},
        {"size past the parent", true, 200, 0},
        {"size wrapping around", true, ~std::uint64_t(0) - 5, 0},
        {"not a header start", false, 0, 4},
        {"past the parent", false, 0, 500},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> bytes = m_container.Bytes();
        if (row.damaged)
            ZobrImage::PutU64(bytes, firstChild + 4, row.size);
        TestContainer container(bytes);
        ZobrChunk parent(container.File(), Ident(2, 1), 0);
        // The parent's own header is intact, so it opens; the damage shows only when its children
        // are walked.
        ASSERT_TRUE(parent.Open(false, nullptr, ZobrChunk::kNoOffset));
        TestServices services;
        EXPECT_FALSE(parent.DeleteChild(row.offset));
        EXPECT_TRUE(services.ReportsAre({{kChunkReadFailed, "2.1"}}));
        ZobrChunk missing(parent, Ident(9, 9), 0);
        EXPECT_FALSE(parent.FindChild(missing, nullptr, ZobrChunk::kNoOffset));
        // An undamaged parent recomputes the checksums it already had, so the bytes still match
        // below. With a damaged child the walk fails and nothing may be written.
        EXPECT_EQ(parent.UpdateChecksum(), !row.damaged);
        if (row.damaged) {
            ZobrChunk added(parent, Ident(1, 1), 0);
            EXPECT_FALSE(added.Create());
        }
        EXPECT_EQ(container.Bytes(), bytes);
    }
}

TEST_F(ZobrChunkTest, GrowingAChildMovesEveryLaterOpenSiblingOnce)
{
    auto first = Child(Ident(1, 5));
    auto middle = Child(Ident(3, 1));
    auto last = Child(Ident(1, 6));
    std::uint64_t const middleAt = middle->Position(), lastAt = last->Position();
    // The growth of 100 is larger than the 20 bytes between the middle and the last child, so a
    // moved sibling lands beyond the old place of the next one. Each must still move exactly once.
    ASSERT_TRUE(m_parent.ResizeChild(*first, first->Size() + 100));
    EXPECT_EQ(middle->Position(), middleAt + 100);
    EXPECT_EQ(last->Position(), lastAt + 100);
    EXPECT_EQ(Tail(), "tail");
    ASSERT_TRUE(m_parent.ResizeChild(*first, first->Size() - 100));
    EXPECT_EQ(middle->Position(), middleAt);
    EXPECT_EQ(last->Position(), lastAt);

    TestServices services;
    std::vector<std::uint8_t> const before = m_container.Bytes();
    // 19 bytes could not hold the chunk's own header, so the request is refused before a byte
    // changes.
    EXPECT_FALSE(m_parent.ResizeChild(*first, 19));
    EXPECT_TRUE(services.ReportsAre({{kResizeFailed, "1.5"}}));
    EXPECT_EQ(m_container.Bytes(), before);
}

// Two objects may stand for one chunk (two handles on one archived file): both follow.
TEST_F(ZobrChunkTest, TwoObjectsOfOneChunkBothFollowItsChanges)
{
    auto first = Child(Ident(1, 5));
    auto one = Child(Ident(1, 6));
    auto other = Child(Ident(1, 6));
    ASSERT_TRUE(first->Write(nullptr, 23, 4, "wxyz"));
    EXPECT_EQ(one->Position(), other->Position());
    ASSERT_TRUE(one->Write(nullptr, 22, 3, "fgh"));
    EXPECT_EQ(other->Size(), one->Size());
    // The other object appends at its own idea of the size, 25. Had it missed the write through
    // the first object, "i" would overwrite "f" instead of following "h".
    ASSERT_TRUE(other->Write(nullptr, other->Size(), 1, "i"));
    ASSERT_TRUE(first->UpdateChecksum());
    // One of the two objects is enough to bring the shared chunk's header up to date.
    ASSERT_TRUE(one->UpdateChecksum());
    EXPECT_TRUE(m_container.File().Verify());
    EXPECT_EQ(m_container.Tree(),
              "2.1{1.5[7 bytes 6162637778797a] 3.1{} 1.6[6 bytes 646566676869]} 4.4[4 bytes 7461696c]");
}

// Writes to two siblings before either is brought up to date: the walk over the parent's
// children follows the open objects, not the stale size fields.
TEST_F(ZobrChunkTest, UpdatingAfterSeveralWritesFollowsTheOpenChildren)
{
    auto first = Child(Ident(1, 5));
    auto last = Child(Ident(1, 6));
    ASSERT_TRUE(first->Write(nullptr, 23, 3, "123"));
    ASSERT_TRUE(last->Write(nullptr, 22, 3, "456"));
    // The first child's header on disk still says 23 bytes while the chunk now takes 26. A walk by
    // that field would look for the next header three bytes too early.
    ASSERT_TRUE(last->UpdateChecksum());
    ASSERT_TRUE(first->UpdateChecksum());
    EXPECT_TRUE(m_container.File().Verify());
    EXPECT_EQ(m_container.Tree(), "2.1{1.5[6 bytes 616263313233] 3.1{} 1.6[5 bytes 6465343536]} 4.4[4 bytes 7461696c]");
}

TEST_F(ZobrChunkTest, FullDiskLeavesTheContainerAsItWas)
{
    auto middle = Child(Ident(3, 1));
    auto first = Child(Ident(1, 5));
    std::vector<std::uint8_t> const before = m_container.Bytes();
    // Ten bytes are spare, while the new child needs 20, the larger data size 17 and the write
    // ending at 50 needs 27. Each must fail before anything has moved.
    m_container.Store().SetCapacity(before.size() + 10);
    TestServices services;
    ZobrChunk child(*middle, Ident(5, 5), 0);
    EXPECT_FALSE(child.Create());
    EXPECT_FALSE(first->SetDataSize(20));
    EXPECT_FALSE(first->Write(nullptr, 30, 20, "01234567890123456789"));
    EXPECT_EQ(m_container.Bytes(), before);
    EXPECT_EQ(middle->Size(), 20u);
    EXPECT_EQ(first->Size(), 23u);
    EXPECT_TRUE(m_container.File().Verify());
    ASSERT_FALSE(services.Reports().empty());
    EXPECT_EQ(ReportedCodes(services).front(), kResizeFailed);
}

TEST_F(ZobrChunkTest, AChildWithoutItsParentFails)
{
    auto middle = Child(Ident(3, 1));
    auto grandchild = std::make_unique<ZobrChunk>(*middle, Ident(5, 5), 1);
    ASSERT_TRUE(grandchild->Create());
    // The grandchild outlives the object of its parent and must notice that instead of reaching
    // through it.
    middle.reset();
    TestServices services;
    EXPECT_EQ(grandchild->Parent(), nullptr);
    // A byte at offset 20 would grow the bare chunk, and growing needs the parent: hence the
    // failed resize as the first report. The last report comes from Open.
    EXPECT_FALSE(grandchild->Write(nullptr, 20, 1, "x"));
    EXPECT_FALSE(grandchild->Open(false, nullptr, ZobrChunk::kNoOffset));
    ASSERT_FALSE(services.Reports().empty());
    EXPECT_EQ(ReportedCodes(services).front(), kResizeFailed);
    EXPECT_EQ(ReportedCodes(services).back(), kNotOpen);
}

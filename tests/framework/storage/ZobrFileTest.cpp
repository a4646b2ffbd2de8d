/*
 * Checks the container file itself: its byte layout, what may be opened, the search among
 * top-level chunks, resizing, moving data, and how damaged, full or read-only files behave. The
 * file is an 18-byte header with magic, length, version and checksum, followed by chunks laid end
 * to end. ZobrFile works on a store held in memory, so a test can build an image, damage it at a
 * known offset and compare all bytes afterwards. Chunk objects refer to their file and have to
 * fail in an orderly way once it is gone.
 */
#include "TestContainer.h"
#include "ZobrImage.h"

#include "tests/support/TestServices.h"

#include "framework/storage/StorageEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using namespace Ravo::Omk;
using namespace Ravo::Omk::ZobrStorageEngineError;
using ZobrImage::Bytes;
using ZobrImage::Chunk;
using ZobrImage::Container;
using ZobrImage::Data;

namespace {

// These two codes belong to the general storage engine, not to the Zobr error names used above.
constexpr ErrorId kStorageTransferFailed = StorageEngineError::kTransferFailed;
// Number 0x22: there is no file to write to.
constexpr ErrorId kStorageNoOwner = StorageEngineError::kNoFileDirectory;

// Joins headers and chunks that were built one by one into the image of a whole file, in the order
// given.
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (auto const& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

}

// The layouts of a new file, one empty container chunk and one six-byte data chunk, byte for byte.
TEST(ZobrFileTest, NewFilesAndChunksAreLaidOutByteForByte)
{
    TestContainer empty;
    ASSERT_TRUE(empty.Opened());
    // Numbers are stored high byte first: four bytes of magic, the file length in eight (18, the
    // header alone), the version in two and the checksum in four, which is 0 without chunks.
    std::vector<std::uint8_t> const header = {'Z', 'O', 'B', 'R', 0, 0, 0, 0, 0, 0, 0, 18, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(empty.Bytes(), header);
    EXPECT_EQ(empty.File().Version(), 1);

    TestContainer one;
    ZobrChunk container(one.File(), Ident(1, 1), 0);
    ASSERT_TRUE(container.Create());
    // A chunk header holds type and id in two bytes each, the size in eight (20, counting the
    // header), then flags and checksum in four each.
    std::vector<std::uint8_t> const chunk = {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0};
    // The length is 18 + 20 = 38, and the file's checksum is the CRC of its only chunk header.
    EXPECT_EQ(one.Bytes(), Concat({ZobrImage::RawFileHeader(38, 1, ZobrImage::Crc(chunk.data(), 20)), chunk}));
    EXPECT_EQ(container.Position(), 18u);
    EXPECT_EQ(container.DataSize(), 0u);
    // A last chunk that is a bare header ends exactly at the end of the file, and is valid.
    EXPECT_TRUE(one.File().Verify());

    TestContainer six;
    ZobrChunk data(six.File(), Ident(1, 2), 1);
    ASSERT_TRUE(data.Create());
    // Data begins at offset 20, behind the header. Until UpdateChecksum runs, the size and
    // checksum on disk do not cover the six bytes, and the comparison with the built image would
    // fail.
    ASSERT_TRUE(data.Write(nullptr, 20, 6, "abcdef"));
    ASSERT_TRUE(data.UpdateChecksum());
    EXPECT_EQ(six.Bytes(), ZobrImage::Build({Data(1, 2, "abcdef")}));
    EXPECT_EQ(six.Bytes().size(), 18u + 26u);
    // The chunk starts at 18 and its checksum lies 16 bytes into its header. It covers the data
    // only; the header itself is covered by the level above.
    EXPECT_EQ(ZobrImage::GetU32(six.Bytes(), 18 + 16), ZobrImage::Crc(Bytes("abcdef").data(), 6));
    EXPECT_TRUE(six.File().Verify());
}

TEST(ZobrFileTest, OpenRejectsWhatIsNoContainer)
{
    std::vector<std::uint8_t> const valid = ZobrImage::Build({Container(1, 1)});
    // Overwrites the length field, the eight bytes at offset 4.
    auto withLength = [&](std::uint64_t length) {
        std::vector<std::uint8_t> bytes = valid;
        ZobrImage::PutU64(bytes, 4, length);
        return bytes;
    };
    auto withByte = [&](std::size_t offset, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = valid;
        bytes[offset] = value;
        return bytes;
    };
    struct Row {
        char const* name;
        std::vector<std::uint8_t> bytes;
        bool create;
        int reports;
    };
    // The valid image is 38 bytes long and its length field must match exactly. Byte 13 is the low
    // byte of the version, of which only 1 is accepted, and seventeen bytes are one too few for a
    // header. The row with create set shows that creation does not replace a file that is already
    // there but unusable.
    Row const rows[] = {
        {"length one short", withLength(valid.size() - 1), false, 2},
        {"length one long", withLength(valid.size() + 1), true, 2},
        {"version 2", withByte(13, 2), false, 2},
        {"version 0", withByte(13, 0), false, 2},
        {"magic in lower case", withByte(0, 'z'), false, 2},
        {"magic cut by a zero", withByte(3, 0), false, 2},
        {"seventeen bytes", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 17), false, 2},
        {"empty without create", {}, false, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestServices services;
        ZobrFile file;
        EXPECT_FALSE(file.Open(std::make_unique<MemoryZobrStore>("archive.zob", row.bytes), row.create));
        EXPECT_FALSE(file.IsOpen());
        // The same report is expected once or twice, depending on the row, with the name of the
        // store as its context.
        std::vector<RecordedReport> const expected(row.reports, RecordedReport(kNotAContainer, "archive.zob"));
        EXPECT_TRUE(services.ReportsAre(expected));
    }
}

TEST(ZobrFileTest, ASecondOpenFailsAndKeepsTheFirst)
{
    TestContainer container(ZobrImage::Build({Container(1, 1)}), true, "first.zob");
    ASSERT_TRUE(container.Opened());
    TestServices services;
    EXPECT_FALSE(container.File().Open(std::make_unique<MemoryZobrStore>("second.zob"), true));
    // The report names the file that is already open, not the one that was refused.
    EXPECT_TRUE(services.ReportsAre({{kAlreadyOpen, "first.zob"}}));
    EXPECT_EQ(container.File().Store()->Name(), "first.zob");
    EXPECT_TRUE(container.File().Verify());
}

TEST(ZobrFileTest, CreateChunkAppendsAtTheEndAndUpdatesTheHeader)
{
    TestContainer container(ZobrImage::Build({Data(1, 1, "xyz"), Container(2, 1, {Data(3, 1, "q")})}));
    // 18 + 23 + 41 = 82 bytes: the header, the chunk with "xyz" and the container with its 21-byte
    // child. The new chunk has to start there.
    std::uint64_t const oldSize = container.Bytes().size();
    ZobrChunk chunk(container.File(), Ident(7, 9), 0x100);
    ASSERT_TRUE(chunk.Create());
    EXPECT_EQ(chunk.Position(), oldSize);
    EXPECT_EQ(chunk.Size(), 20u);
    EXPECT_EQ(container.Bytes().size(), oldSize + 20);
    // Flags 0x100 appear as 256 in the tree.
    EXPECT_EQ(container.Tree(), "1.1[3 bytes 78797a] 2.1{3.1[1 bytes 71]} 7.9/256{}");
    // The checksum kept in the object and the one stored at offset 14 must agree right after the
    // creation.
    EXPECT_EQ(ZobrImage::GetU32(container.Bytes(), 14), container.File().HeaderCrc());
}

TEST(ZobrFileTest, FindChunkMatchesIdentsWithWildcardsInFileOrder)
{
    TestContainer container(
        ZobrImage::Build({Data(5, 1, "a"), Data(2, 1, "bb"), Data(5, 2, "ccc"), Container(3, 3)}));
    // Each chunk takes 20 bytes plus its data, so the four start at 18, 39, 61 and 84.
    std::uint64_t const first = 18, second = first + 21, third = second + 22, fourth = third + 23;
    ZobrChunk anchor(container.File(), Ident(5, 1), 0);
    // The anchor has to be found first, because a search after it starts from the place where it
    // lies.
    ASSERT_TRUE(container.File().FindChunk(anchor, nullptr, ZobrFile::kNoOffset));

    struct Row {
        char const* name;
        Ident ident;
        ZobrChunk* after;
        std::uint64_t from;
        std::uint64_t position;  // 0: not found
    };
    // `from` counts from the end of the file header, hence second - 18 = 21 for the second chunk,
    // and the chunk at that place is itself a candidate. `after` leaves its chunk out: behind
    // (5,1) the next of type 5 is (5,2).
    Row const rows[] = {
        {"any", Ident(0, 0), nullptr, ZobrFile::kNoOffset, first},
        {"any of type 5", Ident(5, 0), nullptr, ZobrFile::kNoOffset, first},
        {"exact", Ident(5, 2), nullptr, ZobrFile::kNoOffset, third},
        {"any id 3", Ident(0, 3), nullptr, ZobrFile::kNoOffset, fourth},
        {"from the first chunk", Ident(2, 0), nullptr, 0, second},
        {"from the second chunk", Ident(0, 0), nullptr, second - 18, second},
        {"after the first", Ident(5, 0), &anchor, ZobrFile::kNoOffset, third},
        {"missing", Ident(9, 9), nullptr, ZobrFile::kNoOffset, 0},
        {"from past the end", Ident(0, 0), nullptr, 1000, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestServices services;
        ZobrChunk chunk(container.File(), row.ident, 0);
        bool const found = container.File().FindChunk(chunk, row.after, row.from);
        EXPECT_EQ(found, row.position != 0);
        if (found) {
            EXPECT_EQ(chunk.Position(), row.position);
        }
        // A miss is silent at this level; the report about a chunk that was not found comes from
        // ZobrChunk::Open.
        EXPECT_TRUE(services.Reports().empty());
    }
}

TEST(ZobrFileTest, ResizingAChunkMovesEveryChunkBehindIt)
{
    TestContainer container(ZobrImage::Build({Data(1, 1, "0123456789"), Data(1, 2, "abcde"), Data(1, 3, "ABCDEFG")}));
    std::vector<std::uint8_t> const original = container.Bytes();
    ZobrChunk a(container.File(), Ident(1, 1), 0);
    ZobrChunk b(container.File(), Ident(1, 2), 0);
    ZobrChunk c(container.File(), Ident(1, 3), 0);
    ASSERT_TRUE(a.Open(false, nullptr, ZobrChunk::kNoOffset));
    ASSERT_TRUE(b.Open(false, nullptr, ZobrChunk::kNoOffset));
    ASSERT_TRUE(c.Open(false, nullptr, ZobrChunk::kNoOffset));
    // The chunks are 30, 25 and 27 bytes long and start at 18, 48 and 73. Growing the first by 60
    // puts the second at 108, beyond the old place of the third.
    std::uint64_t const bAt = b.Position(), cAt = c.Position();

    // More than the distance to the last chunk: each follower moves once, by the same amount.
    ASSERT_TRUE(container.File().ResizeChunk(a, a.Size() + 60));
    EXPECT_EQ(a.Size(), 30u + 60u);
    EXPECT_EQ(b.Position(), bAt + 60);
    EXPECT_EQ(c.Position(), cAt + 60);
    EXPECT_EQ(container.Bytes().size(), original.size() + 60);
    // Headers and data of the followers must arrive unchanged, only 60 bytes further on.
    EXPECT_TRUE(std::equal(original.begin() + bAt, original.end(), container.Bytes().begin() + bAt + 60));

    // Shrinking back to 30 has to restore the image byte for byte, including the length and the
    // checksum in the file header.
    ASSERT_TRUE(container.File().ResizeChunk(a, 30));
    EXPECT_EQ(b.Position(), bAt);
    EXPECT_EQ(c.Position(), cAt);
    EXPECT_EQ(container.Bytes(), original);
}

// A full disk refuses the growth before anything moves: the container stays as it was.
TEST(ZobrFileTest, GrowingOnAFullDiskLeavesTheFileAsItWas)
{
    TestContainer container(ZobrImage::Build({Data(1, 1, "0123456789"), Data(1, 2, "abcde")}));
    std::vector<std::uint8_t> const original = container.Bytes();
    ZobrChunk a(container.File(), Ident(1, 1), 0), b(container.File(), Ident(1, 2), 0);
    ASSERT_TRUE(a.Open(false, nullptr, ZobrChunk::kNoOffset));
    ASSERT_TRUE(b.Open(false, nullptr, ZobrChunk::kNoOffset));
    std::uint64_t const bAt = b.Position();
    // Five bytes are spare: growing by six must fail, and the write of five at the end fits
    // exactly.
    container.Store().SetCapacity(original.size() + 5);

    TestServices services;
    EXPECT_FALSE(container.File().ResizeChunk(a, a.Size() + 6));
    EXPECT_EQ(ReportedCodes(services), std::vector<ErrorId>{kResizeFailed});
    // A write past the end has to get its room first. If the bytes went out before the growth was
    // granted, the follower's header would be overwritten.
    EXPECT_FALSE(a.Write(nullptr, a.Size(), 6, "uvwxyz"));
    EXPECT_EQ(container.Bytes(), original);
    EXPECT_EQ(a.Size(), 30u);
    EXPECT_EQ(b.Position(), bAt);
    EXPECT_TRUE(container.File().Verify());

    // The refusals left no trace, so the same objects can go on and fill the store to its limit.
    EXPECT_TRUE(a.Write(nullptr, a.Size(), 5, "vwxyz"));
    EXPECT_TRUE(a.UpdateChecksum());
    EXPECT_EQ(container.Tree(), "1.1[15 bytes 3031323334353637] 1.2[5 bytes 6162636465]");
}

TEST(ZobrFileTest, ResizeRefusesSizesBelowAHeader)
{
    TestContainer container(ZobrImage::Build({Data(1, 1, "0123456789")}));
    std::vector<std::uint8_t> const original = container.Bytes();
    ZobrChunk a(container.File(), Ident(1, 1), 0);
    ASSERT_TRUE(a.Open(false, nullptr, ZobrChunk::kNoOffset));
    TestServices services;
    // One byte less than a header is refused, even though shrinking needs no room.
    EXPECT_FALSE(container.File().ResizeChunk(a, 19));
    EXPECT_TRUE(services.ReportsAre({{kResizeFailed, "1.1"}}));
    EXPECT_EQ(container.Bytes(), original);
}

TEST(ZobrFileTest, ReadChunkPastTheEndIsRefusedWithoutAReport)
{
    TestContainer container(ZobrImage::Build({Data(1, 1, "0123456789")}));
    std::uint64_t const size = container.Bytes().size();
    std::uint8_t buffer[16];
    TestServices services;
    // Ten bytes are left, and asking for eleven fails as a whole instead of being cut short. That
    // differs from ZobrChunk::Read, which cuts the length at the chunk's end and reports a start
    // beyond it.
    EXPECT_FALSE(container.File().ReadChunk(nullptr, size - 10, 11, buffer));
    EXPECT_TRUE(services.Reports().empty());
    ASSERT_TRUE(container.File().ReadChunk(nullptr, size - 10, 10, buffer));
    EXPECT_EQ(std::memcmp(buffer, "0123456789", 10), 0);
}

TEST(ZobrFileTest, MoveDataMatchesACopyThroughASeparateBuffer)
{
    // The fixed seed repeats the same bytes on each run, and random content makes a shift or a
    // block copied twice visible.
    std::mt19937 random(5);
    std::string body(300100, '\0');
    for (char& c : body)
        c = char(random());
    TestContainer container(ZobrImage::Build({Data(1, 1, body)}));
    std::vector<std::uint8_t> expected = container.Bytes();

    struct Row {
        char const* name;
        std::uint64_t from;
        std::uint64_t to;
        std::uint64_t length;
    };
    // In the first two rows source and target overlap almost completely, so the direction of the
    // copy matters: moving up from the front would overwrite bytes not read yet, and so would
    // moving down from the back. The last row has no overlap. The ranges start at 40 or later,
    // behind the file and chunk headers.
    Row const rows[] = {
        {"up by 10", 100, 110, 300000},
        {"down by 10", 110, 100, 300000},
        {"up past itself", 40, 200000, 100000},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(container.File().MoveData(row.from, row.to, row.length));
        // The copy in a buffer of its own is correct whatever the overlap. The expected image
        // carries over from row to row, as the file's content does.
        std::vector<std::uint8_t> const copy(expected.begin() + row.from, expected.begin() + row.from + row.length);
        std::copy(copy.begin(), copy.end(), expected.begin() + row.to);
        EXPECT_EQ(container.Bytes(), expected);
    }
}

TEST(ZobrFileTest, DestroyingTheFileLeavesItsChunksFailing)
{
    auto container = std::make_unique<TestContainer>(ZobrImage::Build({Container(2, 1, {Data(3, 1, "q")})}));
    ZobrChunk parent(container->File(), Ident(2, 1), 0);
    ASSERT_TRUE(parent.Open(false, nullptr, ZobrChunk::kNoOffset));
    ZobrChunk child(parent, Ident(3, 1), 0);
    ASSERT_TRUE(child.Open(false, nullptr, ZobrChunk::kNoOffset));
    // Both chunk objects outlive the file here. From now on each call must fail through a report
    // instead of reaching for the file.
    container.reset();

    TestServices services;
    std::uint8_t buffer[4];
    EXPECT_FALSE(parent.Read(nullptr, 20, 1, buffer));
    EXPECT_FALSE(child.Read(nullptr, 20, 1, buffer));
    EXPECT_FALSE(child.Write(nullptr, 20, 1, "x"));
    EXPECT_FALSE(parent.SetDataSize(0));
    std::vector<ErrorId> const codes = ReportedCodes(services);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), kNotOpen);
    // The first report comes from the first call, so it carries the ident of the parent.
    EXPECT_EQ(services.Reports()[0].context, "2.1");

    services.ClearReports();
    // A file object that has no store yet counts as not writable, and asking reports that there is
    // nothing to write to.
    ZobrFile unopened;
    ZobrChunk orphan(unopened, Ident(1, 1), 0);
    EXPECT_FALSE(orphan.Writable());
    EXPECT_TRUE(services.ReportsAre({{kStorageNoOwner, "ZobrFile::Writeable"}}));
}

// A read-only container computes its checksums but writes nothing.
TEST(ZobrFileTest, AReadOnlyContainerWritesNothing)
{
    std::vector<std::uint8_t> bytes = ZobrImage::Build({Data(1, 1, "abc")});
    // Both stored checksums, the file's at 14 and the chunk's at 18 + 16, are set to 0, so a
    // computed value can be told from a stored one.
    ZobrImage::PutU32(bytes, 14, 0);
    ZobrImage::PutU32(bytes, 18 + 16, 0);
    TestContainer container(bytes, false);
    ASSERT_TRUE(container.Opened());
    ZobrChunk chunk(container.File(), Ident(1, 1), 0);
    EXPECT_FALSE(chunk.Writable());
    ASSERT_TRUE(chunk.Open(false, nullptr, ZobrChunk::kNoOffset));
    // Succeeds without writing: the chunk object holds the computed checksum while the file keeps
    // its zero.
    EXPECT_TRUE(chunk.UpdateChecksum());
    EXPECT_EQ(chunk.Crc(), ZobrImage::Crc(Bytes("abc").data(), 3));
    EXPECT_TRUE(container.File().UpdateHeader());
    EXPECT_EQ(container.Bytes(), bytes);
    // The stored checksums stay what the file holds, so verification still finds them wrong.
    EXPECT_EQ(container.File().HeaderCrc(), 0u);
    {
        // Takes the reports of the failing verification, so they do not mix with those of the
        // refused creation below.
        TestServices verifying;
        EXPECT_FALSE(container.File().Verify());
    }

    TestServices services;
    ZobrChunk created(container.File(), Ident(2, 2), 0);
    EXPECT_FALSE(created.Create());
    // The refused write is reported first and the creation that needed it second.
    EXPECT_EQ(ReportedCodes(services), (std::vector<ErrorId>{kStorageTransferFailed, kCreateFailed}));
    EXPECT_EQ(container.Bytes(), bytes);
}

// Damaged files, each with a correct length field: Verify fails with a report, the walks of
// FindChunk and UpdateHeader end, and nothing is written.
TEST(ZobrFileTest, DamagedFilesFailCleanly)
{
    std::vector<std::uint8_t> const valid =
        ZobrImage::Build({Data(1, 1, "abcdef"), Container(2, 1, {Data(3, 1, "xy"), Container(3, 2)})});
    // The offsets are 44 for the container (2,1), 64 for its first child and 86 for (3,2). The
    // last is named `grandchild` but is the second child of the same container. The file ends at
    // 106.
    std::size_t const second = 18 + 26, child = second + 20, grandchild = child + 22;
    auto poke64 = [&](std::size_t offset, std::uint64_t value) {
        std::vector<std::uint8_t> bytes = valid;
        ZobrImage::PutU64(bytes, offset, value);
        return bytes;
    };
    // Turns one bit over and leaves the length as it is.
    auto flip = [&](std::size_t offset) {
        std::vector<std::uint8_t> bytes = valid;
        bytes[offset] ^= 0x40;
        return bytes;
    };
    // Five bytes are too few for another chunk header. The length field is set to match, so that
    // the file opens and the layout check has to notice them.
    std::vector<std::uint8_t> trailing = valid;
    trailing.insert(trailing.end(), 5, 0);
    ZobrImage::PutU64(trailing, 4, trailing.size());

    struct Row {
        char const* name;
        std::vector<std::uint8_t> bytes;
        ErrorId code;
    };
    // The flipped bytes lie in data, checksums or flags, so the layout holds and only a checksum
    // can tell. The sizes break the layout: below 20 there is no room for a header, and a child of
    // 43 bytes is one more than the 42 its parent has left. The wrapping size would give an end
    // that lies before the chunk's start.
    Row const rows[] = {
        {"a body byte changed", flip(18 + 22), kChecksumMismatch},
        {"the header CRC changed", flip(15), kChecksumMismatch},
        {"a child's CRC changed", flip(child + 17), kChecksumMismatch},
        {"a grandchild's flags changed", flip(grandchild + 14), kChecksumMismatch},
        {"top-level size 0", poke64(second + 4, 0), kBadLayout},
        {"top-level size 19", poke64(second + 4, 19), kBadLayout},
        {"top-level size past the end", poke64(second + 4, 1000), kBadLayout},
        {"top-level size wrapping around", poke64(18 + 4, ~std::uint64_t(0) - 10), kBadLayout},
        {"child size 0", poke64(child + 4, 0), kBadLayout},
        {"child size 19", poke64(child + 4, 19), kBadLayout},
        {"child size past its parent", poke64(child + 4, 43), kBadLayout},
        {"a few bytes after the last chunk", trailing, kBadLayout},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestContainer container(row.bytes);
        ASSERT_TRUE(container.Opened());
        TestServices services;
        EXPECT_FALSE(container.File().Verify());
        ASSERT_FALSE(services.Reports().empty());
        // Only the last report is compared, so others may come before it.
        EXPECT_EQ(ReportedCodes(services).back(), row.code);

        ZobrChunk missing(container.File(), Ident(9, 9), 0);
        EXPECT_FALSE(container.File().FindChunk(missing, nullptr, ZobrFile::kNoOffset));
        // UpdateHeader and Create walk the top level only, where a broken child size does not
        // show. The rows about children are told apart by names that begin with "child", so
        // renaming a row changes what is tested.
        if (row.code == kBadLayout && std::string(row.name).rfind("child", 0) != 0) {
            EXPECT_FALSE(container.File().UpdateHeader());
            ZobrChunk added(container.File(), Ident(1, 1), 0);
            EXPECT_FALSE(added.Create());
        }
        // Neither the failed walks nor the refused creation may have touched the damaged file.
        EXPECT_EQ(container.Bytes(), row.bytes);
    }
}

// Containers nested as deep as the bytes allow are checked without exhausting the stack.
TEST(ZobrFileTest, DeepNestingIsVerified)
{
    // 20000 levels of 20 bytes each make 400000 bytes. A check that called itself once for each
    // level would need as many stack frames.
    constexpr std::size_t kDepth = 20000;
    std::vector<std::uint8_t> headers(kDepth * 20);
    // Each level holds the next one only: its CRC is the CRC of that one's header.
    std::vector<std::uint8_t> child = ZobrImage::RawHeader(1, 1, 20, 0, 0);
    // Built from the inside out, since a header can be written only when the checksum of the one
    // below is known. The first pass stores the innermost header at level 19999 and prepares a
    // size of 40 for the level above; the last prepares 400000 for level 0, which is stored after
    // the loop.
    for (std::size_t level = kDepth; level-- > 1;) {
        std::memcpy(&headers[level * 20], child.data(), 20);
        child = ZobrImage::RawHeader(1, 1, 20 * (kDepth - level + 1), 0, ZobrImage::Crc(child.data(), 20));
    }
    std::memcpy(&headers[0], child.data(), 20);
    std::vector<std::uint8_t> const bytes =
        Concat({ZobrImage::RawFileHeader(18 + headers.size(), 1, ZobrImage::Crc(child.data(), 20)), headers});
    TestContainer container(bytes);
    ASSERT_TRUE(container.Opened());
    EXPECT_TRUE(container.File().Verify());
}

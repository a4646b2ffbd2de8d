/*
 * Exercises a stream over a caller's buffer: values of one to eight bytes, runs of bytes, byte
 * order and write protection. The rule behind most checks is that an operation moves all its bytes
 * or none, and a refused one returns 0 and keeps the position. A refused value read also sets its
 * output to zero, while a refused run leaves the destination as it was. One table of bounds drives
 * both the read and the write test.
 */
#include "framework/storage/Stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace Ravo::Omk;

namespace {

// Runs one value read or write of the given width (1, 2, 4 or 8 bytes).
std::uint32_t ReadWidth(Stream& stream, int width, std::uint64_t& out)
{
    std::uint32_t read = 0;
    switch (width) {
    // Each local starts with a non-zero pattern, so a zero in out after a refused read proves that
    // the stream cleared the value itself.
    case 1: { std::uint8_t v = 0xAB; read = stream.ReadU8(v); out = v; break; }
    case 2: { std::uint16_t v = 0xABAB; read = stream.ReadU16(v); out = v; break; }
    case 4: { std::uint32_t v = 0xABABABAB; read = stream.ReadU32(v); out = v; break; }
    default: { std::uint64_t v = ~0ull; read = stream.ReadU64(v); out = v; break; }
    }
    return read;
}

// Narrow widths keep the low bytes of the value: 0x0102030405060708 at width 2 writes 0x0708.
std::uint32_t WriteWidth(Stream& stream, int width, std::uint64_t value)
{
    switch (width) {
    case 1: return stream.WriteU8(std::uint8_t(value));
    case 2: return stream.WriteU16(std::uint16_t(value));
    case 4: return stream.WriteU32(std::uint32_t(value));
    default: return stream.WriteU64(value);
    }
}

// One bounds case: a stream of size bytes, moved on by skip, then one value of the given width. It
// fits when skip + width is at most size: 2 + 2 fits in 4, 3 + 2 does not.
struct BoundsRow {
    char const* name;
    std::uint64_t size;
    std::uint32_t skip;
    int width;
    bool fits;
};

constexpr BoundsRow kBoundsRows[] = {
    {"u8 last byte", 4, 3, 1, true},
    {"u8 at end", 4, 4, 1, false},
    {"u16 reaches end", 4, 2, 2, true},
    {"u16 one past", 4, 3, 2, false},
    {"u32 on three bytes", 3, 0, 4, false},
    {"u32 whole", 4, 0, 4, true},
    {"u64 whole", 8, 0, 8, true},
    {"u64 one short", 9, 2, 8, false},
    {"empty stream", 0, 0, 1, false},
};

}

TEST(StreamTest, ValueReadsGoAheadOnlyWhenTheValueFits)
{
    // The array is larger than the largest row size, 9, so the memory behind the stream's end
    // still belongs to the test. Its bytes are distinct and not zero.
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(0x11 * (i + 1));
    for (BoundsRow const& row : kBoundsRows) {
        SCOPED_TRACE(row.name);
        Stream stream(bytes.data(), row.size, false);
        std::array<std::uint8_t, 16> skipped{};
        // Reading skip bytes moves the position. With skip 0 the call returns 0, which here equals
        // the request.
        ASSERT_EQ(stream.ReadBytes(skipped.data(), row.skip), row.skip);
        std::uint64_t out = 0;
        std::uint32_t const read = ReadWidth(stream, row.width, out);
        if (row.fits) {
            EXPECT_EQ(read, std::uint32_t(row.width));
            EXPECT_EQ(stream.Position(), row.skip + row.width);
            // Without swap the first byte in memory is the lowest byte of the value, whatever the
            // width.
            EXPECT_EQ(out & 0xFF, bytes[row.skip]);
        } else {
            EXPECT_EQ(read, 0u);
            EXPECT_EQ(out, 0u);
            EXPECT_EQ(stream.Position(), row.skip);
        }
    }
}

TEST(StreamTest, ValueWritesStoreNothingWhenTheValueDoesNotFit)
{
    for (BoundsRow const& row : kBoundsRows) {
        SCOPED_TRACE(row.name);
        std::array<std::uint8_t, 16> bytes;
        // 0xEE appears in none of the bytes written below, so any byte that no longer holds it was
        // touched.
        bytes.fill(0xEE);
        Stream stream(bytes.data(), row.size, true);
        std::array<std::uint8_t, 16> const zeros{};
        ASSERT_EQ(stream.WriteBytes(zeros.data(), row.skip), row.skip);
        std::uint32_t const written = WriteWidth(stream, row.width, 0x0102030405060708ull);
        // A refused write ends where the skip ended, so the loop below also checks that no part of
        // the value was stored.
        std::uint32_t const end = row.fits ? row.skip + row.width : row.skip;
        EXPECT_EQ(written, row.fits ? std::uint32_t(row.width) : 0u);
        EXPECT_EQ(stream.Position(), end);
        for (std::size_t i = end; i < bytes.size(); ++i)
            EXPECT_EQ(bytes[i], 0xEE) << "byte " << i << " was touched";
    }
}

TEST(StreamTest, ASecondReadAtTheEndRefusesAndKeepsThePosition)
{
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    Stream stream(bytes, sizeof bytes, true);
    std::uint16_t first = 0;
    ASSERT_EQ(stream.ReadU16(first), 2u);
    ASSERT_EQ(stream.ReadU16(first), 2u);
    EXPECT_EQ(first, 0x0304);
    EXPECT_EQ(stream.Position(), 4u);
    // The non-zero start value shows that the refused read clears the output.
    std::uint16_t second = 0x5555;
    EXPECT_EQ(stream.ReadU16(second), 0u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(stream.Position(), 4u);
}

TEST(StreamTest, ByteRunsMoveAllOrNothing)
{
    std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Stream stream(bytes, sizeof bytes, false);
    std::uint8_t skipped[4];
    ASSERT_EQ(stream.ReadBytes(skipped, 4), 4u);

    std::uint8_t destination[5] = {9, 9, 9, 9, 9};
    // Five bytes are asked for with four left: not even those four are copied.
    EXPECT_EQ(stream.ReadBytes(destination, 5), 0u);
    EXPECT_EQ(destination[0], 9);
    EXPECT_EQ(stream.Position(), 4u);
    std::uint8_t const source[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(stream.WriteBytes(source, 5), 0u);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(stream.Position(), 4u);

    // An empty run returns 0, as a refusal does, so callers cannot tell the two apart by the
    // result.
    EXPECT_EQ(stream.ReadBytes(destination, 0), 0u);
    EXPECT_EQ(stream.Position(), 4u);
    EXPECT_EQ(stream.ReadBytes(destination, 4), 4u);
    EXPECT_EQ(destination[3], 8);
    EXPECT_EQ(stream.Position(), 8u);
}

TEST(StreamTest, SwapSelectsBigEndianAndLittleEndianOtherwise)
{
    struct Row {
        bool swap;
        std::array<std::uint8_t, 10> expected;
    };
    Row const rows[] = {
        {true, {0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8}},
        {false, {0x34, 0x12, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.swap ? "swap" : "no swap");
        std::array<std::uint8_t, 10> bytes{};
        Stream writer(bytes.data(), bytes.size(), row.swap);
        ASSERT_EQ(writer.WriteU16(0x1234), 2u);
        // The eight-byte value starts at offset 2, so the stream has to work at unaligned
        // addresses too.
        ASSERT_EQ(writer.WriteU64(0x0102030405060708ull), 8u);
        EXPECT_EQ(bytes, row.expected);

        // The cast to a const pointer picks the read-only constructor, so the reader cannot change
        // the bytes it checks.
        Stream reader(static_cast<void const*>(bytes.data()), bytes.size(), row.swap);
        std::uint16_t small = 0;
        std::uint64_t large = 0;
        EXPECT_EQ(reader.ReadU16(small), 2u);
        EXPECT_EQ(reader.ReadU64(large), 8u);
        EXPECT_EQ(small, 0x1234);
        EXPECT_EQ(large, 0x0102030405060708ull);
    }
}

TEST(StreamTest, ChangingSwapAffectsOnlyLaterReads)
{
    std::uint8_t const bytes[8] = {'B', 'M', 0x10, 0, 0, 0, 0x12, 0x34};
    Stream stream(bytes, sizeof bytes, true);
    std::uint16_t signature = 0;
    ASSERT_EQ(stream.ReadU16(signature), 2u);
    // The bytes 42 4D were read as 0x424D with swap on. With it off, 10 00 00 00 gives 0x10 and 12
    // 34 gives 0x3412.
    stream.SetSwap(false);
    std::uint32_t size = 0;
    std::uint16_t last = 0;
    ASSERT_EQ(stream.ReadU32(size), 4u);
    ASSERT_EQ(stream.ReadU16(last), 2u);
    EXPECT_EQ(signature, 0x424D);
    EXPECT_EQ(size, 0x10u);
    EXPECT_EQ(last, 0x3412);
}

TEST(StreamTest, AReadOnlyStreamRefusesWrites)
{
    std::uint8_t const bytes[4] = {1, 2, 3, 4};
    Stream stream(static_cast<void const*>(bytes), sizeof bytes, false);
    EXPECT_EQ(stream.WriteU8(9), 0u);
    EXPECT_EQ(stream.WriteBytes("ab", 2), 0u);
    EXPECT_EQ(stream.Position(), 0u);
    std::uint32_t value = 0;
    // The refused writes left the position at 0, so all four bytes can still be read.
    EXPECT_EQ(stream.ReadU32(value), 4u);
    EXPECT_EQ(value, 0x04030201u);
}

TEST(StreamTest, SwapBytesReversesTheBytes)
{
    EXPECT_EQ(SwapBytes32(0x01020304u), 0x04030201u);
    EXPECT_EQ(SwapBytes64(0x0102030405060708ull), 0x0807060504030201ull);
    // The static_assert also requires the function to be usable in constant expressions.
    static_assert(SwapBytes64(SwapBytes64(0x1122334455667788ull)) == 0x1122334455667788ull);
}

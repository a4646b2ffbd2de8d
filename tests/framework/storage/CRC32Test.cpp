/*
 * Checks a CRC-32 implementation against fixed vectors, a bit-by-bit calculation and zlib. The
 * CRC32 class is fed whole blocks, single bytes and random pieces, which must all give one value.
 * The table and folding functions beneath it work on the raw state, so tests calling them pass in
 * the starting value of all ones and invert the result themselves. Random input comes from fixed
 * seeds, so a failing case can be repeated.
 */
#include "framework/storage/CRC32.h"
#include "framework/storage/CRC32Forms.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The definition of the CRC, one bit at a time: the oracle for the table-driven code.
std::uint32_t BitwiseCrc(std::uint8_t const* bytes, std::size_t count)
{
    // With no input the state stays all ones, and the final inversion turns it into 0, the value
    // expected for an empty run.
    std::uint32_t state = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        state ^= bytes[i];
        // Bits leave from the low end. 0u - (state & 1) is all ones when the outgoing bit is 1 and
        // zero otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            state = (state >> 1) ^ (0xEDB88320u & (0u - (state & 1)));
    }
    return ~state;
}

std::uint32_t BlockCrc(void const* bytes, std::size_t count)
{
    CRC32 crc;
    crc.Update(bytes, count);
    return crc.Value();
}

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

}

TEST(CRC32Test, KnownVectors)
{
    struct Row {
        char const* name;
        std::string bytes;
        std::uint32_t crc;
    };
    Row const rows[] = {
        {"empty", "", 0x00000000u},
        {"check value", "123456789", 0xCBF43926u},
        {"zeros and a one", std::string("\x00\x01\x00\x00\x00\x00", 6), 0x8CA28813u},
        {"sentence", "The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BlockCrc(row.bytes.data(), row.bytes.size()), row.crc);
        CRC32 crc;
        // The cast selects the single-byte overload, so each row checks both ways of feeding.
        for (char c : row.bytes)
            crc.Update(std::uint8_t(c));
        EXPECT_EQ(crc.Value(), row.crc);
    }
}

TEST(CRC32Test, TableFollowsThePolynomial)
{
    EXPECT_EQ(kCrcTable[0], 0u);
    EXPECT_EQ(kCrcTable[1], 0x77073096u);
    // Entry 128 is 0x80: seven shifts bring its bit down to 1, and the eighth shifts it out and
    // leaves the bare polynomial.
    EXPECT_EQ(kCrcTable[128], 0xEDB88320u);
    EXPECT_EQ(kCrcTable[255], 0x2D02EF8Du);
}

// The several-bytes-per-step path against the bitwise definition and zlib, at every length
// up to a few steps, at every alignment, and for longer runs.
TEST(CRC32Test, BlockUpdateMatchesTheBitwiseDefinitionAndZlib)
{
    // The furthest read ends at 7 + 65536 = 65543, inside the 70000 bytes.
    std::vector<std::uint8_t> const bytes = RandomBytes(70000, 12);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (std::size_t n : {63, 64, 65, 1000, 4097, 65536})
        lengths.push_back(n);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t length : lengths) {
            SCOPED_TRACE("offset " + std::to_string(offset) + " length " + std::to_string(length));
            std::uint8_t const* start = bytes.data() + offset;
            std::uint32_t const expected = BitwiseCrc(start, length);
            ASSERT_EQ(BlockCrc(start, length), expected);
            ASSERT_EQ(std::uint32_t(crc32(0, start, uInt(length))), expected);
        }
    }
}

TEST(CRC32Test, FeedingInPiecesGivesTheSameValue)
{
    std::vector<std::uint8_t> const bytes = RandomBytes(5000, 7);
    std::uint32_t const whole = BlockCrc(bytes.data(), bytes.size());
    std::mt19937 random(3);
    for (int trial = 0; trial < 20; ++trial) {
        CRC32 crc;
        std::size_t done = 0;
        while (done < bytes.size()) {
            // Pieces are 0 to 36 bytes long, cut to what is left. An empty piece must leave the
            // state alone, and a piece of one byte goes through the other overload, so both are
            // mixed in one run.
            std::size_t piece = std::min<std::size_t>(random() % 37, bytes.size() - done);
            if (piece == 1)
                crc.Update(bytes[done]);
            else
                crc.Update(bytes.data() + done, piece);
            done += piece;
        }
        EXPECT_EQ(crc.Value(), whole) << "trial " << trial;
    }
}

// Each way of advancing the state, as CRC32::Update picks one by the CPU, against the other and
// zlib at every length up to 4 KiB from every alignment within a vector's width.
TEST(CRC32Test, FoldingAndTableFormsAgreeWithZlibAtEveryLengthAndAlignment)
{
    bool const folding = CrcFoldingAvailable();
    // The 16 extra bytes leave room for the largest offset, 15, at the full length of 4096.
    std::vector<std::uint8_t> const bytes = RandomBytes(4096 + 16, 21);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        std::uint8_t const* start = bytes.data() + offset;
        for (std::size_t length = 0; length <= 4096; ++length) {
            std::uint32_t const expected = std::uint32_t(crc32(0, start, uInt(length)));
            std::uint32_t const byTable = ~AdvanceCrcByTable(0xFFFFFFFFu, start, length);
            // Without CPU support the expected value stands in, so only the table form is really
            // compared.
            std::uint32_t const byFolding =
                folding ? ~AdvanceCrcByFolding(0xFFFFFFFFu, start, length) : expected;
            if (byTable != expected || byFolding != expected)
                FAIL() << "offset " << offset << " length " << length;
        }
    }
}

// The folding form continues from any state, as a run fed in pieces needs.
TEST(CRC32Test, FoldingContinuesFromAnyState)
{
    // The folding form must not be called on a CPU that lacks the instruction.
    if (!CrcFoldingAvailable())
        GTEST_SKIP() << "the CPU has no carry-less multiplication";
    std::vector<std::uint8_t> const bytes = RandomBytes(3000, 5);
    for (std::size_t split : {0, 1, 63, 64, 65, 1000, 2999}) {
        // The state is handed over raw, without the final inversion. A split of 0 continues from
        // the starting value, and 2999 leaves a single byte to fold.
        std::uint32_t const state = AdvanceCrcByTable(0xFFFFFFFFu, bytes.data(), split);
        EXPECT_EQ(AdvanceCrcByFolding(state, bytes.data() + split, bytes.size() - split),
                  AdvanceCrcByTable(state, bytes.data() + split, bytes.size() - split))
            << "split " << split;
    }
}

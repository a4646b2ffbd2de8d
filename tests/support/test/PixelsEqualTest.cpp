/*
 * Checks the picture comparison that other tests rely on for readable failures: which pixel it
 * names, how it writes values, and what it ignores. Most cases compare the exact message, so a
 * change of wording in the comparison has to be made here as well. Pictures come either from
 * PixelImage or from a PixelRows view over plain bytes.
 */
#include "tests/support/PixelImage.h"
#include "tests/support/PixelsEqual.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace Ravo::Omk;

TEST(PixelsEqualTest, NamesTheFirstDifferingPixelInRowOrderWithBothValues)
{
    PixelImage const expected = PixelImage::FromValues(4, {{0x00FF0000, 0x0000FF00}, {0x000000FF, 0x00FFFFFF}});
    PixelImage actual = expected;
    EXPECT_TRUE(PixelsEqual(actual, expected));

    // The later pixel is changed first, so the expected (0, 1) can come from the scan order and
    // not from the order of the changes.
    actual.Set(1, 1, 0x00FFFFFE);
    actual.Set(0, 1, 0x00000080);
    ::testing::AssertionResult const result = PixelsEqual(actual, expected);
    EXPECT_FALSE(result);
    EXPECT_STREQ(result.message(), "pixel (0, 1) is 0x00000080, expected 0x000000FF");
}

TEST(PixelsEqualTest, WritesEachValueWithTwoDigitsAByteOfItsPixelSize)
{
    struct Row {
        int pixelSize;
        std::uint64_t actual;
        std::uint64_t expected;
        char const* message;
    };
    // The width follows the pixel size, leading zeros included: 1 byte gives 0x07 and 8 bytes give
    // sixteen digits.
    Row const rows[] = {
        {1, 0x07, 0x0A, "pixel (0, 0) is 0x07, expected 0x0A"},
        {2, 0xF800, 0x07E0, "pixel (0, 0) is 0xF800, expected 0x07E0"},
        {3, 0x102030, 0x102031, "pixel (0, 0) is 0x102030, expected 0x102031"},
        {8, 0x0123456789ABCDEF, 0x0123456789ABCDEE, "pixel (0, 0) is 0x0123456789ABCDEF, expected 0x0123456789ABCDEE"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.pixelSize);
        ::testing::AssertionResult const result =
            PixelsEqual(PixelImage::FromValues(row.pixelSize, {{row.actual}}),
                        PixelImage::FromValues(row.pixelSize, {{row.expected}}));
        EXPECT_STREQ(result.message(), row.message);
    }
}

TEST(PixelsEqualTest, ComparesOnlyThePixelsOfRowsOfAnyPitch)
{
    // The same picture tightly packed, padded, and stored bottom-up with a negative pitch.
    PixelImage const packed = PixelImage::FromValues(2, {{0x1111, 0x2222, 0x3333}, {0x4444, 0x5555, 0x6666}});
    PixelImage const padded = PixelImage::FromValues(2, {{0x1111, 0x2222, 0x3333}, {0x4444, 0x5555, 0x6666}}, 5);
    // Three pixels of 2 bytes and 5 bytes of padding make 11, so byte 6 is the first padding byte.
    EXPECT_EQ(padded.Pitch(), 11);
    EXPECT_EQ(padded.Bits()[6], PixelImage::kPaddingByte);
    EXPECT_TRUE(PixelsEqual(padded, packed));

    std::vector<std::uint8_t> const bottomUp = {0x44, 0x44, 0x55, 0x55, 0x66, 0x66, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33};
    // The view starts at the top row, 6 bytes into the buffer, and the pitch of -6 leads back to
    // offset 0 for the second row. The pointer must therefore name the first row of the picture,
    // not the start of the memory.
    PixelRows const stored {bottomUp.data() + 6, 3, 2, 2, -6};
    EXPECT_TRUE(PixelsEqual(stored, packed));
}

TEST(PixelsEqualTest, PicturesOfAnotherSizeDifferInTheirSize)
{
    PixelImage const twoByTwo(4, 2, 2);
    struct Row {
        PixelImage actual;
        char const* message;
    };
    // The last row has as many bytes as the expected picture, 8 x 2 x 1 = 2 x 2 x 4 = 16, so
    // comparing byte counts would not tell them apart.
    Row const rows[] = {
        {PixelImage(4, 3, 2), "the picture is 3x2 pixels of 4 bytes, expected 2x2 pixels of 4 bytes"},
        {PixelImage(4, 2, 1), "the picture is 2x1 pixels of 4 bytes, expected 2x2 pixels of 4 bytes"},
        {PixelImage(1, 8, 2), "the picture is 8x2 pixels of 1 byte, expected 2x2 pixels of 4 bytes"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_STREQ(PixelsEqual(row.actual, twoByTwo).message(), row.message);
    }
}

TEST(PixelsEqualTest, APrinterWritesTheValues)
{
    // The printer replaces the hexadecimal form: 0xFF8000 splits into 255, 128 and 0. Its second
    // argument is not needed here.
    auto const channels = [](std::uint64_t value, int) {
        return "R" + std::to_string(value >> 16 & 0xFF) + " G" + std::to_string(value >> 8 & 0xFF) + " B"
            + std::to_string(value & 0xFF);
    };
    EXPECT_STREQ(PixelsEqual(PixelImage(4, 1, 1, 0xFF8000), PixelImage(4, 1, 1, 0x0080FF), channels).message(),
                 "pixel (0, 0) is R255 G128 B0, expected R0 G128 B255");
}

}

/*
 * Checks how test pictures are built from values or from characters with a legend, down to their
 * byte layout, and which inputs the builders refuse. Refusals are compared by their full text,
 * through a helper that turns the exception into a string.
 */
#include "tests/support/PixelImage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace Ravo::Omk;

// The message of the invalid_argument that build throws.
template <class Build>
std::string Refusal(Build&& build)
{
    try {
        build();
    } catch (std::invalid_argument const& refusal) {
        return refusal.what();
    }
    // This text matches no expected message, so a missing exception fails the comparison.
    // Exceptions of another type pass through to the test framework.
    return "nothing thrown";
}

TEST(PixelImageTest, APictureStandsForTheValuesOfItsLegend)
{
    PixelImage const picture = PixelImage::FromPicture(3, {"RG.", ".BR"}, {{'R', 0xFF0000}, {'G', 0x00FF00},
                                                                          {'B', 0x0000FF}, {'.', 0}});
    EXPECT_TRUE(PixelsEqual(picture, PixelImage::FromValues(3, {{0xFF0000, 0x00FF00, 0}, {0, 0x0000FF, 0xFF0000}})));
    // Little-endian bytes, rows pitch bytes apart.
    EXPECT_EQ(picture.Pitch(), 9);
    // Red 0xFF0000 is stored as 00 00 FF. Offset 9 + 3 is the second pixel of the second row,
    // where blue has its low byte.
    EXPECT_EQ(picture.Bits()[0], 0x00);
    EXPECT_EQ(picture.Bits()[2], 0xFF);
    EXPECT_EQ(picture.Bits()[9 + 3], 0xFF);
}

TEST(PixelImageTest, RefusesRowsOfAnotherLengthUnknownCharactersAndValuesTooWide)
{
    EXPECT_EQ(Refusal([] { PixelImage::FromValues(2, {{1, 2}, {3, 4}, {5}}); }), "row 2 has 1 pixels, row 0 has 2");
    EXPECT_EQ(Refusal([] { PixelImage::FromPicture(1, {"ab", "abc"}, {{'a', 1}, {'b', 2}, {'c', 3}}); }),
              "row 1 has 3 pixels, row 0 has 2");
    EXPECT_EQ(Refusal([] { PixelImage::FromPicture(1, {"ab", "ax"}, {{'a', 1}, {'b', 2}}); }),
              "'x' in row 1 is not in the legend");
    EXPECT_EQ(Refusal([] { PixelImage::FromValues(2, {{0x10000}}); }), "0x0000000000010000 needs more than 2 bytes");
    EXPECT_EQ(Refusal([] { PixelImage(9, 1, 1); }), "a picture of 1x1 pixels of 9 bytes, padded by 0");
}

}

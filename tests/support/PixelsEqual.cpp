/*
 * Compares two pictures pixel by pixel for a test assertion and words the first difference. Both
 * sides are read through At, which folds a pixel's bytes into one integer, so rows of different
 * pitch or direction compare alike.
 */
#include "tests/support/PixelsEqual.h"

#include <cstdio>

namespace Ravo::Omk {

std::uint64_t PixelRows::At(int x, int y) const
{
    std::uint8_t const* pixel = bits + y * pitch + std::ptrdiff_t(x) * pixelSize;
    std::uint64_t value = 0;
    // Goes from the highest byte down, since the value is little-endian: bytes 40 80 FF 00 give
    // 0x00FF8040.
    for (int i = pixelSize - 1; i >= 0; --i)
        value = value << 8 | pixel[i];
    return value;
}

std::string PrintPixelHex(std::uint64_t value, int pixelSize)
{
    // The longest text, for 8 bytes a pixel, is 2 + 16 characters and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", pixelSize * 2, static_cast<unsigned long long>(value));
    return text;
}

namespace {

std::string DescribeSize(PixelRows const& rows)
{
    return std::to_string(rows.width) + "x" + std::to_string(rows.height) + " pixels of "
        + std::to_string(rows.pixelSize) + (rows.pixelSize == 1 ? " byte" : " bytes");
}

}

::testing::AssertionResult PixelsEqual(PixelRows const& actual, PixelRows const& expected, PixelPrinter const& print)
{
    // Sizes must match first, as the loops below use actual's bounds to read expected too.
    if (actual.width != expected.width || actual.height != expected.height || actual.pixelSize != expected.pixelSize)
        return ::testing::AssertionFailure()
            << "the picture is " << DescribeSize(actual) << ", expected " << DescribeSize(expected);
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            std::uint64_t const got = actual.At(x, y);
            std::uint64_t const wanted = expected.At(x, y);
            if (got != wanted)
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << print(got, actual.pixelSize) << ", expected "
                    << print(wanted, expected.pixelSize);
        }
    }
    return ::testing::AssertionSuccess();
}

}

#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Ravo::Omk {

// Rows of pixels in memory, as a picture's bits lie: the first row at bits, each next row
// pitch bytes further (negative for a picture stored bottom-up), pixelSize bytes a pixel
// (1 to 8), each pixel's value in little-endian byte order. Bytes between the end of a row
// and the next row are not part of the picture.
struct PixelRows {
    std::uint8_t const* bits = nullptr;
    int width = 0;
    int height = 0;
    int pixelSize = 4;
    std::ptrdiff_t pitch = 0;

    // The value of the pixel at column x of row y.
    std::uint64_t At(int x, int y) const;
};

// Writes a pixel's value for a failure message; the default writes it in hexadecimal with
// two digits a byte ("0x00FF8040"). A pixel format gives one that names the channels.
using PixelPrinter = std::function<std::string(std::uint64_t value, int pixelSize)>;
std::string PrintPixelHex(std::uint64_t value, int pixelSize);

// Success when both hold the same size of picture, pixel size included, and every pixel
// has the same value; otherwise names the first difference: the sizes, or the first
// differing pixel in row order with both values, "pixel (3, 1) is 0x00FF0000, expected
// 0x0000FF00".
::testing::AssertionResult PixelsEqual(PixelRows const& actual, PixelRows const& expected,
                                       PixelPrinter const& print = PrintPixelHex);

}

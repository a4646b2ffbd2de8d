#pragma once
// Small BMP files built in a test: well-formed ones of every kind the codec reads, and,
// by changing a field before Bytes, malformed ones.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace Ravo::Omk {

struct BmpFile {
    // Rows of pixel values, the top row first: palette indices up to 8 bits, 0x7RGB-style
    // 16-bit values (x-5-5-5), 0xRRGGBB for 24 bits and 0xXXRRGGBB for 32 bits. Stored
    // bottom row first unless topDown, which makes the height negative.
    static BmpFile Stored(int bits, std::vector<std::vector<std::uint32_t>> const& rows,
        std::vector<std::uint32_t> palette = {}, bool topDown = false);
    // A run-length picture of the size from its codes (compression 1 for 8 bits, 2 for 4).
    static BmpFile RunLength(int bits, int width, int height, std::vector<std::uint8_t> codes,
        std::vector<std::uint32_t> palette);

    // The file: header, palette (colour values, red in bits 0-7) and pixel data.
    std::vector<std::uint8_t> Bytes() const;

    // 12 (core), 40, 108 or 124.
    std::uint32_t infoSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // Written as given; the palette's size when not set.
    std::optional<std::uint32_t> coloursUsed;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> pixels;
    // Written in place of the true values when set.
    std::optional<std::uint32_t> fileSize;
    std::optional<std::uint32_t> pixelOffset;
};

}

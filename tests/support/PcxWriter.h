#pragma once
// Small PCX files built in a test: 8-bit pictures with their palette and 24-bit pictures of
// three planes, and, by changing a field before Bytes, malformed ones.

#include <cstdint>
#include <optional>
#include <vector>

namespace Ravo::Omk {

struct PcxFile {
    // Rows of palette indices, the top row first; palette entries are colour values, red
    // in bits 0-7.
    static PcxFile Indexed(std::vector<std::vector<std::uint32_t>> const& rows, std::vector<std::uint32_t> palette);
    // Rows of 0xRRGGBB pixels, the top row first, as three planes.
    static PcxFile Planar(std::vector<std::vector<std::uint32_t>> const& rows);

    // The header, the scan lines (run-length coded unless encoding is 0: every byte of
    // 0xC0 or more as a run of one, the others alone) and, for one plane of 8 bits, the
    // byte 12 and the 256-colour palette.
    std::vector<std::uint8_t> Bytes() const;

    std::uint8_t encoding = 1;
    std::uint8_t bitsPerPixel = 8;
    std::uint8_t planes = 1;
    std::int16_t xMin = 0;
    std::int16_t yMin = 0;
    std::int16_t xMax = 0;
    std::int16_t yMax = 0;
    std::uint16_t bytesPerLine = 0;
    // Each scan line: planes x bytesPerLine bytes, the planes one after the other.
    std::vector<std::vector<std::uint8_t>> lines;
    std::vector<std::uint32_t> palette;
    // Written in place of the scan lines' codes when set.
    std::optional<std::vector<std::uint8_t>> codes;
    // Written in place of 12 before the palette.
    std::uint8_t paletteMarker = 12;
};

}

#pragma once
// The anchor of the PCX loads: a minimal decode of a 24-bit run-length PCX file of three
// planes into 32-bit pixels 0x00RRGGBB, written plainly. It trusts the file: no check of
// the header or of the codes' end.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<std::uint32_t> DecodePcx24(std::vector<std::uint8_t> const& file)
{
    std::uint8_t const* in = file.data();
    std::uint32_t const width = std::uint32_t(in[8] | in[9] << 8) - std::uint32_t(in[4] | in[5] << 8) + 1;
    std::uint32_t const height = std::uint32_t(in[10] | in[11] << 8) - std::uint32_t(in[6] | in[7] << 8) + 1;
    std::uint32_t const plane = std::uint32_t(in[66] | in[67] << 8);
    in += 128;
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    std::vector<std::uint8_t> line(std::size_t(plane) * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint32_t filled = 0;
        while (filled < line.size()) {
            std::uint8_t const code = *in++;
            if (code < 0xC0) {
                line[filled++] = code;
                continue;
            }
            // A run is cut at the end of the line.
            std::size_t const count = std::min<std::size_t>(code & 0x3F, line.size() - filled);
            std::memset(line.data() + filled, *in++, count);
            filled += count;
        }
        std::uint32_t* out = pixels.data() + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = std::uint32_t(line[x]) << 16 | std::uint32_t(line[plane + x]) << 8 | line[2 * plane + x];
    }
    return pixels;
}

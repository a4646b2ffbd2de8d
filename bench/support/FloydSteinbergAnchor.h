#pragma once
// The anchor of the diffused picture loads: Floyd-Steinberg error diffusion of a 24-bit BMP
// (stored bottom row first) into 5-6-5 pixels, written plainly. The rows go in the file's
// order in a serpentine scan, the first from right to left; each channel's dropped bits,
// in sixteenths, go 7 to the next pixel of the row and 3, 5 and 1 to the pixels behind,
// under and ahead of it in the row below; a channel takes its error rounded to the nearest
// whole and is held at 255. It trusts the file: no check of the header.

#include <algorithm>
#include <cstdint>
#include <vector>

// The 5-6-5 pixels, the top row first.
inline std::vector<std::uint16_t> DiffuseBmp24To565(std::vector<std::uint8_t> const& file)
{
    auto const field = [&](int at) {
        return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16
            | std::uint32_t(file[at + 3]) << 24;
    };
    int const width = int(field(18));
    int const height = int(field(22));
    std::uint8_t const* pixels = file.data() + field(10);
    std::size_t const stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    // Blue, green and red as the file holds them: bits each keeps, and the pixel's shifts.
    int const loss[3] = {3, 2, 3};
    int const shift[3] = {0, 5, 11};
    std::vector<std::uint16_t> out(std::size_t(width) * height);
    // Errors of this row and of the next, three a column, a spare column at either end.
    std::vector<int> here(std::size_t(width + 2) * 3);
    std::vector<int> next(here.size());
    auto const at = [](int x, int channel) { return std::size_t(x + 1) * 3 + std::size_t(channel); };
    for (int row = 0; row < height; ++row) {
        std::uint8_t const* in = pixels + std::size_t(row) * stride;
        std::uint16_t* target = out.data() + std::size_t(height - 1 - row) * width;
        int const step = row % 2 == 0 ? -1 : 1;
        std::fill(next.begin(), next.end(), 0);
        int carry[3] = {0, 0, 0};
        for (int i = 0; i < width; ++i) {
            int const x = step > 0 ? i : width - 1 - i;
            std::uint32_t pixel = 0;
            for (int channel = 0; channel < 3; ++channel) {
                int const value = std::min(255, in[x * 3 + channel] + ((carry[channel] + here[at(x, channel)] + 8) >> 4));
                int const error = value & ((1 << loss[channel]) - 1);
                carry[channel] = 7 * error;
                next[at(x - step, channel)] += 3 * error;
                next[at(x, channel)] += 5 * error;
                next[at(x + step, channel)] += error;
                pixel |= std::uint32_t(value >> loss[channel]) << shift[channel];
            }
            target[x] = std::uint16_t(pixel);
        }
        std::swap(here, next);
    }
    return out;
}

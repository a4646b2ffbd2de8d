/*
 * Finds the closest palette entry by a linear search over the three colour channels, keeping the
 * best index so far and stopping early on an equal entry.
 */
#include "framework/graphics/NearestPaletteIndex.h"

#include <limits>

namespace Ravo::Omk {

std::uint8_t NearestPaletteIndex(PaletteColours const& palette, std::uint32_t colour)
{
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    std::uint8_t result = 0;
    for (std::uint32_t index = 0; index < 256; ++index) {
        std::uint32_t const entry = palette[index];
        // Compares whole words, while the distance below reads only the low 24 bits.
        if (entry == colour)
            return std::uint8_t(index);
        std::uint32_t distance = 0;
        for (std::uint32_t shift = 0; shift < 24; shift += 8) {
            std::int32_t const delta = std::int32_t((entry >> shift) & 0xFF) - std::int32_t((colour >> shift) & 0xFF);
            distance += std::uint32_t(delta * delta);
        }
        // A distance is at most 3 * 255 * 255 = 195075, so entry 0 always replaces the starting
        // maximum.
        if (distance < best) {
            best = distance;
            result = std::uint8_t(index);
        }
    }
    return result;
}

}

#pragma once

#include <array>
#include <cstdint>

namespace Ravo::Omk {

// 256 colours of a palette as 24-bit values (red in the low byte).
using PaletteColours = std::array<std::uint32_t, 256>;

// The index of the palette colour nearest to colour (24 bits): an exact match at once,
// else the least sum of squared channel differences, the first of equals winning. All
// 256 entries are searched.
std::uint8_t NearestPaletteIndex(PaletteColours const& palette, std::uint32_t colour);

}

#pragma once
// Rows of decoded pixels into the formats of off-screen worlds. The source is
// 32-bit 0x00RRGGBB (B, G, R, 0 in memory); narrower formats keep the top bits of
// each channel, without dithering, so that a colour maps to one pixel value.

#include <quicktime/qt.h>

#include <cstdint>

namespace plat::qt {

// The writer of a world format, or null for a format without one.
using RowWriter = void (*)(std::uint32_t const* source, std::uint8_t* destination, int count);
RowWriter RowWriterFor(QT::OSType format);

// Sets the fourth byte of each of count 32-bit pixels to 0, in place.
void ClearFourthBytes(std::uint8_t* pixels, int count);

}

#pragma once

#include "framework/graphics/images/PixelRowWriter.h"

#include <cstdint>

// The row converters of BMP pictures, beside the shared ones. Sources: packed 4-bit
// indices (high nibble first), 8-bit indices, 16-bit pixels of the writer's source
// channels, bytes blue, green, red, and 32-bit pixels with red in bits 16-23, green in
// 8-15 and blue in 0-7. Destinations are packed by the writer's graphic channels unless
// the name gives the layout.
namespace Ravo::Omk {

#define VORLUND_ROW_CONVERTER(name)                                                                                    \
    void name(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,                          \
        std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)

VORLUND_ROW_CONVERTER(Index4ToIndex4);
VORLUND_ROW_CONVERTER(Index4ToIndex8);
VORLUND_ROW_CONVERTER(Index4ToPixel16);
VORLUND_ROW_CONVERTER(Index4ToPixel24);
VORLUND_ROW_CONVERTER(Index4ToPixel32);
VORLUND_ROW_CONVERTER(Index8ToIndex4);
VORLUND_ROW_CONVERTER(Pixel16Copy);
VORLUND_ROW_CONVERTER(Pixel16ToPixel16);
VORLUND_ROW_CONVERTER(Pixel16ToPixel32);
VORLUND_ROW_CONVERTER(Pixel16ToBgr24);
VORLUND_ROW_CONVERTER(Bgr24ToPixel16);
VORLUND_ROW_CONVERTER(Bgr24ToPixel32);
VORLUND_ROW_CONVERTER(Bgrx32ToPixel16);
VORLUND_ROW_CONVERTER(Bgrx32ToPixel32);
VORLUND_ROW_CONVERTER(Bgrx32ToBgr24);
VORLUND_ROW_CONVERTER(Pixel32Copy);
// Red and blue swapped, the top byte cleared.
VORLUND_ROW_CONVERTER(Bgrx32ToRgbx32);
// Floyd-Steinberg error diffusion over the writer's error row, in a serpentine scan
// that turns at every row.
VORLUND_ROW_CONVERTER(Bgr24ToPixel16Diffused);
// The same, but pixels of the writer's key colour are written exactly, taking and
// giving no error.
VORLUND_ROW_CONVERTER(Bgr24ToPixel16DiffusedKeyed);

#undef VORLUND_ROW_CONVERTER

}

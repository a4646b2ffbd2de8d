#pragma once
// How tests print the graphic types in their failure messages.

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/PixelFormat.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/PixelsEqual.h"

#include <iosfwd>

namespace Ravo::Omk {

// "format 8 (depth 5, masks F800/07E0/001F/0000, alpha kind 0, palette 0)".
void PrintTo(PixelFormat const& format, std::ostream* out);
// "colour 0x00FF8000 model 1".
void PrintTo(Colour const& colour, std::ostream* out);
// "(left, top, right, bottom)".
void PrintTo(Rect const& rect, std::ostream* out);
// "(x, y)".
void PrintTo(Point const& point, std::ostream* out);

// Writes a pixel of the format in PixelsEqual's messages: its value, then what it shows,
// "0xF800 (red 248, green 0, blue 0)", with the extra channel when the format has one
// ("alpha 128", "Z 65535") and "index 5" for an indexed format.
PixelPrinter PixelPrinterFor(PixelFormat const& format);

// "Blit (0, 0, 8, 8) from (0, 0, 8, 8) pixel 0x0 op 3".
void PrintTo(DrawCall const& call, std::ostream* out);

// The pixels of a memory picture for PixelsEqual; formats of whole bytes only (8 bits
// and up).
PixelRows RowsOf(MemoryGraphicHandle const& picture);

}

#pragma once
// How tests print the graphic types in their failure messages.

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/PixelFormat.h"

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

}

#pragma once
// A scalar model of the software drawing, written from its rules rather than from the
// routines: pictures as plain arrays, one pixel at a time, no tables or unrolling. Tests
// of every drawing route (software, engines) compare their pictures with it.

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/PixelFormat.h"
#include "tests/support/PixelsEqual.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Ravo::Omk {

class GraphicHandle;

// A picture's pixels, palette and colour key as the model sees them.
struct ModelPicture {
    PixelFormat format;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t colourModel = kRGBColourModel;
    std::vector<std::uint32_t> pixels;
    std::array<std::uint32_t, 256> palette {};
    bool keyEnabled = false;
    std::uint32_t keyPixel = 0;
    // Only the generic route reads through the source's clip.
    Rect clip;

    // Everything of the handle: locks it to read the rows.
    static ModelPicture Of(GraphicHandle& handle);

    std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * width + x]; }
    void Set(std::int32_t x, std::int32_t y, std::uint32_t value) { pixels[std::size_t(y) * width + x] = value; }
    // The pixels for PixelsEqual, four bytes each whatever the depth.
    PixelRows Rows() const
    {
        return { reinterpret_cast<std::uint8_t const*>(pixels.data()), width, height, 4, std::ptrdiff_t(width) * 4 };
    }
    bool operator==(ModelPicture const&) const = default;
};

// Equal sizes and pixels; else the first differing pixel, named by the expected format.
::testing::AssertionResult SamePicture(ModelPicture const& actual, ModelPicture const& expected);

// The raster operation k on every bit: bit ((1 - P) * 2 + (1 - D)) of k.
std::uint32_t ModelRasterOp(std::uint32_t op, std::uint32_t p, std::uint32_t d);
// The bits a pixel of the depth code holds.
std::uint32_t ModelPixelMask(std::uint32_t depth);

// The colour a pixel shows and the pixel of a colour value (nearest palette entry for
// indexed pictures), by the format's channel rules.
Colour ModelPixelToColour(ModelPicture const& picture, std::uint32_t pixel);
std::uint32_t ModelColourToPixel(ModelPicture const& picture, Colour const& colour);

// An unstretched blit of an already clipped area, with the route the blit table gives
// the pair (or the generic one when asked). Source and destination may be one picture:
// the result is that of a copy through a temporary. False where the route fails; the
// destination is then unchanged.
bool ModelBlit(ModelPicture& destination, ModelPicture const& source, Point at, Rect sourceRect, std::uint32_t op,
    bool genericOnly = false);

// The points of a line between two points, both ends included, in drawing order.
std::vector<Point> ModelLinePoints(Point p0, Point p1);
// The x ranges (inclusive) of a circle's rows from the top, relative to the centre.
std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> ModelCircleRows(std::int32_t radius, bool filled);
// Applies the operation with the pen to the pixel at (x, y) when it is inside the clip.
void ModelPlot(ModelPicture& picture, std::int32_t x, std::int32_t y, std::uint32_t pen, std::uint32_t op);

// One pixel of a cross-fade of the format id at the level (0 to 256).
std::uint32_t ModelCrossFadePixel(std::uint32_t formatId, std::uint32_t a, std::uint32_t b, std::uint32_t level,
    bool averages);

}

#pragma once

#include "framework/core/Point.h"
#include "framework/core/Rect.h"

#include <cstdint>

namespace Ravo::Omk {

// The clipping of lines and blits, shared by the graphic handle's drawing and the
// Graphic's clipping helpers. Blits are clipped in 64 bits: their products of
// coordinates and sizes overflow 32. Divisions truncate toward zero after the product,
// and no step divides by an empty or inverted size.

// A rectangle during clipping.
struct ClipBox {
    ClipBox(std::int64_t boxLeft, std::int64_t boxTop, std::int64_t boxRight, std::int64_t boxBottom)
        : left(boxLeft)
        , top(boxTop)
        , right(boxRight)
        , bottom(boxBottom)
    {
    }
    explicit ClipBox(Rect const& rect)
        : ClipBox(rect.left, rect.top, rect.right, rect.bottom)
    {
    }

    bool IsEmpty() const { return left >= right || top >= bottom; }
    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
    // The edges, each cut to 32 bits.
    Rect ToRect() const;

    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;
};

// A blit's destination point during clipping.
struct ClipPoint {
    explicit ClipPoint(Point const& point)
        : x(point.x)
        , y(point.y)
    {
    }

    Point ToPoint() const { return Point(std::int32_t(x), std::int32_t(y)); }

    std::int64_t x;
    std::int64_t y;
};

// Cuts a stretched blit's source to the source picture of the size, moving the
// destination's edges in proportion; true when the source keeps an area.
bool ClipStretchedToSource(ClipBox& destination, ClipBox& source, std::int64_t width, std::int64_t height);
// Cuts a stretched blit's destination to the clip rectangle, moving the source's edges
// in proportion; true when the destination keeps an area.
bool ClipStretchedToClip(ClipBox& destination, ClipBox& source, ClipBox const& clip);
// Cuts an unstretched blit's source to the source picture of the size, moving the
// destination point past a negative left or top; true when the source keeps an area.
bool ClipUnstretchedToSource(ClipPoint& destination, ClipBox& source, std::int64_t width, std::int64_t height);
// Cuts an unstretched blit's source so that it lands inside the clip rectangle; true
// when the source keeps an area.
bool ClipUnstretchedToClip(ClipPoint& destination, ClipBox& source, ClipBox const& clip);

// Clips the line from p to q against the rectangle and moves both points onto its
// visible part; false when nothing of it is inside.
bool ClipLine(Point& p, Point& q, Rect const& rect);

}

/*
 * Computes on integer rectangles edge by edge, taking empty and inverted ones as they are; HasArea
 * tells those from rectangles that cover something.
 */
#include "framework/core/Rect.h"

#include <algorithm>

namespace Ravo::Omk {

Rect::Rect(Point position, Point size)
    : left(position.x)
    , top(position.y)
    , right(WrappingAdd(position.x, size.x))
    , bottom(WrappingAdd(position.y, size.y))
{
}

bool Rect::HasArea() const
{
    return left < right && top < bottom;
}

bool Rect::Intersects(Rect const& other) const
{
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

// Disjoint inputs come out inverted: columns 0 to 4 against 6 to 9 give left 6 and right 4, which
// HasArea rejects.
Rect Rect::Intersection(Rect const& other) const
{
    return Rect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
        std::min(bottom, other.bottom));
}

void Rect::Union(Rect const& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

Point Rect::Size() const
{
    return Point(WrappingSubtract(right, left), WrappingSubtract(bottom, top));
}

}

#pragma once

#include "framework/core/Point.h"

#include <cstdint>

namespace Ravo::Omk {

// An integer rectangle; right and bottom are exclusive. Nothing normalises a
// rectangle: left >= right or top >= bottom is simply empty.
class Rect {
public:
    // All four edges 0.
    constexpr Rect() = default;
    // The rectangle with the given edges.
    constexpr Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : left(left)
        , top(top)
        , right(right)
        , bottom(bottom)
    {
    }
    // The rectangle at a position with a size; the far edges wrap modulo 2^32.
    Rect(Point position, Point size);

    // True when all four edges are equal.
    bool operator==(Rect const& other) const = default;

    // True when left < right and top < bottom.
    bool HasArea() const;
    // True when the two share a pixel; touching edges do not intersect.
    bool Intersects(Rect const& other) const;
    // The larger left and top and the smaller right and bottom, returned as computed
    // (empty when the two do not overlap).
    Rect Intersection(Rect const& other) const;
    // Grows this rectangle to the bounds of both, whatever either holds: a union with
    // the all-zero rectangle reaches out to (0, 0).
    void Union(Rect const& other);
    // (right - left, bottom - top), wrapping modulo 2^32.
    Point Size() const;

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

}

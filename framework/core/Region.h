#pragma once

#include "framework/core/BasicSet.h"
#include "framework/core/Rect.h"

#include <cstddef>

namespace Ravo::Omk {

// A set of disjoint, non-empty rectangles ordered by top, then left. It grows by
// adding rectangles, shrinks by subtracting them, and merges neighbours on Coalesce.
class Region {
public:
    // Orders rectangles by top, then left; two with the same top-left corner are one element.
    struct RectLess {
        bool operator()(Rect const& a, Rect const& b) const;
    };
    using RectSet = BasicSet<Rect, RectLess>;

    // The n-th rectangle in order (owned by the region, valid until it changes), or
    // null when n is not below the count.
    Rect const* GetRect(std::size_t n) const;
    // Removes the n-th rectangle; false when n is not below the count.
    bool RemoveRect(std::size_t n);
    // The bounds of all rectangles; all zero for an empty region.
    Rect GetBounds() const;
    // A new region of the non-empty intersections with the rectangle, not coalesced.
    Region Clip(Rect const& rect) const;
    // Adds the part of the rectangle that the region does not cover yet; an empty rectangle adds nothing.
    void AddRect(Rect const& rect);
    // Removes the part of the region that the rectangle covers; an empty rectangle removes nothing.
    void SubtractRect(Rect const& rect);
    // AddRect for each rectangle of the other region in its order, then Coalesce; true.
    bool AddRegion(Region const& other);
    // SubtractRect for each rectangle of the other region in its order, then Coalesce; true.
    bool SubtractRegion(Region const& other);
    // Merges side-by-side and stacked neighbours until no such pair is left; true.
    bool Coalesce();

    // The number of rectangles.
    std::size_t Count() const { return m_rects.size(); }
    // True when the region holds no rectangle.
    bool IsEmpty() const { return m_rects.empty(); }
    // Removes every rectangle.
    void Clear();

    // The rectangles in order.
    RectSet::const_iterator begin() const { return m_rects.begin(); }
    RectSet::const_iterator end() const { return m_rects.end(); }

private:
    void InsertIfNotEmpty(Rect const& rect);
    // The first rectangle in order that can reach down to the row or below it.
    RectSet::iterator FirstReaching(std::int32_t row);
    // Inserts a rectangle with area, widening the changed band and the tallest height.
    void Insert(Rect const& rect);
    // Widens the band of rows changed since the last coalescing to the rectangle's rows.
    void Changed(Rect const& rect);

    RectSet m_rects;
    // The rows that changed since the last coalescing, when any did.
    bool m_changed = false;
    std::int32_t m_changedTop = 0;
    std::int32_t m_changedBottom = 0;
    // At least the height of every rectangle held.
    std::int64_t m_tallest = 0;
};

}

#include "framework/core/Region.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace Ravo::Omk {

namespace {

bool Overlap(Rect const& a, Rect const& b)
{
    return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

bool Inside(Rect const& inner, Rect const& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// A run of the band above that is still growing downwards: its left, right and top.
struct OpenRun {
    std::int32_t left;
    std::int32_t right;
    std::int32_t top;
};

// The parts of a rectangle outside an overlapping cut, in the order above, left, right,
// below; some may be empty.
std::array<Rect, 4> PartsOutside(Rect const& rect, Rect const& cut)
{
    std::int32_t const bandTop = std::max(cut.top, rect.top);
    std::int32_t const bandBottom = std::min(cut.bottom, rect.bottom);
    return {
        Rect(rect.left, rect.top, rect.right, bandTop),
        Rect(rect.left, bandTop, std::max(cut.left, rect.left), bandBottom),
        Rect(std::min(cut.right, rect.right), bandTop, rect.right, bandBottom),
        Rect(rect.left, bandBottom, rect.right, rect.bottom),
    };
}

}

bool Region::RectLess::operator()(Rect const& a, Rect const& b) const
{
    return a.top < b.top || (a.top == b.top && a.left < b.left);
}

Rect const* Region::GetRect(std::size_t n) const
{
    if (n >= m_rects.size())
        return nullptr;
    return &*std::next(m_rects.begin(), static_cast<std::ptrdiff_t>(n));
}

bool Region::RemoveRect(std::size_t n)
{
    if (n >= m_rects.size())
        return false;
    auto const position = std::next(m_rects.begin(), static_cast<std::ptrdiff_t>(n));
    Changed(*position);
    m_rects.erase(position);
    return true;
}

Rect Region::GetBounds() const
{
    if (m_rects.empty())
        return Rect();
    Rect bounds = *m_rects.begin();
    for (auto const& rect : m_rects)
        bounds.Union(rect);
    return bounds;
}

Region Region::Clip(Rect const& rect) const
{
    Region clipped;
    for (auto const& stored : m_rects)
        clipped.InsertIfNotEmpty(stored.Intersection(rect));
    return clipped;
}

void Region::InsertIfNotEmpty(Rect const& rect)
{
    if (!rect.HasArea())
        return;
    Insert(rect);
}

void Region::AddRect(Rect const& rect)
{
    if (!rect.HasArea())
        return;
    auto position = FirstReaching(rect.top);
    while (position != m_rects.end() && position->top < rect.bottom) {
        Rect const stored = *position;
        if (!Overlap(stored, rect)) {
            ++position;
            continue;
        }
        if (Inside(stored, rect)) {
            Changed(stored);
            position = m_rects.erase(position);
            continue;
        }
        // The stored rectangle reaches out of the new one: add only the new one's
        // parts outside it, each walking the set again.
        for (auto const& part : PartsOutside(rect, stored))
            AddRect(part);
        return;
    }
    Insert(rect);
}

void Region::SubtractRect(Rect const& rect)
{
    // An inverted rectangle would pass the overlap test and split a stored rectangle
    // into overlapping parts; an empty one covers nothing.
    if (!rect.HasArea())
        return;
    auto position = FirstReaching(rect.top);
    while (position != m_rects.end() && position->top < rect.bottom) {
        Rect const stored = *position;
        if (!Overlap(stored, rect)) {
            ++position;
            continue;
        }
        Changed(stored);
        position = m_rects.erase(position);
        // The parts that sort behind the walk's position are met again and left
        // alone, since they do not overlap the subtracted rectangle.
        for (auto const& part : PartsOutside(stored, rect))
            InsertIfNotEmpty(part);
    }
}

bool Region::AddRegion(Region const& other)
{
    for (auto const& rect : other.m_rects)
        AddRect(rect);
    return Coalesce();
}

bool Region::SubtractRegion(Region const& other)
{
    for (auto const& rect : other.m_rects)
        SubtractRect(rect);
    return Coalesce();
}

void Region::Clear()
{
    m_rects.clear();
    m_changed = false;
}

Region::RectSet::iterator Region::FirstReaching(std::int32_t row)
{
    // No rectangle is taller than the tallest inserted since the region was last empty, so
    // those reaching the row begin at most that far above it.
    std::int32_t constexpr lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t const firstTop = std::int32_t(std::max<std::int64_t>(lowest, row - m_tallest));
    return m_rects.lower_bound(Rect(lowest, firstTop, 0, 0));
}

void Region::Insert(Rect const& rect)
{
    Changed(rect);
    if (m_rects.empty())
        m_tallest = 0;
    m_tallest = std::max(m_tallest, std::int64_t(rect.bottom) - rect.top);
    m_rects.insert(rect);
}

void Region::Changed(Rect const& rect)
{
    if (!m_changed) {
        m_changedTop = rect.top;
        m_changedBottom = rect.bottom;
        m_changed = true;
        return;
    }
    m_changedTop = std::min(m_changedTop, rect.top);
    m_changedBottom = std::max(m_changedBottom, rect.bottom);
}

namespace {

// The coalesced form of disjoint rectangles given in the set's order: every row's maximal
// runs, each joined with the same run of the rows above and below it as far as it goes, in
// the set's order.
void Coalesced(std::vector<Rect> const& rects, std::vector<Rect>& merged)
{
    thread_local std::vector<std::int32_t> edges;
    thread_local std::vector<Rect> active;
    thread_local std::vector<OpenRun> open;
    thread_local std::vector<OpenRun> next;
    thread_local std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    edges.clear();
    for (auto const& rect : rects) {
        edges.push_back(rect.top);
        edges.push_back(rect.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    active.clear();
    open.clear();
    merged.clear();
    auto arriving = rects.begin();
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
        std::int32_t const top = edges[band];
        active.erase(std::remove_if(active.begin(), active.end(), [top](Rect const& rect) { return rect.bottom <= top; }),
            active.end());
        for (; arriving != rects.end() && arriving->top == top; ++arriving)
            active.push_back(*arriving);

        // The band's maximal runs, left to right: the rectangles are disjoint, so runs only
        // touch.
        spans.clear();
        for (auto const& rect : active)
            spans.emplace_back(rect.left, rect.right);
        std::sort(spans.begin(), spans.end());
        next.clear();
        auto above = open.begin();
        for (std::size_t n = 0; n < spans.size();) {
            std::int32_t const left = spans[n].first;
            std::int32_t right = spans[n].second;
            for (++n; n < spans.size() && spans[n].first == right; ++n)
                right = spans[n].second;
            // Runs of the band above that lie left of this one, or differ from it, are done.
            for (; above != open.end() && above->left < left; ++above)
                merged.push_back(Rect(above->left, above->top, above->right, top));
            if (above != open.end() && above->left == left && above->right == right) {
                next.push_back(*above);
                ++above;
                continue;
            }
            if (above != open.end() && above->left == left) {
                merged.push_back(Rect(above->left, above->top, above->right, top));
                ++above;
            }
            next.push_back(OpenRun { left, right, top });
        }
        for (; above != open.end(); ++above)
            merged.push_back(Rect(above->left, above->top, above->right, top));
        open.swap(next);
    }
    for (auto const& run : open)
        merged.push_back(Rect(run.left, run.top, run.right, edges.back()));
    std::sort(merged.begin(), merged.end(), Region::RectLess());
}

}

bool Region::Coalesce()
{
    // Merging side-by-side neighbours (splitting them into bands) and stacked neighbours of
    // one width until no pair is left has one outcome, whatever the order of the merges:
    // every row's maximal runs, each run joined with the same run of the rows above and below
    // it as far as it goes. That outcome is built directly. Since the last coalescing only the
    // rows between the changed band's top and bottom changed, so only the rectangles that
    // reach into those rows, or touch them, can merge or split: they alone are swept.
    if (!m_changed)
        return true;
    m_changed = false;
    thread_local std::vector<RectSet::iterator> reaching;
    thread_local std::vector<Rect> before;
    thread_local std::vector<Rect> after;
    reaching.clear();
    before.clear();
    auto position = FirstReaching(m_changedTop);
    for (; position != m_rects.end() && position->top <= m_changedBottom; ++position) {
        if (position->bottom >= m_changedTop) {
            reaching.push_back(position);
            before.push_back(*position);
        }
    }
    if (before.size() < 2)
        return true;
    Coalesced(before, after);
    if (after == before)
        return true;
    for (auto const position : reaching)
        m_rects.erase(position);
    for (auto const& rect : after)
        Insert(rect);
    return true;
}

}

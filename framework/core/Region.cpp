#include "framework/core/Region.h"

#include <algorithm>
#include <array>
#include <iterator>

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
    m_rects.erase(std::next(m_rects.begin(), static_cast<std::ptrdiff_t>(n)));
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
    if (rect.HasArea())
        m_rects.insert(rect);
}

void Region::AddRect(Rect const& rect)
{
    if (!rect.HasArea())
        return;
    auto position = m_rects.begin();
    while (position != m_rects.end()) {
        Rect const stored = *position;
        if (!Overlap(stored, rect)) {
            ++position;
            continue;
        }
        if (Inside(stored, rect)) {
            position = m_rects.erase(position);
            continue;
        }
        // The stored rectangle reaches out of the new one: add only the new one's
        // parts outside it, each walking the whole set again.
        for (auto const& part : PartsOutside(rect, stored))
            AddRect(part);
        return;
    }
    m_rects.insert(rect);
}

void Region::SubtractRect(Rect const& rect)
{
    // An inverted rectangle would pass the overlap test and split a stored rectangle
    // into overlapping parts; an empty one covers nothing.
    if (!rect.HasArea())
        return;
    auto position = m_rects.begin();
    while (position != m_rects.end()) {
        Rect const stored = *position;
        if (!Overlap(stored, rect)) {
            ++position;
            continue;
        }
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

bool Region::MergeSideBySide()
{
    for (auto first = m_rects.begin(); first != m_rects.end(); ++first) {
        for (auto second = std::next(first); second != m_rects.end(); ++second) {
            Rect const q = *first;
            Rect const r = *second;
            bool const touching = r.left == q.right || r.right == q.left;
            if (!touching || r.top < q.top || r.top >= q.bottom)
                continue;
            m_rects.erase(first);
            m_rects.erase(second);
            InsertIfNotEmpty(Rect(q.left, q.top, q.right, r.top));
            InsertIfNotEmpty(Rect(std::min(q.left, r.left), r.top, std::max(q.right, r.right), std::min(q.bottom, r.bottom)));
            InsertIfNotEmpty(Rect(r.left, q.bottom, r.right, r.bottom));
            InsertIfNotEmpty(Rect(q.left, r.bottom, q.right, q.bottom));
            return true;
        }
    }
    return false;
}

bool Region::MergeStacked()
{
    for (auto first = m_rects.begin(); first != m_rects.end(); ++first) {
        for (auto second = std::next(first); second != m_rects.end(); ++second) {
            Rect const q = *first;
            Rect const r = *second;
            if (q.left != r.left || q.right != r.right || q.bottom != r.top)
                continue;
            m_rects.erase(first);
            m_rects.erase(second);
            m_rects.insert(Rect(q.left, q.top, r.right, r.bottom));
            return true;
        }
    }
    return false;
}

bool Region::Coalesce()
{
    while (MergeSideBySide() || MergeStacked()) {
    }
    return true;
}

}

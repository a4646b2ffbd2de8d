/*
 * Trims copies and lines to the area that may be drawn, changing the caller's values in place and
 * returning false when nothing remains. Copies are cut against the source picture or against a
 * clip box, and each cut is carried over to the other side so that the pixels still correspond.
 * Stretched copies scale that correction, unstretched ones shift by the same amount. Lines have
 * their ends moved onto the edges, guided by codes that tell which sides a point lies beyond.
 */
#include "framework/graphics/Clipping.h"

#include <algorithm>
#include <utility>

namespace Ravo::Omk {

namespace {

// The out-code of a point against the inclusive bounds of a line clip.
constexpr int kLeftOf = 1;
constexpr int kRightOf = 2;
constexpr int kAbove = 4;
constexpr int kBelow = 8;

int HorizontalCode(std::int64_t x, std::int64_t xmin, std::int64_t xmax)
{
    return x < xmin ? kLeftOf : x > xmax ? kRightOf : 0;
}

int VerticalCode(std::int64_t y, std::int64_t ymin, std::int64_t ymax)
{
    return y < ymin ? kAbove : y > ymax ? kBelow : 0;
}

// The line clip's products reach 2^65 for the farthest points.
__extension__ using WideInt = __int128;

// The bounds include their last pixel. The doubled extents belong to the original line and stay
// fixed while its ends move, so rounding an end does not change the slope used next.
struct LineClip {
    std::int64_t xmin;
    std::int64_t ymin;
    std::int64_t xmax;
    std::int64_t ymax;
    std::int64_t dx2;
    std::int64_t dy2;

    // Moves the point onto the first edge its code names; its new code tests only the
    // other axis.
    int MoveToEdge(std::int64_t& x, std::int64_t& y, int code) const
    {
        // A corner point moves horizontally first, and the returned code then asks for the
        // vertical move if one is still needed. The divisors are nonzero because ClipLine handles
        // horizontal and vertical lines beforehand.
        if (code & (kLeftOf | kRightOf)) {
            std::int64_t const edge = (code & kLeftOf) ? xmin : xmax;
            // Division drops the fraction: from (-5,0) to (5,3), reaching x = 0 adds (5 * 6 + 1) /
            // 20 = 1 to y.
            y += std::int64_t((WideInt(edge - x) * dy2 + 1) / dx2);
            x = edge;
            return VerticalCode(y, ymin, ymax);
        }
        std::int64_t const edge = (code & kAbove) ? ymin : ymax;
        x += std::int64_t((WideInt(edge - y) * dx2 + 1) / dy2);
        y = edge;
        return HorizontalCode(x, xmin, xmax);
    }
};

// Each move puts the point on an edge; rounding may leave it a pixel outside the next,
// so a line that has not settled after this many moves is taken as outside.
constexpr int kMostEdgeMoves = 8;

}

Rect ClipBox::ToRect() const
{
    // Narrows to 32 bits, so the coordinates must already fit.
    return Rect(std::int32_t(left), std::int32_t(top), std::int32_t(right), std::int32_t(bottom));
}

bool ClipStretchedToSource(ClipBox& d, ClipBox& s, std::int64_t width, std::int64_t height)
{
    if (s.left < 0 && s.Width() > 0) {
        // The destination is corrected first, because the ratio needs the uncut source width. With
        // source -10 to 30 and destination 0 to 80, left becomes 0 - 80 * -10 / 40 = 20. The width
        // test also prevents division by zero.
        d.left -= d.Width() * s.left / s.Width();
        s.left = 0;
    }
    if (s.top < 0 && s.Height() > 0) {
        d.top -= d.Height() * s.top / s.Height();
        s.top = 0;
    }
    if (s.right > width && s.Width() > 0) {
        d.right -= (s.right - width) * d.Width() / s.Width();
        s.right = width;
    }
    if (s.bottom > height && s.Height() > 0) {
        d.bottom -= (s.bottom - height) * d.Height() / s.Height();
        s.bottom = height;
    }
    return !s.IsEmpty();
}

bool ClipStretchedToClip(ClipBox& d, ClipBox& s, ClipBox const& c)
{
    if (d.left < c.left && d.Width() > 0) {
        // Here the destination is cut and the source follows. Fractions are dropped: cutting 3
        // pixels from a fourfold enlargement, 10 to 40, moves the source by 3 * 10 / 40 = 0.
        s.left -= (d.left - c.left) * s.Width() / d.Width();
        d.left = c.left;
    }
    if (d.top < c.top && d.Height() > 0) {
        s.top -= (d.top - c.top) * s.Height() / d.Height();
        d.top = c.top;
    }
    if (d.right > c.right && d.Width() > 0) {
        s.right -= (d.right - c.right) * s.Width() / d.Width();
        d.right = c.right;
    }
    if (d.bottom > c.bottom && d.Height() > 0) {
        s.bottom -= (d.bottom - c.bottom) * s.Height() / d.Height();
        d.bottom = c.bottom;
    }
    return !d.IsEmpty();
}

bool ClipUnstretchedToSource(ClipPoint& d, ClipBox& s, std::int64_t width, std::int64_t height)
{
    if (s.left < 0) {
        d.x -= s.left;
        s.left = 0;
    }
    if (s.top < 0) {
        d.y -= s.top;
        s.top = 0;
    }
    // Right and bottom cuts leave the destination point alone, since the copy's size is taken from
    // the source.
    s.right = std::min(s.right, width);
    s.bottom = std::min(s.bottom, height);
    return !s.IsEmpty();
}

bool ClipUnstretchedToClip(ClipPoint& d, ClipBox& s, ClipBox const& c)
{
    if (d.x < c.left) {
        s.left += c.left - d.x;
        d.x = c.left;
    }
    if (d.y < c.top) {
        s.top += c.top - d.y;
        d.y = c.top;
    }
    // This must follow the left cut, which changes the width. With x = -4, source 0 to 10 and clip
    // 0 to 5, the source starts at 4 and then ends at 4 + 5 = 9.
    if (d.x + s.Width() > c.right)
        s.right = s.left + (c.right - d.x);
    if (d.y + s.Height() > c.bottom)
        s.bottom = s.top + (c.bottom - d.y);
    return !s.IsEmpty();
}

bool ClipLine(Point& p, Point& q, Rect const& rect)
{
    // Widening before subtracting 1 avoids overflow at the lowest 32-bit value.
    LineClip clip{ rect.left, rect.top, std::int64_t(rect.right) - 1, std::int64_t(rect.bottom) - 1, 0, 0 };
    if (p.y == q.y) {
        if (p.y < clip.ymin || p.y > clip.ymax)
            return false;
        // Horizontal lines come back ordered left to right, whatever their direction was; a single
        // point also takes this branch.
        if (p.x > q.x)
            std::swap(p.x, q.x);
        p.x = std::int32_t(std::max<std::int64_t>(p.x, clip.xmin));
        q.x = std::int32_t(std::min<std::int64_t>(q.x, clip.xmax));
        // A line wholly beside the bounds ends up reversed: 12 to 20 against 0 to 9 gives 12 and
        // 9, hence false.
        return p.x <= q.x;
    }
    if (p.x == q.x) {
        if (p.x < clip.xmin || p.x > clip.xmax)
            return false;
        if (p.y > q.y)
            std::swap(p.y, q.y);
        p.y = std::int32_t(std::max<std::int64_t>(p.y, clip.ymin));
        q.y = std::int32_t(std::min<std::int64_t>(q.y, clip.ymax));
        return p.y <= q.y;
    }

    std::int64_t px = p.x, py = p.y, qx = q.x, qy = q.y;
    int pCode = HorizontalCode(px, clip.xmin, clip.xmax) | VerticalCode(py, clip.ymin, clip.ymax);
    int qCode = HorizontalCode(qx, clip.xmin, clip.xmax) | VerticalCode(qy, clip.ymin, clip.ymax);
    if (pCode == 0 && qCode == 0)
        return true;
    // A shared bit means both ends lie beyond the same edge, so no part can be visible.
    if (pCode & qCode)
        return false;
    clip.dx2 = 2 * (qx - px);
    clip.dy2 = 2 * (qy - py);
    for (int moves = 0; pCode != 0; ++moves) {
        if (moves == kMostEdgeMoves)
            return false;
        pCode = clip.MoveToEdge(px, py, pCode);
        if (pCode & qCode)
            return false;
    }
    // The first end is inside by now and its code is 0, so a shared-side test would be pointless
    // here.
    for (int moves = 0; qCode != 0; ++moves) {
        if (moves == kMostEdgeMoves)
            return false;
        qCode = clip.MoveToEdge(qx, qy, qCode);
    }
    // Sloped lines are written back only on success, and both ends are within the 32-bit bounds by
    // then.
    p = Point(std::int32_t(px), std::int32_t(py));
    q = Point(std::int32_t(qx), std::int32_t(qy));
    return true;
}

}

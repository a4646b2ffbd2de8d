/*
 * Pins down the arithmetic of Rect and Point. Right and bottom edges are exclusive, so rectangles
 * that only touch do not intersect, and inverted results are kept as they are instead of being put
 * in order.
 */
#include "framework/core/Point.h"
#include "framework/core/Rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Ravo::Omk;

TEST(RectTest, BuildsFromPositionAndSize)
{
    // The second point is a size: 3 + 10 gives right 13 and 4 + 20 gives bottom 24.
    EXPECT_EQ(Rect(Point(3, 4), Point(10, 20)), Rect(3, 4, 13, 24));
    EXPECT_EQ(Rect(), Rect(0, 0, 0, 0));
    EXPECT_EQ(Rect(-5, 2, 5, 12).Size(), Point(10, 10));
    // An inverted rectangle keeps its edges and reports a negative size.
    EXPECT_EQ(Rect(10, 10, 0, 5).Size(), Point(-10, -5));
}

TEST(RectTest, AreaAndIntersectionFollowTheExclusiveEdges)
{
    struct Row {
        char const* name;
        Rect a;
        Rect b;
        bool intersects;
        Rect intersection;
    };
    // An intersection takes the larger left and top and the smaller right and bottom. For the
    // disjoint pair that gives left 20 and right 5, an inverted rectangle without area.
    Row const rows[] = {
        { "overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), true, Rect(5, 5, 10, 10) },
        { "touching at a vertical edge", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), false, Rect(10, 0, 10, 10) },
        { "touching at a horizontal edge", Rect(0, 0, 10, 10), Rect(0, 10, 10, 20), false, Rect(0, 10, 10, 10) },
        { "disjoint", Rect(0, 0, 5, 5), Rect(20, 30, 25, 35), false, Rect(20, 30, 5, 5) },
        { "contained", Rect(0, 0, 100, 100), Rect(10, 20, 30, 40), true, Rect(10, 20, 30, 40) },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a.Intersects(row.b), row.intersects);
        EXPECT_EQ(row.b.Intersects(row.a), row.intersects);
        EXPECT_EQ(row.a.Intersection(row.b), row.intersection);
        EXPECT_EQ(row.a.Intersection(row.b).HasArea(), row.intersects);
    }
    // Zero width here and a height of -1 below both count as no area.
    EXPECT_FALSE(Rect(5, 0, 5, 10).HasArea());
    EXPECT_FALSE(Rect(0, 6, 10, 5).HasArea());
}

TEST(RectTest, UnionTakesEveryEdgeAsItIs)
{
    Rect grown(10, 10, 20, 20);
    grown.Union(Rect(15, 5, 30, 12));
    // Left min(10, 15), top min(10, 5), right max(20, 30), bottom max(20, 12).
    EXPECT_EQ(grown, Rect(10, 5, 30, 20));
    // The all-zero rectangle is not ignored: the union reaches out to the origin.
    Rect fromZero;
    fromZero.Union(Rect(10, 10, 20, 20));
    EXPECT_EQ(fromZero, Rect(0, 0, 20, 20));
}

TEST(PointTest, OffsetAndSumMakeNewPoints)
{
    Point const p(3, -4);
    EXPECT_EQ(p.Offset(2, 10), Point(5, 6));
    EXPECT_EQ(p + Point(-3, 4), Point(0, 0));
    EXPECT_EQ(p, Point(3, -4));
    // Coordinates wrap as 32-bit numbers do.
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Signed overflow is undefined in C++, so a plain signed addition would not guarantee this
    // result.
    EXPECT_EQ(Point(kMax, 0).Offset(1, 0), Point(std::numeric_limits<std::int32_t>::min(), 0));
}

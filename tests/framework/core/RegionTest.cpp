/*
 * Tests Region with hand-worked rectangles and with random operations checked against two simpler
 * models: a bitmap of pixels, and coalescing done one pair at a time. RegionOf builds a region by
 * single additions and RectsOf reads it back in the region's own order, so comparisons cover order
 * as well as content. ExpectMatches ties a region to the bitmap. The random tests use fixed seeds
 * and name the failing round, so a failure can be repeated.
 */
#include "framework/core/Region.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

std::vector<Rect> RectsOf(Region const& region)
{
    return std::vector<Rect>(region.begin(), region.end());
}

// Does not coalesce, so touching rectangles stay separate until a test asks for the merge.
Region RegionOf(std::vector<Rect> const& rects)
{
    Region region;
    for (auto const& rect : rects)
        region.AddRect(rect);
    return region;
}

std::string Describe(Rect const& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) + ", "
        + std::to_string(rect.bottom) + ")";
}

// The pixels of a small canvas; the oracle that every region operation must match.
constexpr int kCanvas = 48;

class PixelSet {
public:
    // Clamps to the canvas, so any rectangle may be passed. An empty or inverted one runs no loop
    // and changes nothing, as is expected of the region.
    void Set(Rect const& rect, bool value)
    {
        for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, kCanvas); ++y) {
            for (int x = std::max(rect.left, 0); x < std::min(rect.right, kCanvas); ++x)
                m_pixels[y][x] = value;
        }
    }
    bool Get(int x, int y) const { return m_pixels[y][x]; }
    // Builds a new set and leaves this one alone, as Region::Clip does with its region. It walks
    // the canvas and not the rectangle, so the rectangle needs no clamping.
    PixelSet Clipped(Rect const& rect) const
    {
        PixelSet clipped;
        for (int y = 0; y < kCanvas; ++y) {
            for (int x = 0; x < kCanvas; ++x)
                clipped.m_pixels[y][x] = m_pixels[y][x] && x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        }
        return clipped;
    }

private:
    std::array<std::array<bool, kCanvas>, kCanvas> m_pixels {};
};

// Checks the region's invariants and that it covers exactly the model's pixels.
void ExpectMatches(Region const& region, PixelSet const& model)
{
    // Counts instead of flags, so that a pixel covered twice can be told from one covered once.
    std::array<std::array<int, kCanvas>, kCanvas> covered {};
    Rect const* previous = nullptr;
    for (auto const& rect : region) {
        bool const inCanvas = rect.left >= 0 && rect.top >= 0 && rect.right <= kCanvas && rect.bottom <= kCanvas;
        // Must come before the counting loops: a rectangle outside the canvas would index past the
        // array, and the assertion returns first.
        ASSERT_TRUE(rect.HasArea() && inCanvas) << Describe(rect);
        if (previous != nullptr) {
            // The order is strict, so a repeated rectangle fails here too.
            ASSERT_TRUE(Region::RectLess()(*previous, rect)) << Describe(*previous) << " before " << Describe(rect);
        }
        previous = &rect;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x)
                ++covered[y][x];
        }
    }
    for (int y = 0; y < kCanvas; ++y) {
        for (int x = 0; x < kCanvas; ++x) {
            // Plain comparisons first: an assertion per pixel would dominate the run time.
            if (covered[y][x] > 1)
                FAIL() << "overlapping rectangles at " << x << ", " << y;
            // Catches both directions: a pixel the region lost and one it should not have.
            if ((covered[y][x] == 1) != model.Get(x, y))
                FAIL() << "pixel " << x << ", " << y << (model.Get(x, y) ? " not covered" : " covered");
        }
    }
}

Rect RandomRect(std::mt19937& random)
{
    std::uniform_int_distribution<int> coordinate(0, kCanvas);
    // Some rectangles come out empty or inverted, which every operation must tolerate.
    int const left = coordinate(random);
    int const top = coordinate(random);
    std::uniform_int_distribution<int> extent(-2, 20);
    // Only the upper end is clamped: left 40 with extent 15 gives right 48, not 55. An extent of 0
    // or less, or a left of 48, leaves no width.
    return Rect(left, top, std::min(left + extent(random), kCanvas), std::min(top + extent(random), kCanvas));
}

}

TEST(RegionTest, AddSubtractAndCoalesceGiveTheSpecifiedRectangles)
{
    struct Row {
        char const* name;
        std::vector<Rect> added;
        std::vector<Rect> subtracted;
        bool coalesce;
        std::vector<Rect> expected;
    };
    // Expected lists are sorted by top, then left. For the hole (2, 2, 8, 8) in a 10 by 10 square,
    // that is the full-width strip of rows 0 to 2, the left and right pieces of rows 2 to 8, then
    // the strip of rows 8 to 10.
    std::vector<Row> const rows = {
        { "side by side merge", { Rect(0, 0, 10, 10), Rect(10, 0, 20, 10) }, {}, true, { Rect(0, 0, 20, 10) } },
        { "stacked merge", { Rect(0, 0, 10, 10), Rect(0, 10, 10, 20) }, {}, true, { Rect(0, 0, 10, 20) } },
        { "offset neighbours form a band", { Rect(0, 0, 10, 10), Rect(10, 5, 20, 15) }, {}, true,
            { Rect(0, 0, 10, 5), Rect(0, 5, 20, 10), Rect(10, 10, 20, 15) } },
        { "covering rectangle replaces what it covers", { Rect(0, 0, 5, 5), Rect(10, 10, 15, 15), Rect(0, 0, 20, 20) }, {}, false,
            { Rect(0, 0, 20, 20) } },
        { "overlap adds only the outside parts", { Rect(0, 0, 10, 10), Rect(5, 5, 15, 15) }, {}, false,
            { Rect(0, 0, 10, 10), Rect(10, 5, 15, 10), Rect(5, 10, 15, 15) } },
        { "a contained rectangle changes nothing", { Rect(0, 0, 10, 10), Rect(2, 2, 8, 8) }, {}, false, { Rect(0, 0, 10, 10) } },
        { "an empty rectangle is not added", { Rect(0, 0, 10, 10), Rect(20, 20, 20, 30), Rect(30, 30, 25, 40) }, {}, false,
            { Rect(0, 0, 10, 10) } },
        { "subtracting a hole leaves four parts", { Rect(0, 0, 10, 10) }, { Rect(2, 2, 8, 8) }, false,
            { Rect(0, 0, 10, 2), Rect(0, 2, 2, 8), Rect(8, 2, 10, 8), Rect(0, 8, 10, 10) } },
        { "subtracting at a touching edge changes nothing", { Rect(0, 0, 10, 10) }, { Rect(10, 0, 20, 10), Rect(0, 10, 10, 20) },
            false, { Rect(0, 0, 10, 10) } },
        { "subtracting an inverted rectangle changes nothing", { Rect(0, 0, 10, 10) }, { Rect(6, 0, 4, 10) }, false,
            { Rect(0, 0, 10, 10) } },
        { "subtracting everything empties the region", { Rect(0, 0, 10, 10), Rect(20, 0, 30, 10) }, { Rect(-5, -5, 40, 40) }, false,
            {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Region region = RegionOf(row.added);
        for (auto const& rect : row.subtracted)
            region.SubtractRect(rect);
        // Only the rows about merging coalesce; the others pin down the exact pieces that adding
        // and subtracting leave behind.
        if (row.coalesce) {
            EXPECT_TRUE(region.Coalesce());
        }
        EXPECT_EQ(RectsOf(region), row.expected);
    }
}

TEST(RegionTest, CoalescedBandCoversExactlyTheTwoRectangles)
{
    // The second rectangle's rows 2 to 5 lie inside the first one's rows 0 to 10. The shared rows
    // become one band 20 wide, and the first rectangle keeps what is above and below it.
    Region region = RegionOf({ Rect(0, 0, 10, 10), Rect(10, 2, 20, 5) });
    region.Coalesce();
    auto const rects = RectsOf(region);
    EXPECT_NE(std::find(rects.begin(), rects.end(), Rect(0, 2, 20, 5)), rects.end());
    PixelSet model;
    model.Set(Rect(0, 0, 10, 10), true);
    model.Set(Rect(10, 2, 20, 5), true);
    // Finding the band is not enough: a merge that also filled rows 5 to 10 on the right would
    // fail here.
    ExpectMatches(region, model);
}

TEST(RegionTest, IndexedAccessBoundsAndClip)
{
    Region empty;
    // An empty region answers with the all-zero rectangle, so callers that care must check IsEmpty
    // first.
    EXPECT_EQ(empty.GetBounds(), Rect());
    EXPECT_EQ(empty.GetRect(0), nullptr);
    EXPECT_FALSE(empty.RemoveRect(0));

    // Added out of order on purpose. Indexes follow the region's order, so tops 0, 5 and 20 become
    // 0, 1 and 2.
    Region region = RegionOf({ Rect(30, 0, 40, 10), Rect(0, 20, 10, 30), Rect(5, 5, 8, 8) });
    EXPECT_EQ(region.GetBounds(), Rect(0, 0, 40, 30));
    ASSERT_EQ(region.Count(), 3u);
    ASSERT_NE(region.GetRect(0), nullptr);
    EXPECT_EQ(*region.GetRect(0), Rect(30, 0, 40, 10));
    EXPECT_EQ(*region.GetRect(1), Rect(5, 5, 8, 8));
    // An index equal to Count is already out of range: null here, and a false result with no
    // change from RemoveRect.
    EXPECT_EQ(region.GetRect(3), nullptr);
    EXPECT_FALSE(region.RemoveRect(3));

    EXPECT_TRUE(region.Clip(Rect(100, 100, 200, 200)).IsEmpty());
    // Each rectangle is cut on its own: (5, 5, 8, 8) loses its first column and becomes (6, 5, 8,
    // 8). The region itself keeps its full rectangles, as the check after the removal shows.
    EXPECT_EQ(RectsOf(region.Clip(Rect(6, 0, 35, 25))), (std::vector<Rect> { Rect(30, 0, 35, 10), Rect(6, 5, 8, 8), Rect(6, 20, 10, 25) }));

    EXPECT_TRUE(region.RemoveRect(1));
    EXPECT_EQ(RectsOf(region), (std::vector<Rect> { Rect(30, 0, 40, 10), Rect(0, 20, 10, 30) }));
    region.Clear();
    EXPECT_TRUE(region.IsEmpty());
}

TEST(RegionTest, ClipDoesNotCoalesce)
{
    Region region = RegionOf({ Rect(0, 0, 10, 10), Rect(10, 0, 20, 10) });
    // The clip area covers everything, yet the two touching rectangles stay two; callers wanting
    // fewer must coalesce the result.
    EXPECT_EQ(region.Clip(Rect(0, 0, 100, 100)).Count(), 2u);
}

TEST(RegionTest, RegionOperationsCoalesceAfterwards)
{
    Region region = RegionOf({ Rect(0, 0, 10, 10) });
    // The top two squares join into (0, 0, 20, 10), which then has the same width as the rectangle
    // below it and stacks with it into one.
    EXPECT_TRUE(region.AddRegion(RegionOf({ Rect(10, 0, 20, 10), Rect(0, 10, 20, 20) })));
    EXPECT_EQ(RectsOf(region), (std::vector<Rect> { Rect(0, 0, 20, 20) }));
    EXPECT_TRUE(region.SubtractRegion(RegionOf({ Rect(0, 10, 20, 20) })));
    EXPECT_EQ(RectsOf(region), (std::vector<Rect> { Rect(0, 0, 20, 10) }));
}

// Random operations from a fixed seed against a pixel-by-pixel model: after every step
// the region holds disjoint, non-empty, ordered rectangles that cover exactly the pixels
// added and not subtracted since.
TEST(RegionTest, RandomOperationsMatchAPixelModel)
{
    std::mt19937 random(20240517u);
    // Ten equally likely values weight the operations: four add, two add and coalesce, two
    // subtract, one works with a whole region and one clips.
    std::uniform_int_distribution<int> operation(0, 9);
    for (int round = 0; round < 30; ++round) {
        Region region;
        PixelSet model;
        for (int step = 0; step < 200; ++step) {
            int const kind = operation(random);
            Rect const rect = RandomRect(random);
            // Puts the round, step, operation and rectangle into any failure message raised during
            // this step.
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " op " << kind << " " << Describe(rect));
            if (kind <= 3) {
                region.AddRect(rect);
                model.Set(rect, true);
            } else if (kind <= 5) {
                region.AddRect(rect);
                region.Coalesce();
                model.Set(rect, true);
            } else if (kind <= 7) {
                region.SubtractRect(rect);
                model.Set(rect, false);
            } else if (kind == 8) {
                Region other = RegionOf({ rect, RandomRect(random) });
                // Even steps add the second region and odd steps subtract it, so both paths get
                // used.
                bool const add = (step % 2) == 0;
                // The model takes over the second region's own rectangles, so this checks how two
                // regions combine, not how the second one was built.
                for (auto const& part : other)
                    model.Set(part, add);
                if (add)
                    region.AddRegion(other);
                else
                    region.SubtractRegion(other);
            } else {
                // Clipping changes neither the region nor the model, so the result is compared
                // here and the common check below is skipped.
                ExpectMatches(region.Clip(rect), model.Clipped(rect));
                if (testing::Test::HasFatalFailure())
                    return;
                continue;
            }
            ExpectMatches(region, model);
            // A fatal assertion in a helper returns only from that helper. Without this test the
            // loop would go on with a region already known to be wrong and repeat the failure at
            // each step.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

namespace {

// Coalescing as pairwise merges: the first side-by-side pair in order (touching edges,
// overlapping rows) split into bands with the shared band merged, else the first stacked pair
// of one width joined, until no pair is left. The region's own coalescing must give exactly
// what this gives.
std::vector<Rect> MergedPairwise(std::vector<Rect> const& rects)
{
    // Uses the region's own set type, so "first pair in order" means the same here as it does for
    // the region.
    Region::RectSet set(rects.begin(), rects.end());
    // Drops the empty and inverted strips that a split yields when there is nothing above or below
    // the shared rows.
    auto insert = [&set](Rect const& rect) {
        if (rect.HasArea())
            set.insert(rect);
    };
    auto mergeSideBySide = [&] {
        for (auto first = set.begin(); first != set.end(); ++first) {
            for (auto second = std::next(first); second != set.end(); ++second) {
                // Copies, because the erase calls below destroy the elements the iterators point
                // to.
                Rect const q = *first;
                Rect const r = *second;
                bool const touching = r.left == q.right || r.right == q.left;
                // Besides touching, the second rectangle has to start within the first one's rows;
                // otherwise they share no band.
                if (!touching || r.top < q.top || r.top >= q.bottom)
                    continue;
                set.erase(first);
                set.erase(second);
                // For q (0, 0, 10, 10) and r (10, 5, 20, 15) the four pieces are (0, 0, 10, 5),
                // the band (0, 5, 20, 10), (10, 10, 20, 15) and the inverted (0, 15, 10, 10),
                // which is dropped. Of the last two, at most one has area, depending on which
                // rectangle reaches further down.
                insert(Rect(q.left, q.top, q.right, r.top));
                insert(Rect(std::min(q.left, r.left), r.top, std::max(q.right, r.right), std::min(q.bottom, r.bottom)));
                insert(Rect(r.left, q.bottom, r.right, r.bottom));
                insert(Rect(q.left, r.bottom, q.right, q.bottom));
                // One merge per call: both iterators are invalid by now, and the new pieces may
                // form an earlier pair, so the search starts over.
                return true;
            }
        }
        return false;
    };
    auto mergeStacked = [&] {
        for (auto first = set.begin(); first != set.end(); ++first) {
            for (auto second = std::next(first); second != set.end(); ++second) {
                Rect const q = *first;
                Rect const r = *second;
                // Checking only q above r is enough, since the set puts the smaller top first.
                if (q.left != r.left || q.right != r.right || q.bottom != r.top)
                    continue;
                set.erase(first);
                set.erase(second);
                // Needs no area check, as two joined rectangles with area always have area.
                set.insert(Rect(q.left, q.top, r.right, r.bottom));
                return true;
            }
        }
        return false;
    };
    // The short circuit sets the priority: stacked pairs are tried only when no side-by-side pair
    // is left, and after each stacked merge the side-by-side search comes first again.
    while (mergeSideBySide() || mergeStacked()) {
    }
    return std::vector<Rect>(set.begin(), set.end());
}

}

TEST(RegionTest, CoalesceGivesWhatPairwiseMergingGives)
{
    std::mt19937 random(20261219u);
    for (int round = 0; round < 300; ++round) {
        Region region;
        // Between 1 and 40 steps, so both sparse and crowded regions occur.
        int const steps = 1 + int(random() % 40u);
        for (int step = 0; step < steps; ++step) {
            Rect const rect = RandomRect(random);
            // About one step in four subtracts, which cuts the rectangles into irregular pieces
            // for the merge.
            if (random() % 4u == 0)
                region.SubtractRect(rect);
            else
                region.AddRect(rect);
            // Coalescing in between leaves only the last changes' rows to merge at the end.
            if (random() % 3u == 0)
                region.Coalesce();
        }
        // Taken before the call below, because Coalesce changes the region in place and the model
        // needs the same starting rectangles.
        std::vector<Rect> const uncoalesced = RectsOf(region);
        std::vector<Rect> const expected = MergedPairwise(uncoalesced);
        // True is required in every round, even if the last step has already coalesced, so the
        // result does not say whether anything was merged.
        ASSERT_TRUE(region.Coalesce());
        // Equal coverage would not do: the same rectangles must come out, so a faster Coalesce
        // still has to keep this merge order.
        ASSERT_EQ(RectsOf(region), expected) << "round " << round;
    }
}

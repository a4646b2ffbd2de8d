/*
 * Checks how picture handles draw lines, spans, columns, rectangles and circles, down to single
 * pixels. Expected results come from hand-written pixel lists and from the slower model functions,
 * such as ModelLinePoints and ModelCircleRows, which the tests also hold against those lists or
 * against the generated spans. Most tests take a picture from the fixture, draw on it and compare
 * its pixels. Lock counts show whether drawing touched the pixels at all, and lock depth shows
 * that each lock was released.
 */
#include "framework/graphics/Clipping.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/LineEffects.h"
#include "framework/graphics/RasterOp.h"

#include "tests/support/GraphicModel.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace Ravo::Omk;

namespace {

PixelFormat FormatOf(std::uint32_t id)
{
    PixelFormat format;
    format.SetFormat(id);
    return format;
}

// One format of each depth code.
constexpr std::uint32_t kFormatsByDepth[] = { PixelFormat::kIndexed1, PixelFormat::kIndexed2, PixelFormat::kIndexed4,
    PixelFormat::kIndexed8, PixelFormat::kRGB565, PixelFormat::kRGB888, PixelFormat::kARGB8888 };

// The covered pixels of a picture drawn on zeros with a pen of 1, row by row.
std::vector<Point> Covered(MemoryGraphicHandle& picture)
{
    std::vector<Point> points;
    // Rows on the outside and columns on the inside give the same order as InRowOrder, so the two
    // lists can be compared directly.
    for (std::int32_t y = 0; y < std::int32_t(picture.Height()); ++y)
        for (std::int32_t x = 0; x < std::int32_t(picture.Width()); ++x)
            if (picture.PixelAt(x, y) != 0)
                points.emplace_back(x, y);
    return points;
}

// Puts points in order of y and then x, because the direction in which a line is walked does not
// matter to the pictures. Duplicates are kept, so a point listed twice still makes a comparison
// fail.
std::vector<Point> InRowOrder(std::vector<Point> points)
{
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return points;
}

// Owns the engine, the pictures and the random numbers of one test. The pictures hold a pointer to
// the engine, which is declared first and so is destroyed after them.
class LineTest : public ReportingTest {
protected:
    // The reference stays good while more pictures are added, since the list holds pointers, but
    // it ends when m_pictures is cleared. Recording is switched off because these tests judge
    // pixels and not calls.
    MemoryGraphicHandle& Picture(std::uint32_t width, std::uint32_t height, std::uint32_t formatId)
    {
        m_pictures.push_back(std::make_unique<MemoryGraphicHandle>(&m_engine, width, height, FormatOf(formatId)));
        m_pictures.back()->SetRecording(false);
        return *m_pictures.back();
    }

    void Scribble(MemoryGraphicHandle& picture)
    {
        // The mask trims each random number to the bits that one pixel of this depth has.
        std::uint32_t const mask = ModelPixelMask(picture.Format().depthCode);
        for (std::uint32_t y = 0; y < picture.Height(); ++y)
            for (std::uint32_t x = 0; x < picture.Width(); ++x)
                picture.SetPixelAt(std::int32_t(x), std::int32_t(y), m_random() & mask);
    }

    MemoryGraphicEngine m_engine;
    std::vector<std::unique_ptr<MemoryGraphicHandle>> m_pictures;
    // The fixed seed repeats the same numbers on every run, and each test starts from it anew. A
    // failing combination can therefore be reproduced, as long as the draws are made in the same
    // order.
    std::mt19937 m_random { 7 };
};

TEST_F(LineTest, LinesPlotTheirGoldenPixels)
{
    struct Row {
        char const* name;
        Point p;
        Point q;
        std::vector<Point> pixels;
    };
    // Where a line passes midway between two pixels, the further one from the top end is taken:
    // from (0, 0) to (4, 2), x = 1 gives y = 0.5 and plots 1. Swapping the ends must give the same
    // pixels, so the row that starts at the bottom repeats the first list.
    Row const rows[] = {
        { "x-major", Point(0, 0), Point(4, 2), { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } } },
        { "y-major", Point(0, 0), Point(2, 4), { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 2, 3 }, { 2, 4 } } },
        { "diagonal", Point(0, 0), Point(3, 3), { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
        { "bottom end first", Point(4, 2), Point(0, 0), { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } } },
        { "leftwards", Point(4, 0), Point(0, 2), { { 4, 0 }, { 3, 1 }, { 2, 1 }, { 1, 2 }, { 0, 2 } } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The model is checked against the hand-written lists first, because later tests rely on
        // it as the reference.
        EXPECT_EQ(InRowOrder(ModelLinePoints(row.p, row.q)), InRowOrder(row.pixels));
        m_pictures.clear();
        MemoryGraphicHandle& picture = Picture(8, 8, PixelFormat::kIndexed8);
        EXPECT_TRUE(picture.DrawLine(&row.p, &row.q, 1u, kRasterOpCopy));
        EXPECT_EQ(Covered(picture), InRowOrder(row.pixels));
    }
    // One point is plotted once: an exclusive or turns it on and not off again.
    MemoryGraphicHandle& picture = Picture(4, 4, PixelFormat::kIndexed8);
    BresenhamLineEffect point(&picture);
    // Init takes the ends, the pen and the operation and has to succeed before Draw is called.
    // With both ends equal there is still one pixel to plot.
    ASSERT_TRUE(point.Init(Point(2, 2), Point(2, 2), 1, 6));
    EXPECT_TRUE(point.Draw());
    EXPECT_EQ(Covered(picture), (std::vector<Point> { { 2, 2 } }));
}

// Sixteen pixels of one bit fill exactly two bytes. The line ends on a byte boundary, where a
// routine that works in bytes could easily spill into the third byte or into the next row.
TEST_F(LineTest, AOneBitLineTouchesOnlyItsBytes)
{
    MemoryGraphicHandle& picture = Picture(32, 2, PixelFormat::kIndexed1);
    BresenhamLineEffect line(&picture);
    ASSERT_TRUE(line.Init(Point(0, 0), Point(15, 0), 1, kRasterOpCopy));
    EXPECT_TRUE(line.Draw());
    std::vector<std::uint8_t> const row(picture.Row(0), picture.Row(0) + 4);
    EXPECT_EQ(row, (std::vector<std::uint8_t> { 0xFF, 0xFF, 0x00, 0x00 }));
    EXPECT_EQ(picture.Row(1)[0], 0u);
}

// Lines, spans, columns, rectangles and circles of every depth and operation, drawn on
// random pixels with a clip, against the model.
TEST_F(LineTest, EveryDepthAndOperationMatchesTheModel)
{
    // Right and bottom are exclusive, so columns 2 to 36 and rows 1 to 21 may change. The picture
    // is 40 by 24, which leaves a border on every side where stray pixels would show.
    Rect const clip(2, 1, 37, 22);
    for (std::uint32_t formatId : kFormatsByDepth) {
        for (std::uint32_t op = 0; op < kRasterOpCount; ++op) {
            {
                SCOPED_TRACE(testing::Message() << "format " << formatId << " op " << op);
                m_pictures.clear();
                MemoryGraphicHandle& picture = Picture(40, 24, formatId);
                Scribble(picture);
                picture.SetClipRect(&clip);
                // The pen keeps its surplus high bits when it is passed to the drawing calls,
                // while the model gets the trimmed value. Drawing therefore has to ignore bits
                // that the depth lacks.
                std::uint32_t const pen = m_random();
                // Copied after the scribbling and before the first shape, and from then on each
                // shape is added to both sides. The order must match, because many operations
                // combine the pen with what is already there, and a pixel plotted twice would
                // differ.
                ModelPicture expected = ModelPicture::Of(picture);
                std::uint32_t const penBits = pen & ModelPixelMask(picture.Format().depthCode);
                auto const plot = [&](std::int32_t x, std::int32_t y) { ModelPlot(expected, x, y, penBits, op); };

                // One line is flatter than it is steep, one is steep and runs leftwards, and the
                // last starts and ends outside the clip.
                Point const lines[][2] = { { { 3, 2 }, { 30, 9 } }, { { 36, 3 }, { 30, 21 } }, { { 0, 0 }, { 39, 23 } } };
                for (auto const& line : lines) {
                    ASSERT_TRUE(picture.DrawLine(&line[0], &line[1], pen, op));
                    Point p = line[0];
                    Point q = line[1];
                    // The handle's clipping gives the visible part; the model draws it.
                    ASSERT_TRUE(ClipLine(p, q, clip));
                    for (Point point : ModelLinePoints(p, q))
                        plot(point.x, point.y);
                }
                ASSERT_TRUE(picture.DrawVerticalLine(5, -3, 30, pen, op));
                for (std::int32_t y = clip.top; y < clip.bottom; ++y)
                    plot(5, y);

                // The ends are given right to left and lie outside the picture, so the call has to
                // order them as well as clip them.
                ASSERT_TRUE(picture.DrawHorizontalLine(40, -1, 4, pen, op));
                for (std::int32_t x = clip.left; x < clip.right; ++x)
                    plot(x, 4);
                // The bottom edge of 30 lies below the picture, so rows 12 to 21 are filled. The
                // right edge is exclusive, and column 14 is the last.
                Rect const filled(7, 12, 15, 30);
                ASSERT_TRUE(picture.DrawRectangle(&filled, pen, true, op));
                for (std::int32_t y = 12; y < clip.bottom; ++y)
                    for (std::int32_t x = 7; x < 15; ++x)
                        plot(x, y);
                Point const centre(26, 14);
                for (bool const fill : { true, false }) {
                    // The filled circle of radius 9 around y = 14 reaches down to row 23, past the
                    // clip's last row of 21. The model drops those points just as the picture
                    // must. The outline of radius 6 fits inside.
                    std::int32_t const radius = fill ? 9 : 6;
                    ASSERT_TRUE(picture.DrawCircle(&centre, radius, pen, fill, op));
                    auto const rows = ModelCircleRows(radius, fill);
                    for (std::size_t i = 0; i < rows.size(); ++i)
                        for (auto const& [from, to] : rows[i])
                            for (std::int32_t x = from; x <= to; ++x)
                                plot(centre.x + x, centre.y - radius + std::int32_t(i));
                }
                // Compares whole pictures after all the shapes, and ends the test at the first
                // depth and operation that differ.
                ASSERT_TRUE(SamePicture(ModelPicture::Of(picture), expected));
                EXPECT_EQ(picture.LockDepth(), 0u);
            }
        }
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Generic-only pictures draw lines and columns through CombinePixel with the operation.
TEST_F(LineTest, GenericRoutinesCombineThroughThePicturesPixels)
{
    struct Recording : MemoryGraphicHandle {
        using MemoryGraphicHandle::MemoryGraphicHandle;
        // Notes the arguments before passing them on, so the call is recorded even when the
        // picture refuses the write.
        bool CombinePixel(std::uint32_t pixel, Point const* point, std::uint32_t op) override
        {
            calls.push_back({ point->x, point->y, pixel, op });
            return MemoryGraphicHandle::CombinePixel(pixel, point, op);
        }
        struct Call {
            std::int32_t x, y;
            std::uint32_t pixel, op;
            bool operator==(Call const&) const = default;
        };
        std::vector<Call> calls;
    };
    // Built directly, because the fixture's helper only makes plain handles. It is a local object
    // and so ends before the fixture's engine does.
    Recording picture(&m_engine, 16, 16, FormatOf(PixelFormat::kRGB565));
    picture.SetGenericOnly(1);
    Point const p(1, 2);
    Point const q(9, 5);
    // The answer is true although the pixels stay as they were, so it does not tell whether
    // anything was written.
    EXPECT_TRUE(picture.DrawLine(&p, &q, 0x1234u, 6));
    EXPECT_TRUE(picture.DrawVerticalLine(3, 4, 6, 0x99u, 9));
    std::vector<Recording::Call> expected;
    for (Point point : ModelLinePoints(p, q))
        expected.push_back({ point.x, point.y, 0x1234, 6 });
    for (std::int32_t y = 4; y <= 6; ++y)
        expected.push_back({ 3, y, 0x99, 9 });
    // Compared without sorting, so the order counts too: the line is walked from its top end, and
    // the column from 4 down to 6, both included.
    EXPECT_EQ(picture.calls, expected);
    // The pixel operations refuse to write on such a picture.
    EXPECT_EQ(picture.PixelAt(1, 2), 0u);
    EXPECT_EQ(picture.LockDepth(), 0u);
}

// Four pixels of two bits share one byte. 0x1B is 00 01 10 11 in binary, and the call covers the
// two middle pixels. Both become 11, giving 00 11 11 11, or 0x3F, while their neighbours keep
// their bits. The pen 0xFF is wider than a pixel, and its extra bits must not leak into them.
TEST_F(LineTest, PackedPixelsChangeOnlyTheirOwnBits)
{
    MemoryGraphicHandle& picture = Picture(8, 1, PixelFormat::kIndexed2);
    picture.Row(0)[0] = 0x1B;
    EXPECT_TRUE(picture.DrawHorizontalLine(1, 2, 0, 0xFFu, 7));
    EXPECT_EQ(picture.Row(0)[0], 0x3Fu);
    EXPECT_EQ(picture.Row(0)[1], 0u);
}

// An operation that leaves the destination as it is has nothing to do, so each call answers true
// without locking the picture.
TEST_F(LineTest, LeavingTheDestinationLocksNothing)
{
    MemoryGraphicHandle& picture = Picture(8, 8, PixelFormat::kRGB565);
    Point const p(1, 1);
    Point const q(6, 4);
    EXPECT_TRUE(picture.DrawHorizontalLine(0, 7, 2, 1u, kRasterOpDestination));
    EXPECT_TRUE(picture.DrawVerticalLine(3, 0, 7, 1u, kRasterOpDestination));
    EXPECT_TRUE(picture.DrawLine(&p, &q, 1u, kRasterOpDestination));
    EXPECT_TRUE(picture.DrawCircle(&p, 3, 1u, true, kRasterOpDestination));
    EXPECT_EQ(picture.LockCount(), 0u);
}

TEST_F(LineTest, CircleSpansFollowTheMidpointRule)
{
    // Returns the half width of each of the 2 * radius + 1 rows of a filled circle, top to bottom.
    // Checking that left is minus right lets the single number stand for the whole span.
    auto const halfWidths = [](std::uint32_t radius) {
        std::unique_ptr<Span[]> spans;
        // An expectation, since gtest's fatal assertions can only be used in functions that return
        // void.
        EXPECT_TRUE(MakeCircleSpans(radius, true, spans));
        std::vector<std::int32_t> widths;
        for (std::uint32_t row = 0; row < 2 * radius + 1; ++row) {
            EXPECT_EQ(spans[row].left, -spans[row].right);
            widths.push_back(spans[row].right);
        }
        return widths;
    };
    EXPECT_EQ(halfWidths(4), (std::vector<std::int32_t> { 1, 2, 3, 4, 4, 4, 3, 2, 1 }));
    EXPECT_EQ(halfWidths(1), (std::vector<std::int32_t> { 0, 1, 0 }));
    EXPECT_EQ(halfWidths(0), (std::vector<std::int32_t> { 0 }));

    std::unique_ptr<Span[]> outline;
    ASSERT_TRUE(MakeCircleSpans(2, false, outline));
    // An outline has two spans for each row. Where the row is a single run, as at the top and
    // bottom, the second span is empty; elsewhere they hold the two sides. Which side comes first
    // changes from row to row, and the comparison includes that order.
    std::vector<Span> const expected = { { -1, 1 }, {}, { 2, 2 }, { -2, -2 }, { -2, -2 }, { 2, 2 }, { 2, 2 },
        { -2, -2 }, { -1, 1 }, {} };
    EXPECT_EQ(std::vector<Span>(outline.get(), outline.get() + 10), expected);
    ASSERT_TRUE(MakeCircleSpans(0, false, outline));
    EXPECT_EQ(outline[0], (Span { 0, 0 }));
    EXPECT_TRUE(outline[1].IsEmpty());

    // The model's rows agree for every radius up to 40.
    for (std::uint32_t radius = 0; radius <= 40; ++radius) {
        for (bool const filled : { true, false }) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << (filled ? " filled" : " outline"));
            std::unique_ptr<Span[]> spans;
            ASSERT_TRUE(MakeCircleSpans(radius, filled, spans));
            auto const rows = ModelCircleRows(std::int32_t(radius), filled);
            // Spans lie in one flat array, so span k of a row is at row * perRow + k. Empty ones
            // are dropped below because the model lists only runs with pixels.
            std::uint32_t const perRow = filled ? 1 : 2;
            for (std::uint32_t row = 0; row < rows.size(); ++row) {
                std::vector<std::pair<std::int32_t, std::int32_t>> made;
                for (std::uint32_t k = 0; k < perRow; ++k) {
                    Span const span = spans[row * perRow + k];
                    if (!span.IsEmpty())
                        made.emplace_back(span.left, span.right);
                }
                ASSERT_EQ(made, rows[row]) << "row " << row;
            }
        }
    }
}

// A circle that misses the picture counts as drawn and takes no lock: radius 5 around y = 40
// starts at row 35, well below the 20 rows. A radius that cannot be represented is an error and
// answers false.
TEST_F(LineTest, CirclesOutsideTheClipOrTooLargeDrawNothing)
{
    MemoryGraphicHandle& picture = Picture(20, 20, PixelFormat::kIndexed8);
    Point const below(10, 40);
    Point const above(10, -10);
    EXPECT_TRUE(picture.DrawCircle(&below, 5, 1u, true, kRasterOpCopy));
    EXPECT_TRUE(picture.DrawCircle(&above, 5, 1u, false, kRasterOpCopy));
    EXPECT_EQ(picture.LockCount(), 0u);
    // The top rows above the picture are skipped, the rest drawn.
    Point const top(10, 2);
    // Radius 4 around (10, 2) spans rows -2 to 6. The first two are skipped, yet row 2 must still
    // get its own half width of 4, which puts its left end at x = 6.
    EXPECT_TRUE(picture.DrawCircle(&top, 4, 1u, true, kRasterOpCopy));
    EXPECT_EQ(picture.PixelAt(10, 0), 1u);
    EXPECT_EQ(picture.PixelAt(6, 2), 1u);
    EXPECT_EQ(picture.PixelAt(10, 6), 1u);
    EXPECT_EQ(picture.PixelAt(10, 7), 0u);
    // Offsets beyond a span's 16 bits are refused.
    Point const centre(10, 10);
    EXPECT_FALSE(picture.DrawCircle(&centre, 32768, 1u, true, kRasterOpCopy));
    EXPECT_FALSE(picture.DrawCircle(&centre, -1, 1u, true, kRasterOpCopy));
    // 32767 is the largest value of a signed 16-bit number and so the largest radius allowed. The
    // picture lies wholly inside the ring, so the call succeeds and changes no pixel.
    EXPECT_TRUE(picture.DrawCircle(&centre, 32767, 2u, false, kRasterOpCopy));
    EXPECT_EQ(picture.PixelAt(10, 10), 0u);
}

// Lines and columns can go pixel by pixel and answer true, whereas horizontal lines and circles
// need routines made for a depth and fail without one. None of the failures files a report, so the
// return value is the only sign.
TEST_F(LineTest, APictureWithoutDepthDrawsColumnsThroughItsPixelsOnly)
{
    std::vector<std::uint8_t> bytes(64, 0);
    // The picture draws on bytes that it was given, 8 rows with a pitch of 8. The vector is
    // declared first, so it outlives the picture.
    MemoryGraphicHandle picture(&m_engine, 8, 8, PixelFormat(), kRGBColourModel, GraphicSystem::System, bytes.data(), 8);
    EXPECT_TRUE(picture.DrawVerticalLine(2, 0, 5, 1u, 6));
    EXPECT_FALSE(picture.DrawHorizontalLine(0, 5, 2, 1u, kRasterOpCopy));
    Point const centre(4, 4);
    EXPECT_FALSE(picture.DrawCircle(&centre, 2, 1u, true, kRasterOpCopy));
    Point const p(0, 0);
    Point const q(5, 3);
    EXPECT_TRUE(picture.DrawLine(&p, &q, 1u, kRasterOpCopy));
    // On a generic-only picture horizontal lines and circles fail as well.
    MemoryGraphicHandle& generic = Picture(8, 8, PixelFormat::kIndexed8);
    generic.SetGenericOnly(1);
    EXPECT_FALSE(generic.DrawHorizontalLine(0, 5, 2, 1u, kRasterOpCopy));
    EXPECT_FALSE(generic.DrawCircle(&centre, 2, 1u, true, kRasterOpCopy));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}

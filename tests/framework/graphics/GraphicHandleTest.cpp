/*
 * Checks how a picture clips and carries out blits, lines, rectangles and single pixels, and how
 * it turns colours into pixels and passes events on. The pictures are built on an engine owned by
 * the fixture, with no graphic system around them. Many tests walk a table of rows: they set a
 * clip, draw, then compare the recorded DrawCalls or the memory itself with the row. Rectangles
 * for blits, fills and clips leave out their right and bottom edges, while both ends of a line
 * belong to it. Where one target serves a whole table, its call log has to be emptied before each
 * row.
 */
#include "framework/graphics/Clipping.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicEvent.h"
#include "framework/graphics/GraphicHandle.h"

#include "tests/support/GraphicFixture.h"
#include "tests/support/PixelImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace Ravo::Omk;

namespace {

// The expected calls of copying blits.
std::vector<DrawCall> Copying(std::vector<DrawCall> calls)
{
    // The blit tables leave the operation out of their rows, so it is filled in here. The list is
    // taken by value, which keeps the const rows of the tables unchanged.
    for (DrawCall& call : calls)
        call.op = kRasterOpCopy;
    return calls;
}

PixelFormat FormatOf(std::uint32_t id)
{
    PixelFormat format;
    format.SetFormat(id);
    return format;
}

// A picture on its own, outside any system: the drawing frame needs none.
class HandleTest : public ReportingTest {
protected:
    // Makes a picture that lives as long as its entry in m_pictures. The returned reference stays
    // good when later calls grow the vector, because the vector moves the unique_ptrs and not the
    // pictures themselves.
    MemoryGraphicHandle& Picture(std::uint32_t width, std::uint32_t height, std::uint32_t formatId = PixelFormat::kRGB565)
    {
        m_pictures.push_back(std::make_unique<MemoryGraphicHandle>(&m_engine, width, height, FormatOf(formatId)));
        return *m_pictures.back();
    }

    // Has to stay declared ahead of m_pictures: members are destroyed in reverse order, so the
    // pictures, which were given this engine's address, go first.
    MemoryGraphicEngine m_engine;
    std::vector<std::unique_ptr<MemoryGraphicHandle>> m_pictures;
};

TEST_F(HandleTest, ANewHandleHoldsTheDefaults)
{
    GraphicHandle handle(&m_engine);
    EXPECT_EQ(handle.Width(), 0u);
    EXPECT_EQ(handle.ColourModel(), 0u);
    EXPECT_EQ(handle.Memory(), GraphicSystem::NoMemory);
    EXPECT_EQ(handle.Format(), PixelFormat());
    EXPECT_EQ(handle.ClipRect(), Rect());
    EXPECT_EQ(handle.PenWidth(), 1);
    EXPECT_EQ(handle.RasterOp(), kRasterOpCopy);
    // A handle without a picture is not valid, and failing to lock it is a plain false: the report
    // list at the end is still empty.
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(handle.Lock());
    EXPECT_EQ(handle.GetAlphaGraphic(nullptr), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(HandleTest, TheBaseHandleCannotLockAndDrawsNothing)
{
    // Rectangles and Clear answer false here because there is no pixel memory to lock. SetPixel
    // differs: a point outside the clip counts as done, so it answers true before a lock could
    // matter.
    GraphicHandle handle(&m_engine);
    Rect const all(0, 0, 10, 10);
    Point const origin(0, 0);
    EXPECT_FALSE(handle.DrawRectangle(&all, 1u, true, kRasterOpCopy));
    EXPECT_FALSE(handle.DrawRectangle(&all, 1u, false, kRasterOpCopy));
    EXPECT_FALSE(handle.Clear());
    EXPECT_FALSE(handle.DrawShape(nullptr));
    // Clear makes the whole picture (0 by 0 here) the clip, so the point is outside.
    EXPECT_TRUE(handle.SetPixel(1, &origin));
    EXPECT_EQ(handle.GetPixel(&origin), 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(HandleTest, PitchAndBitsReportWhileThePixelsAreNotAvailable)
{
    MemoryGraphicHandle& picture = Picture(4, 4);
    // Outside a lock both getters give an empty answer, 0 or null, and each files its own
    // kNotLocked report, hence two entries in the list below.
    EXPECT_EQ(picture.GetPitch(), 0);
    EXPECT_EQ(picture.GetBits(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNotLocked }, { GraphicSystemError::kNotLocked } }));
    ASSERT_TRUE(picture.Lock());
    // Four RGB565 pixels of 2 bytes make a row of 8 bytes.
    EXPECT_EQ(picture.GetPitch(), 8);
    EXPECT_EQ(picture.GetBits(), picture.Row(0));
    picture.Unlock();
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(HandleTest, SetClipRectClampsToThePicture)
{
    // The rectangle kept is checked apart from the answer, because a refused rectangle is stored
    // as well: one of zero width or height answers false and still becomes the clip.
    struct Row {
        Rect given;
        Rect stored;
        bool answer;
    };
    // Left and top are only raised to 0, right and bottom only lowered to the picture size. So
    // (700, 0, 800, 10) on a picture 640 wide keeps its left at 700 while its right drops to 640,
    // which leaves it inverted.
    Row const rows[] = {
        { Rect(-10, -10, 5000, 5000), Rect(0, 0, 640, 480), true },
        { Rect(20, 30, 20, 100), Rect(20, 30, 20, 100), false },
        { Rect(20, 30, 100, 30), Rect(20, 30, 100, 30), false },
        // An inverted rectangle is kept and answers true; nothing is drawn into it.
        { Rect(100, 100, 50, 50), Rect(100, 100, 50, 50), true },
        { Rect(700, 0, 800, 10), Rect(700, 0, 640, 10), true },
        { Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), Rect(0, 0, 640, 480), true },
    };
    MemoryGraphicHandle& picture = Picture(640, 480);
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.given));
        EXPECT_EQ(picture.SetClipRect(&row.given), row.answer);
        EXPECT_EQ(picture.ClipRect(), row.stored);
    }
}

TEST_F(HandleTest, UnstretchedBlitsClipAgainstSourceAndClip)
{
    // Here at is where the source's left top corner lands, before any clipping. An empty calls
    // list means the blit is clipped away completely.
    struct Row {
        char const* name;
        Point at;
        Rect source;
        Rect clip;
        std::vector<DrawCall> calls;
    };
    // A cut on one side moves source and destination by the same amount. In "clip cuts every side"
    // the destination starts as (-4, -6, 28, 26). The clip takes 6 columns on the left and 9 rows
    // at the top, so the source starts at (6, 9), and the 18 by 18 pixels left end it at (24, 27).
    // In "negative source left" the 5 columns before the picture push the destination from 100 to
    // 105. In "far coordinates" the offset between source and destination no longer fits in 32
    // bits.
    Row const rows[] = {
        { "negative source left moves the destination", Point(100, 100), Rect(-5, 0, 10, 10), Rect(0, 0, 200, 200),
            { { DrawCall::Blit, Rect(105, 100, 115, 110), Rect(0, 0, 10, 10) } } },
        { "source clipped to its size", Point(0, 0), Rect(10, 10, 40, 40), Rect(0, 0, 200, 200),
            { { DrawCall::Blit, Rect(0, 0, 22, 22), Rect(10, 10, 32, 32) } } },
        { "clip cuts every side", Point(-4, -6), Rect(0, 0, 32, 32), Rect(2, 3, 20, 21),
            { { DrawCall::Blit, Rect(2, 3, 20, 21), Rect(6, 9, 24, 27) } } },
        { "entirely left of the clip", Point(-100, 0), Rect(0, 0, 32, 32), Rect(0, 0, 200, 200), {} },
        { "entirely below the clip", Point(0, 300), Rect(0, 0, 32, 32), Rect(0, 0, 200, 200), {} },
        { "inverted source", Point(0, 0), Rect(20, 20, 10, 10), Rect(0, 0, 200, 200), {} },
        { "inverted clip", Point(0, 0), Rect(0, 0, 32, 32), Rect(50, 50, 10, 10), {} },
        { "far coordinates", Point(INT32_MAX - 5, INT32_MIN + 5), Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
            Rect(0, 0, 200, 200), {} },
    };
    MemoryGraphicHandle& source = Picture(32, 32);
    MemoryGraphicHandle& target = Picture(200, 200);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        target.ClearCalls();
        target.SetClipRect(&row.clip);
        // True means that nothing went wrong, not that something was drawn: the rows without calls
        // expect it too.
        EXPECT_TRUE(target.Blit(&row.at, &source, &row.source, kRasterOpCopy));
        EXPECT_EQ(target.Calls(), Copying(row.calls));
    }
}

TEST_F(HandleTest, ExactSizesTakeTheUnstretchedPath)
{
    MemoryGraphicHandle& source = Picture(10, 8);
    MemoryGraphicHandle& target = Picture(100, 100);
    // 10 by 8, exactly the size of the source, so no stretching is needed. The next rectangle is
    // one column wider, 11 by 8, and that alone switches to the stretched call.
    Rect const exact(5, 5, 15, 13);
    EXPECT_TRUE(target.Blit(&exact, &source, kRasterOpCopy));
    Rect const wider(5, 5, 16, 13);
    EXPECT_TRUE(target.Blit(&wider, &source, kRasterOpCopy));
    // With a source part given, the destination is measured against the part and not the whole
    // picture: both are 4 by 4 here, so this is a plain blit.
    Rect const sourcePart(2, 2, 6, 6);
    Rect const sameSize(50, 50, 54, 54);
    EXPECT_TRUE(target.Blit(&sameSize, &source, &sourcePart, kRasterOpCopy));
    std::vector<DrawCall> const expected = Copying({
        { DrawCall::Blit, Rect(5, 5, 15, 13), Rect(0, 0, 10, 8) },
        { DrawCall::StretchedBlit, Rect(5, 5, 16, 13), Rect(0, 0, 10, 8) },
        { DrawCall::Blit, Rect(50, 50, 54, 54), Rect(2, 2, 6, 6) },
    });
    EXPECT_EQ(target.Calls(), expected);
}

TEST_F(HandleTest, StretchedBlitsClipProportionally)
{
    struct Row {
        char const* name;
        Rect destination;
        Rect source;
        Rect clip;
        std::vector<DrawCall> calls;
    };
    // What is cut off one rectangle is scaled before it comes off the other. In the first row 40
    // destination columns show 20 source columns, so the 10 cut on the left cost 10 * 20 / 40 = 5
    // source columns. In the second, 20 of 40 columns and 10 of 20 rows are lost, leaving 10 by 5
    // of the source. The third goes the other way: the 10 source columns before the picture take
    // 10 of the 40 destination columns, and the rows stay whole.
    Row const rows[] = {
        { "doubled, clipped on the left", Rect(-10, 0, 30, 20), Rect(0, 0, 20, 10), Rect(0, 0, 100, 100),
            { { DrawCall::StretchedBlit, Rect(0, 0, 30, 20), Rect(5, 0, 20, 10) } } },
        { "doubled, clipped on the right and bottom", Rect(80, 90, 120, 110), Rect(0, 0, 20, 10),
            Rect(0, 0, 100, 100), { { DrawCall::StretchedBlit, Rect(80, 90, 100, 100), Rect(0, 0, 10, 5) } } },
        { "source beyond the picture", Rect(0, 0, 40, 40), Rect(-10, 0, 30, 20), Rect(0, 0, 100, 100),
            { { DrawCall::StretchedBlit, Rect(10, 0, 40, 40), Rect(0, 0, 30, 20) } } },
        { "source outside the picture", Rect(0, 0, 40, 40), Rect(40, 0, 60, 20), Rect(0, 0, 100, 100), {} },
        { "outside the clip", Rect(200, 0, 240, 40), Rect(0, 0, 20, 20), Rect(0, 0, 100, 100), {} },
    };
    MemoryGraphicHandle& source = Picture(32, 32);
    MemoryGraphicHandle& target = Picture(100, 100);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        target.ClearCalls();
        target.SetClipRect(&row.clip);
        EXPECT_TRUE(target.Blit(&row.destination, &source, &row.source, kRasterOpCopy));
        EXPECT_EQ(target.Calls(), Copying(row.calls));
    }
}

TEST_F(HandleTest, EmptyOrInvertedRectanglesNeverReachADivision)
{
    // Scaling a cut divides by the width or height of a rectangle, so an empty one has to be
    // sorted out beforehand. The last two rows start with a good destination that becomes empty
    // during clipping: a clip from 10 to 5 raises the left to 10 and lowers the right to 5.
    struct Row {
        char const* name;
        Rect destination;
        Rect source;
        Rect clip;
        // The whole-source form draws nothing either.
        bool wholeSourceToo;
    };
    Row const rows[] = {
        { "zero-width destination", Rect(10, 10, 10, 30), Rect(0, 0, 16, 16), Rect(0, 0, 100, 100), true },
        { "zero-height destination", Rect(10, 10, 30, 10), Rect(0, 0, 16, 16), Rect(0, 0, 100, 100), true },
        { "inverted destination", Rect(30, 30, 10, 10), Rect(0, 0, 16, 16), Rect(0, 0, 100, 100), true },
        { "zero-width source", Rect(10, 10, 20, 20), Rect(5, 0, 5, 16), Rect(0, 0, 100, 100), false },
        { "inverted source", Rect(10, 10, 20, 20), Rect(16, 16, 0, 0), Rect(0, 0, 100, 100), false },
        { "destination squeezed to nothing by an inverted clip", Rect(0, 0, 10, 10), Rect(0, 0, 16, 16),
            Rect(10, 0, 5, 100), true },
        { "destination squeezed at the top", Rect(0, 0, 10, 10), Rect(0, 0, 16, 16), Rect(0, 10, 100, 5), true },
    };
    MemoryGraphicHandle& source = Picture(16, 16);
    MemoryGraphicHandle& target = Picture(100, 100);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        target.ClearCalls();
        target.SetClipRect(&row.clip);
        EXPECT_TRUE(target.Blit(&row.destination, &source, &row.source, kRasterOpCopy));
        // The rows with a bad source part are left out, because the form without a part uses the
        // full 16 by 16 picture and would draw.
        if (row.wholeSourceToo) {
            EXPECT_TRUE(target.Blit(&row.destination, &source, kRasterOpCopy));
        }
        EXPECT_TRUE(target.Calls().empty()) << testing::PrintToString(target.Calls());
    }
    // A picture without pixels is accepted as a source as well: the stretched and the unstretched
    // form both answer true.
    MemoryGraphicHandle& empty = Picture(0, 0);
    Rect const somewhere(0, 0, 10, 10);
    EXPECT_TRUE(target.Blit(&somewhere, &empty, kRasterOpCopy));
    Point const origin(0, 0);
    EXPECT_TRUE(target.Blit(&origin, &empty, kRasterOpCopy));
    EXPECT_TRUE(target.Calls().empty());
}

TEST_F(HandleTest, StretchedClippingComputesInSixtyFourBits)
{
    // (c.left - d.left) * W overflows 32 bits here: 2,000,000,000 * 100.
    MemoryGraphicHandle& source = Picture(100, 100);
    MemoryGraphicHandle& target = Picture(100, 100);
    // The width alone, 4,000,000,000, is beyond a signed 32-bit number. The left side is cut
    // first: 2,000,000,000 * 100 / 4,000,000,000 gives 50 source columns. The right side is then
    // worked out from what remains, so the order of the two cuts shows in the result.
    Rect const destination(-2000000000, 0, 2000000000, 100);
    EXPECT_TRUE(target.Blit(&destination, &source, kRasterOpCopy));
    // Stops the test when the count is wrong, since the checks below index the first call.
    ASSERT_EQ(target.Calls().size(), 1u);
    EXPECT_EQ(target.Calls()[0].destination, Rect(0, 0, 100, 100));
    // 50 columns less (1,999,999,900 * 50 / 2,000,000,000, truncated) on the right.
    EXPECT_EQ(target.Calls()[0].source, Rect(50, 0, 51, 100));
}

TEST_F(HandleTest, HorizontalAndVerticalLinesClipBothEnds)
{
    struct Row {
        char const* name;
        Point p;
        Point q;
        std::vector<DrawCall> calls;
    };
    // The Rect in an expected call holds the two ends of the line, both drawn. That is why a clip
    // of 100 columns ends lines at 99, while a vertical line at x 100 is gone. A horizontal line
    // given from right to left is recorded from left to right, and a single point goes out as a
    // horizontal line of length one.
    Row const rows[] = {
        { "left end clipped", Point(-5, 7), Point(10, 7), { { DrawCall::HorizontalLine, Rect(0, 7, 10, 7) } } },
        { "ends swapped", Point(10, 7), Point(-5, 7), { { DrawCall::HorizontalLine, Rect(0, 7, 10, 7) } } },
        { "right end clipped to the last column", Point(99, 7), Point(150, 7),
            { { DrawCall::HorizontalLine, Rect(99, 7, 99, 7) } } },
        { "row below the clip", Point(0, 100), Point(10, 100), {} },
        { "vertical, both ends clipped", Point(3, -5), Point(3, 200), { { DrawCall::VerticalLine, Rect(3, 0, 3, 99) } } },
        { "vertical at the clip's right edge", Point(100, 0), Point(100, 10), {} },
        { "one point", Point(4, 4), Point(4, 4), { { DrawCall::HorizontalLine, Rect(4, 4, 4, 4) } } },
        { "diagonal from outside", Point(-10, -10), Point(10, 10), { { DrawCall::Line, Rect(0, 0, 10, 10) } } },
        { "diagonal inside", Point(1, 2), Point(30, 40), { { DrawCall::Line, Rect(1, 2, 30, 40) } } },
        { "diagonal outside", Point(-10, 5), Point(-1, 50), {} },
    };
    MemoryGraphicHandle& picture = Picture(100, 100);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        picture.ClearCalls();
        EXPECT_TRUE(picture.DrawLine(&row.p, &row.q, 5u, kRasterOpCopy));
        std::vector<DrawCall> expected = row.calls;
        // The rows give just the kind and the ends, so the pixel and the operation passed to
        // DrawLine are added before comparing.
        for (DrawCall& call : expected) {
            call.pixel = 5;
            call.op = kRasterOpCopy;
        }
        EXPECT_EQ(picture.Calls(), expected);
    }
}

TEST(ClipLineTest, MovesBothEndsOntoTheRectangle)
{
    struct Row {
        char const* name;
        Point p;
        Point q;
        bool visible;
        Point clippedP;
        Point clippedQ;
    };
    // Right and bottom are outside, so the last column and row that a clipped end can land on is
    // 99.
    Rect const clip(0, 0, 100, 100);
    // Ends that lie beyond the same side can be refused at once. "missing the corner" needs
    // arithmetic: one end is left of the clip and the other above it, yet the line is at y -5 when
    // x reaches 0. "steep across" moves one column in 300 rows: it crosses y 0 at about x 50.33
    // and y 99 at about x 50.66, expected as 50 and 51. The differences in "far ends" do not fit
    // in 32 bits.
    Row const rows[] = {
        { "inside", Point(10, 10), Point(20, 30), true, Point(10, 10), Point(20, 30) },
        { "both left", Point(-10, 0), Point(-1, 50), false, {}, {} },
        { "both below", Point(0, 100), Point(50, 150), false, {}, {} },
        { "through the corner region", Point(-10, -10), Point(10, 10), true, Point(0, 0), Point(10, 10) },
        { "across the whole clip", Point(-50, 50), Point(150, 50), true, Point(0, 50), Point(99, 50) },
        { "steep across", Point(50, -100), Point(51, 200), true, Point(50, 0), Point(51, 99) },
        { "missing the corner", Point(-10, 5), Point(5, -10), false, {}, {} },
        { "vertical outside", Point(100, 0), Point(100, 50), false, {}, {} },
        { "far ends", Point(INT32_MIN, INT32_MIN), Point(INT32_MAX, INT32_MAX), true, Point(0, 0), Point(99, 99) },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // ClipLine moves the points it is given, so it works on copies of the const row.
        Point p = row.p;
        Point q = row.q;
        EXPECT_EQ(ClipLine(p, q, clip), row.visible);
        // For a line that is not visible just the answer counts; what is left in the two points is
        // not checked.
        if (row.visible) {
            EXPECT_EQ(p, row.clippedP);
            EXPECT_EQ(q, row.clippedQ);
        }
    }
}

TEST_F(HandleTest, FilledAndOutlineRectanglesCoverTheirRowsAndColumns)
{
    MemoryGraphicHandle& filled = Picture(40, 40, PixelFormat::kIndexed8);
    // The same rectangle covers different pixels in the two forms: filled it is rows and columns
    // 10 to 19, as an outline its right and bottom lines lie on 20.
    Rect const rect(10, 10, 20, 20);
    EXPECT_TRUE(filled.DrawRectangle(&rect, 1u, true, kRasterOpCopy));
    MemoryGraphicHandle& outline = Picture(40, 40, PixelFormat::kIndexed8);
    EXPECT_TRUE(outline.DrawRectangle(&rect, 1u, false, kRasterOpCopy));
    for (std::int32_t y = 0; y < 40; ++y) {
        for (std::int32_t x = 0; x < 40; ++x) {
            bool const inFill = y >= 10 && y <= 19 && x >= 10 && x <= 19;
            bool const onOutline
                = ((x == 10 || x == 20) && y >= 10 && y <= 20) || ((y == 10 || y == 20) && x >= 10 && x <= 20);
            ASSERT_EQ(filled.PixelAt(x, y), inFill ? 1u : 0u) << x << ", " << y;
            ASSERT_EQ(outline.PixelAt(x, y), onOutline ? 1u : 0u) << x << ", " << y;
        }
    }
    // The vertical lines run from 11 to 19 and leave the four corners to the horizontal ones. No
    // pixel is drawn twice, which would show with an operation that combines with the destination,
    // such as exclusive or. The order of the calls is compared as well.
    std::vector<DrawCall> const outlineCalls = {
        { DrawCall::Rectangle, rect, Rect(), 1, kRasterOpCopy, false },
        { DrawCall::VerticalLine, Rect(10, 11, 10, 19), Rect(), 1, kRasterOpCopy },
        { DrawCall::VerticalLine, Rect(20, 11, 20, 19), Rect(), 1, kRasterOpCopy },
        { DrawCall::HorizontalLine, Rect(10, 20, 20, 20), Rect(), 1, kRasterOpCopy },
        { DrawCall::HorizontalLine, Rect(10, 10, 20, 10), Rect(), 1, kRasterOpCopy },
    };
    EXPECT_EQ(outline.Calls(), outlineCalls);
    // The rows and lines nest inside the rectangle's own lock.
    EXPECT_EQ(filled.LockDepth(), 0u);
    EXPECT_EQ(filled.LockCount(), filled.UnlockCount());
}

TEST_F(HandleTest, AFilledRectangleOutsideTheClipAnswersTrueUnlocked)
{
    MemoryGraphicHandle& picture = Picture(40, 40);
    Rect const outside(50, 50, 60, 60);
    EXPECT_TRUE(picture.DrawRectangle(&outside, 1u, true, kRasterOpCopy));
    EXPECT_EQ(picture.LockDepth(), 0u);
    // The lock is taken before the rectangle turns out to be outside, so this early way out has to
    // release it; a depth of 0 after one lock shows that it did.
    EXPECT_EQ(picture.LockCount(), 1u);
}

TEST_F(HandleTest, PixelsSitAtTheirBitsInEveryDepth)
{
    // The bytes are the start of the row after one pixel has been written to a new picture.
    struct Row {
        std::uint32_t formatId;
        std::int32_t x;
        std::uint32_t pixel;
        std::vector<std::uint8_t> bytes;
    };
    // Pixels below 8 bits fill a byte from its top bits down: with 1 bit, x 9 is the second bit of
    // byte 1, 0x40; with 2 bits, x 5 is the second pair of byte 1, so 3 becomes 0x30. Wider pixels
    // are stored low byte first: 0x123456 at x 1 of a 3-byte format is 56 34 12 from byte 3.
    Row const rows[] = {
        { PixelFormat::kIndexed1, 9, 1, { 0x00, 0x40, 0x00, 0x00 } },
        { PixelFormat::kIndexed1, 0, 1, { 0x80, 0x00, 0x00, 0x00 } },
        { PixelFormat::kIndexed2, 5, 3, { 0x00, 0x30, 0x00, 0x00 } },
        { PixelFormat::kIndexed4, 2, 0xA, { 0x00, 0xA0, 0x00, 0x00 } },
        { PixelFormat::kIndexed4, 3, 0xA, { 0x00, 0x0A, 0x00, 0x00 } },
        { PixelFormat::kIndexed8, 1, 0xAB, { 0x00, 0xAB, 0x00, 0x00 } },
        { PixelFormat::kRGB565, 1, 0xABCD, { 0x00, 0x00, 0xCD, 0xAB } },
        { PixelFormat::kRGB888, 1, 0x123456, { 0x00, 0x00, 0x00, 0x56, 0x34, 0x12 } },
        { PixelFormat::kXRGB8888, 0, 0x12345678, { 0x78, 0x56, 0x34, 0x12 } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "format " << row.formatId << " x " << row.x);
        MemoryGraphicHandle& picture = Picture(16, 1, row.formatId);
        Point const at(row.x, 0);
        EXPECT_TRUE(picture.SetPixel(row.pixel, &at));
        EXPECT_EQ(std::vector<std::uint8_t>(picture.Row(0), picture.Row(0) + row.bytes.size()), row.bytes);
        EXPECT_EQ(picture.GetPixel(&at), row.pixel);
        // Setting writes only the pixel's own bits.
        std::fill(picture.Row(0), picture.Row(0) + picture.RowPitch(), 0xFF);
        EXPECT_TRUE(picture.SetPixel(0, &at));
        EXPECT_EQ(picture.GetPixel(&at), 0u);
        Point const neighbour(row.x + 1, 0);
        std::uint32_t const bits = BitsPerPixelFromDepth(picture.Format().depthCode);
        // The neighbour has to keep all its ones, for example (1 << 8) - 1 = 0xFF at 8 bits. 32
        // bits are treated apart because shifting a 32-bit value by 32 is undefined in C++.
        EXPECT_EQ(picture.GetPixel(&neighbour), bits == 32 ? 0xFFFFFFFF : (std::uint32_t(1) << bits) - 1);
    }
}

TEST_F(HandleTest, CombinePixelAppliesEveryRasterOperation)
{
    MemoryGraphicHandle& picture = Picture(1, 1, PixelFormat::kIndexed8);
    Point const at(0, 0);
    // Together the two values hold each pairing of a source and a destination bit once in their
    // low four bits, so one pixel tests the whole truth table of an operation.
    std::uint32_t const source = 0b1100;
    std::uint32_t const destination = 0b1010;
    for (std::uint32_t op = 0; op < kRasterOpCount; ++op) {
        SCOPED_TRACE(op);
        // The previous operation has overwritten the pixel, so the destination is put back each
        // time.
        picture.SetPixelAt(0, 0, destination);
        EXPECT_TRUE(picture.CombinePixel(source, &at, op));
        // The four bit pairs (P, D) = (1,1), (1,0), (0,1), (0,0) give the bits of op in turn.
        std::uint32_t const low4 = picture.PixelAt(0, 0) & 0xF;
        // Bit 0 of op lands in bit 3 of the result, bit 1 in bit 2, and so on. Op 6 gives 0110,
        // the exclusive or of 1100 and 1010; op 3 gives 1100, the source itself. The upper four
        // bits of the pixel are masked off because both inputs are 0 there, so they merely repeat
        // the last pair.
        EXPECT_EQ(low4, ((op & 1) << 3) | ((op >> 1 & 1) << 2) | ((op >> 2 & 1) << 1) | (op >> 3 & 1));
    }
}

TEST_F(HandleTest, AlphaLivesInTheExtraChannel)
{
    MemoryGraphicHandle& argb = Picture(2, 1, PixelFormat::kARGB8888);
    Point const at(1, 0);
    // Alpha is the top byte, 0x80 here. Setting it has to leave the colour below as it is, so
    // 0x80123456 becomes 0x3F123456.
    argb.SetPixelAt(1, 0, 0x80123456);
    EXPECT_EQ(argb.GetAlpha(&at), 0x80u);
    EXPECT_TRUE(argb.SetAlpha(0x3F, &at));
    EXPECT_EQ(argb.PixelAt(1, 0), 0x3F123456u);

    MemoryGraphicHandle& rgb = Picture(2, 1, PixelFormat::kRGB565);
    rgb.SetPixelAt(1, 0, 0xFFFF);
    // A format without the extra channel reads as alpha 0, even from a pixel of all ones, and
    // refuses to have it set.
    EXPECT_EQ(rgb.GetAlpha(&at), 0u);
    EXPECT_FALSE(rgb.SetAlpha(1, &at));

    MemoryGraphicHandle& indexed = Picture(2, 1, PixelFormat::kIndexed8);
    EXPECT_FALSE(indexed.SetAlpha(1, &at));
}

TEST_F(HandleTest, SetAlphaWritesNothingWhenItCannotLock)
{
    MemoryGraphicHandle& argb = Picture(2, 1, PixelFormat::kARGB8888);
    argb.SetPixelAt(1, 0, 0x80123456);
    // Setting alpha has to keep the rest of the pixel, so without a lock it must give up and leave
    // the memory alone.
    argb.FailLocks(true);
    Point const at(1, 0);
    EXPECT_FALSE(argb.SetAlpha(0x3F, &at));
    EXPECT_EQ(argb.PixelAt(1, 0), 0x80123456u);
}

TEST_F(HandleTest, ReadOnlyPicturesRefuseEveryDrawing)
{
    MemoryGraphicHandle& source = Picture(4, 4);
    MemoryGraphicHandle& picture = Picture(16, 16, PixelFormat::kARGB8888);
    Rect const clip(2, 2, 10, 10);
    // Set before the picture becomes read-only, and smaller than the picture, so that a refused
    // Clear which still reset the clip would be noticed.
    picture.SetClipRect(&clip);
    picture.SetReadOnly(true);
    // The point lies inside the clip on purpose: drawing that is clipped away answers true, so the
    // false answers below can be put down to the read-only state.
    Point const p(3, 3);
    Point const q(5, 8);
    Rect const r(1, 1, 6, 6);
    Rect const wide(0, 0, 8, 4);
    EXPECT_FALSE(picture.Blit(&r, &source, &wide, kRasterOpCopy));
    EXPECT_FALSE(picture.Blit(&r, &source, kRasterOpCopy));
    EXPECT_FALSE(picture.Blit(&p, &source, &wide, kRasterOpCopy));
    EXPECT_FALSE(picture.Blit(&p, &source, kRasterOpCopy));
    EXPECT_FALSE(picture.Clear());
    EXPECT_FALSE(picture.DrawLine(&p, &q));
    EXPECT_FALSE(picture.DrawHorizontalLine(0, 5, 3));
    EXPECT_FALSE(picture.DrawVerticalLine(3, 0, 5));
    EXPECT_FALSE(picture.DrawRectangle(&r));
    EXPECT_FALSE(picture.DrawCircle(&p, 3));
    EXPECT_FALSE(picture.DrawShape(nullptr));
    EXPECT_FALSE(picture.SetPixel(1, &p));
    EXPECT_FALSE(picture.CombinePixel(1, &p, kRasterOpCopy));
    EXPECT_FALSE(picture.SetAlpha(1, &p));
    EXPECT_TRUE(picture.Calls().empty());
    // Clear left the clip rectangle; reads still work.
    EXPECT_EQ(picture.ClipRect(), clip);
    EXPECT_EQ(picture.GetPixel(&p), 0u);

    // With the state lifted the same Clear succeeds, and now it does widen the clip to the full 16
    // by 16.
    picture.SetReadOnly(false);
    EXPECT_TRUE(picture.Clear());
    EXPECT_EQ(picture.ClipRect(), Rect(0, 0, 16, 16));
}

TEST_F(HandleTest, ClearBlackensTheWholePicture)
{
    MemoryGraphicHandle& picture = Picture(5, 3, PixelFormat::kRGB888);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            picture.SetPixelAt(x, y, 0xABCDEF);
    // A clip of one pixel shows that Clear does not respect the clip: all 15 pixels have to turn
    // black.
    Rect const corner(0, 0, 1, 1);
    picture.SetClipRect(&corner);
    EXPECT_TRUE(picture.Clear());
    EXPECT_TRUE(PixelsEqual(RowsOf(picture), PixelImage(3, 5, 3), PixelPrinterFor(picture.Format())));
    ASSERT_FALSE(picture.Calls().empty());
    EXPECT_EQ(picture.Calls()[0].kind, DrawCall::Clear);
}

TEST_F(HandleTest, ColoursBecomePixelsOfThePicture)
{
    MemoryGraphicHandle& picture = Picture(1, 1, PixelFormat::kRGB565);
    Colour const white(0xFFFFFF);
    EXPECT_EQ(picture.ColourToPixel(&white), 0xFFFFu);
    // Going to 5, 6 and 5 bits and back drops the low bits, which return as zeros: 0xFF becomes
    // 0xF8 for red and blue and 0xFC for green.
    EXPECT_EQ(picture.NearestColour(&white), Colour(0xF8FCF8));
    // A colour of another model is not converted; it becomes pixel 0, even though its value is
    // white.
    Colour const otherModel(0xFFFFFF, 2);
    EXPECT_EQ(picture.ColourToPixel(&otherModel), 0u);
    EXPECT_TRUE(picture.SetPenColour(&white));
    EXPECT_EQ(picture.PenPixel(), 0xFFFFu);
    // The pen colour is read back from the stored pixel, so it shows the same rounding as
    // NearestColour.
    EXPECT_EQ(picture.GetPenColour(), Colour(0xF8FCF8));
}

TEST_F(HandleTest, IndexedPicturesTakeTheNearestPaletteEntry)
{
    MemoryGraphicHandle& picture = Picture(1, 1, PixelFormat::kIndexed4);
    std::uint32_t const entries[] = { 0x000000, 0x0000FF, 0x0000FE, 0x00FE00 };
    for (std::uint32_t index = 0; index < 4; ++index)
        ASSERT_TRUE(picture.SetPaletteEntry(&entries[index], index));
    struct Row {
        std::uint32_t wanted;
        std::uint32_t index;
    };
    // 0x0000FD is 1 away from entry 2 (0xFE) and 2 away from entry 1 (0xFF), so a near miss must
    // not stop at the first close entry. 0x10F010 differs from entry 3 by 16, 14 and 16 in its
    // three bytes, while black is 240 away in the middle one.
    Row const rows[] = {
        { 0x0000FD, 2 },
        // Bits 24-31 of the wanted value are not compared.
        { 0x010000FF, 1 },
        { 0x000000, 0 },
        // Equally near entries: the first wins (0 and the entries 4 to 15 are all black).
        { 0x404040, 0 },
        { 0x10F010, 3 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.wanted);
        EXPECT_EQ(picture.ColourValueToPixel(&row.wanted), row.index);
    }
    EXPECT_EQ(picture.GetPaletteColour(1), Colour(0x0000FF));
    Colour const red(0x0000FF);
    Point const origin(0, 0);
    // Setting by colour runs the same palette search, so red is stored as index 1, and reading
    // looks that index up again.
    EXPECT_TRUE(picture.SetPixelColour(&red, &origin));
    EXPECT_EQ(picture.PixelAt(0, 0), 1u);
    EXPECT_EQ(picture.GetPixelColour(&origin), red);
}

TEST_F(HandleTest, AClippedBlitTouchesOnlyTheClipAndMatchesTheUnclippedOne)
{
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 random(20261219);
    std::uniform_int_distribution<std::int32_t> coordinate(-40, 80);
    MemoryGraphicHandle& source = Picture(24, 24, PixelFormat::kXRGB8888);
    for (std::int32_t y = 0; y < 24; ++y)
        for (std::int32_t x = 0; x < 24; ++x)
            source.SetPixelAt(x, y, 0x01000000u | std::uint32_t(y << 8 | x));
    for (int round = 0; round < 200; ++round) {
        Point const at(coordinate(random), coordinate(random));
        // Halving gives -20 to 40, which lies around the 24 by 24 source, so the parts reach over
        // its edges and are often inverted, as are the clips.
        Rect const part(coordinate(random) / 2, coordinate(random) / 2, coordinate(random) / 2, coordinate(random) / 2);
        Rect const clip(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
        SCOPED_TRACE(testing::Message() << "round " << round << " at " << testing::PrintToString(at) << " part "
                                        << testing::PrintToString(part) << " clip " << testing::PrintToString(clip));
        MemoryGraphicHandle& whole = Picture(64, 64, PixelFormat::kXRGB8888);
        MemoryGraphicHandle& clipped = Picture(64, 64, PixelFormat::kXRGB8888);
        ASSERT_TRUE(whole.Blit(&at, &source, &part, kRasterOpCopy));
        clipped.SetClipRect(&clip);
        ASSERT_TRUE(clipped.Blit(&at, &source, &part, kRasterOpCopy));
        // The clip is read back as it was stored, after clamping. When it is inverted no pixel
        // counts as inside, so the whole picture has to stay 0.
        Rect const& kept = clipped.ClipRect();
        for (std::int32_t y = 0; y < 64; ++y) {
            for (std::int32_t x = 0; x < 64; ++x) {
                bool const inside = x >= kept.left && x < kept.right && y >= kept.top && y < kept.bottom;
                ASSERT_EQ(clipped.PixelAt(x, y), inside ? whole.PixelAt(x, y) : 0u) << x << ", " << y;
            }
        }
        // Drops the two targets of this round and keeps the source, which has to be the first
        // picture made. The references to the targets must not be used after this.
        m_pictures.resize(1);
    }
}

TEST_F(HandleTest, EventsReachTheGraphicsInListOrder)
{
    // Writes its name into a shared list when the event arrives. It keeps a handled flag that is
    // already set, so a later graphic cannot undo an earlier one's answer.
    struct Listening : Graphic {
        void OnRestored(bool* handled) override
        {
            order->push_back(name);
            *handled = *handled || marks;
        }
        std::vector<int>* order = nullptr;
        int name = 0;
        bool marks = false;
    };
    std::vector<int> order;
    Listening first, second;
    first.order = second.order = &order;
    first.name = 1;
    second.name = 2;
    second.marks = true;
    MemoryGraphicHandle& picture = Picture(1, 1);
    picture.AddGraphic(&first);
    picture.AddGraphic(&second);
    // Added a second time on purpose: the list keeps duplicates, and this graphic hears the event
    // twice.
    picture.AddGraphic(&first);
    RestoredGraphicEvent event;
    picture.NotifyGraphics(event);
    EXPECT_EQ(order, (std::vector<int>{ 1, 2, 1 }));
    EXPECT_TRUE(event.handled);
    // One call takes out both entries of first, so the list goes from three to one.
    picture.RemoveGraphic(&first);
    EXPECT_EQ(picture.Graphics().size(), 1u);
    // The graphics end with this function, while the picture lives on in the fixture until later,
    // so none may stay on its list.
    picture.RemoveGraphic(&second);
}

TEST(PixelPrinterTest, NamesWhatAPixelShows)
{
    struct Row {
        std::uint32_t formatId;
        std::uint64_t pixel;
        int pixelSize;
        char const* text;
    };
    // Channels are printed as 8-bit values: five set bits of red, 31, are shown as 31 * 8 = 248.
    // The pixel size sets the number of hex digits, two for each byte. The unused top byte of XRGB
    // appears in the hex value but not among the channels.
    Row const rows[] = {
        { PixelFormat::kRGB565, 0xF800, 2, "0xF800 (red 248, green 0, blue 0)" },
        { PixelFormat::kARGB8888, 0x80102030, 4, "0x80102030 (red 16, green 32, blue 48, alpha 128)" },
        { PixelFormat::kZRGB565, 0xFFFF001F, 4, "0xFFFF001F (red 0, green 0, blue 248, Z 65535)" },
        { PixelFormat::kXRGB8888, 0xFF000000, 4, "0xFF000000 (red 0, green 0, blue 0)" },
        { PixelFormat::kIndexed8, 5, 1, "0x05 (index 5)" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(PixelPrinterFor(FormatOf(row.formatId))(row.pixel, row.pixelSize), row.text);
    }
    EXPECT_EQ(testing::PrintToString(FormatOf(PixelFormat::kRGB565)),
        "format 8 (depth 5, masks F800/07E0/001F/0000, alpha kind 0, palette 0)");
}

}

/*
 * Checks the Graphic class, which passes its calls on to a handle and reports an error when it has
 * none. Tests open graphics through the fixture's CreateMemory or one of the Create and OpenShared
 * forms, call Graphic, and then look at the handle behind it for pixels, recorded draw calls and
 * lock depth. Errors arrive on two paths, the return value and the reports gathered in m_services,
 * and most tests check both. TakeReports compares the gathered reports and clears them, so a later
 * check in the same test sees only newer ones. The clipping tests use an open graphic merely to
 * reach the arithmetic, and their bounds come from the arguments.
 */
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicEvent.h"
#include "framework/graphics/GraphicHandle.h"

#include "tests/support/GraphicFixture.h"
#include "tests/support/PixelImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace Ravo::Omk;

namespace {

// Passed as the engine id wherever a test does not care which engine serves it. The create calls
// that should succeed accept it, whereas an unknown id ends in kOpenFailed.
constexpr std::uint32_t kAnyEngine = GraphicSystem::kId;
// The answer of the colour getters when there is no handle. The colour model is spelled out
// because a colour carries its model along with its value.
Colour const kBlack(0, kRGBColourModel);

// Builds a format from its id alone. SetFormat fills in a default-constructed object, so the
// result can be compared with a graphic's own format by value.
PixelFormat FormatOf(std::uint32_t id)
{
    PixelFormat format;
    format.SetFormat(id);
    return format;
}

// Runs through the interface on a graphic that was never opened. Setters and drawing calls answer
// false, while getters answer a fixed default that a caller can use without testing for a handle.
// Not all defaults are zero: the colour model and the pen width are 1, and the raster operation is
// copy. A new forwarding method needs the same treatment, a line here and a higher report count
// below.
TEST_F(GraphicTest, WithoutAHandleEveryOperationReportsAndAnswersItsDefault)
{
    Graphic graphic;
    Graphic source;
    Point const p(1, 1);
    Rect const r(0, 0, 4, 4);
    Colour const white(0xFFFFFF);
    std::uint32_t const value = 7;
    std::uint32_t offset = 0;
    // Asking whether there is a handle is the one question that files no report, so it is not part
    // of the count at the end.
    EXPECT_FALSE(graphic.HasHandle());
    EXPECT_EQ(graphic.GetWidth(), 0u);
    EXPECT_EQ(graphic.GetHeight(), 0u);
    EXPECT_EQ(graphic.GetSize(), Point());
    EXPECT_EQ(graphic.GetDepth(), 0u);
    EXPECT_EQ(graphic.GetColourModel(), 1u);
    EXPECT_EQ(graphic.GetMemory(), GraphicSystem::NoMemory);
    EXPECT_EQ(graphic.GetPitch(), 0);
    EXPECT_EQ(graphic.GetBits(), nullptr);
    EXPECT_FALSE(graphic.IsReadOnly());
    EXPECT_EQ(graphic.IsGenericOnly(), 0u);
    EXPECT_FALSE(graphic.IsPaletted());
    EXPECT_EQ(graphic.GetPixelFormat(), nullptr);
    EXPECT_EQ(graphic.MapColour(&white), 0u);
    EXPECT_EQ(graphic.MapPixel(5), kBlack);
    EXPECT_FALSE(graphic.ClipRect(&r));
    // The getter is dereferenced straight away, so even without a handle it must return a pointer
    // to an empty rectangle and not null.
    EXPECT_EQ(*graphic.ClipRect(), Rect());
    EXPECT_FALSE(graphic.PenColour(&white));
    EXPECT_EQ(graphic.PenColour(), kBlack);
    EXPECT_FALSE(graphic.PenPixel(1u));
    EXPECT_EQ(graphic.PenPixel(), 0u);
    EXPECT_FALSE(graphic.Fill(true));
    EXPECT_FALSE(graphic.Fill());
    EXPECT_FALSE(graphic.ColourKeyEnabled(true));
    EXPECT_FALSE(graphic.ColourKeyEnabled());
    EXPECT_FALSE(graphic.ColourKey(&white));
    EXPECT_EQ(graphic.ColourKey(), kBlack);
    EXPECT_FALSE(graphic.ColourKeyPixel(1u));
    EXPECT_EQ(graphic.ColourKeyPixel(), 0u);
    EXPECT_FALSE(graphic.PenWidth(3));
    EXPECT_EQ(graphic.PenWidth(), 1);
    EXPECT_FALSE(graphic.RasterOp(6u));
    EXPECT_EQ(graphic.RasterOp(), kRasterOpCopy);
    EXPECT_FALSE(graphic.Blit(&r, &source, &r, kRasterOpCopy));
    EXPECT_FALSE(graphic.Blit(&p, &source, kRasterOpCopy));
    EXPECT_FALSE(graphic.Clear());
    EXPECT_FALSE(graphic.DrawLine(&p, &p));
    EXPECT_FALSE(graphic.DrawHorizontalLine(0, 1, 2));
    EXPECT_FALSE(graphic.DrawVerticalLine(0, 1, 2));
    EXPECT_FALSE(graphic.DrawRectangle(&r));
    EXPECT_FALSE(graphic.DrawCircle(&p, 2));
    EXPECT_FALSE(graphic.DrawShape(nullptr));
    // The clipping calls take their first two arguments by non-const pointer and change them in
    // place, hence copies of the constants.
    Point q = p;
    Point q2 = p;
    Rect d = r;
    Rect s = r;
    EXPECT_FALSE(graphic.Clip(&q, &q2, &r));
    EXPECT_FALSE(graphic.Clip(&d, &s, &r));
    EXPECT_FALSE(graphic.Clip(&q, &s, &p));
    EXPECT_EQ(graphic.ColourToPixel(&white), 0u);
    EXPECT_EQ(graphic.NearestColour(&white), kBlack);
    EXPECT_FALSE(graphic.PaletteColour(&white, 0));
    EXPECT_EQ(graphic.PaletteColour(0), kBlack);
    EXPECT_FALSE(graphic.PaletteEntry(&value, 0));
    EXPECT_EQ(graphic.PaletteEntry(0), 0u);
    EXPECT_FALSE(graphic.PixelColour(&white, &p));
    EXPECT_EQ(graphic.PixelColour(&p), kBlack);
    EXPECT_FALSE(graphic.Pixel(1u, &p));
    EXPECT_EQ(graphic.Pixel(&p), 0u);
    EXPECT_FALSE(graphic.CombinePixel(1u, &p, kRasterOpCopy));
    EXPECT_FALSE(graphic.Alpha(1u, &p));
    EXPECT_EQ(graphic.Alpha(&p), 0u);
    EXPECT_FALSE(graphic.SetAlphaGraphic(&source, 0));
    EXPECT_FALSE(graphic.SetAlphaGraphic(&source));
    EXPECT_EQ(graphic.GetAlphaGraphic(&offset), nullptr);
    EXPECT_FALSE(graphic.Lock());
    EXPECT_FALSE(graphic.Unlock());
    EXPECT_FALSE(graphic.IsLocked());
    EXPECT_FALSE(graphic.IsLost());
    EXPECT_FALSE(graphic.Restore());
    // The expected list takes its length from the reports themselves, so the comparison proves
    // only that each one is kNoHandle. The separate count of 65 proves that the calls from
    // GetWidth to Restore filed one apiece.
    std::vector<RecordedReport> const noHandle(m_services.Reports().size(), RecordedReport(ResourceSystemError::kNoHandle));
    EXPECT_EQ(noHandle.size(), 65u);
    EXPECT_TRUE(m_services.TakeReports(noHandle));
}

// The getter hands out a pointer to the handle's rectangle, and the setter updates that rectangle
// in place. A pointer fetched earlier therefore stays valid and shows the new value. The setter
// also cuts the request to the picture: with 64 by 32 pixels, a right edge of 100 becomes 64,
// while the bottom edge of 10 already fits.
TEST_F(GraphicTest, TheClipRectangleIsTheHandlesOwn)
{
    Graphic graphic;
    ASSERT_NE(CreateMemory(graphic, 64, 32), nullptr);
    Rect const* clip = graphic.ClipRect();
    EXPECT_EQ(*clip, Rect(0, 0, 64, 32));
    Rect const smaller(4, 4, 100, 10);
    EXPECT_TRUE(graphic.ClipRect(&smaller));
    EXPECT_EQ(graphic.ClipRect(), clip);
    EXPECT_EQ(*clip, Rect(4, 4, 64, 10));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Each row describes one call on caller-owned memory and the reports it should cause, and an empty
// list means that the call succeeds. At two bytes per RGB565 pixel, 100 pixels need 200 bytes per
// row, so a pitch of 150 is refused. A pitch of zero asks for the tightly packed rows to be worked
// out, and a negative pitch is accepted for pictures stored bottom-up.
TEST_F(GraphicTest, CreatingOnCallerMemoryChecksItsArguments)
{
    std::vector<std::uint8_t> memory(400 * 10);
    PixelFormat const rgb565 = FormatOf(PixelFormat::kRGB565);
    struct Row {
        char const* name;
        std::uint32_t width;
        std::uint32_t height;
        std::int32_t pitch;
        GraphicSystem::Memory where;
        std::uint32_t colourModel;
        std::vector<RecordedReport> reports;
    };
    Row const rows[] = {
        { "width 0", 0, 10, 0, GraphicSystem::System, 1, { { GraphicSystemError::kNoWidth } } },
        { "height 0", 100, 0, 0, GraphicSystem::System, 1, { { GraphicSystemError::kNoHeight } } },
        { "colour model 0", 100, 10, 0, GraphicSystem::System, 0, { { GraphicSystemError::kBadColourModel } } },
        { "memory 0", 100, 10, 0, GraphicSystem::NoMemory, 1, { { GraphicSystemError::kBadMemory } } },
        { "pitch of 75 pixels for 100", 100, 10, 150, GraphicSystem::System, 1, { { GraphicSystemError::kBadPitch } } },
        { "bottom-up pitch of 100 pixels", 100, 10, -200, GraphicSystem::System, 1, {} },
        { "no pitch", 100, 10, 0, GraphicSystem::System, 1, {} },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Graphic graphic;
        // With a negative pitch the pointer must name the top row, which lies last in memory. Row
        // 0 then starts at byte 1800 and row 9 at 1800 - 9 * 200 = 0, so the picture stays inside
        // the buffer.
        void* bits = row.pitch < 0 ? memory.data() + 200 * 9 : memory.data();
        bool const created
            = graphic.Create(bits, row.width, row.height, &rgb565, row.pitch, row.where, row.colourModel, kAnyEngine);
        // Success and reports exclude each other: a refused call files its report, and a
        // successful one files nothing.
        EXPECT_EQ(created, row.reports.empty());
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        if (!created)
            continue;
        MemoryGraphicHandle* handle = MemoryOf(graphic);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(graphic.GetWidth(), row.width);
        EXPECT_EQ(graphic.GetMemory(), GraphicSystem::System);
        Point const lastRow(0, 9);
        // Writing to the last row shows which pitch is really in use, because an error in it would
        // be multiplied by nine.
        EXPECT_TRUE(graphic.Pixel(0xBEEFu, &lastRow));
        // Works out the address independently of the graphic, with 200 standing in for a pitch of
        // zero. The signed 64-bit product keeps the offset negative for the bottom-up picture.
        std::uint8_t const* lastRowBytes = static_cast<std::uint8_t*>(bits) + std::int64_t(row.pitch ? row.pitch : 200) * 9;
        // The pixel is stored low byte first, so 0xBEEF is read back as 0xEF followed by 0xBE.
        EXPECT_EQ(lastRowBytes[0] | lastRowBytes[1] << 8, 0xBEEF);
    }
}

// Two preconditions are shared by all the ways to open a graphic: it must not be open yet, and a
// graphic system must be present. The test calls every form under both failures, so a form that
// skipped a check would show up as a true answer or a different report.
TEST_F(GraphicTest, EveryCreateFormRefusesASecondOpenAndAMissingSystem)
{
    Graphic other;
    ASSERT_NE(CreateMemory(other, 8, 8), nullptr);
    std::uint8_t memory[64] = {};
    PixelFormat const rgb565 = FormatOf(PixelFormat::kRGB565);
    Graphic open;
    ASSERT_NE(CreateMemory(open, 4, 4), nullptr);
    GraphicHandle* const first = open.GetGraphicHandle();
    // The braces make the calls run in the order written, with one answer for each. One graphic
    // can serve all five because a refused call leaves it as it was.
    auto const everyForm = [&](Graphic& graphic) {
        return std::vector<bool>{
            graphic.Create(memory, 4, 4, &rgb565, 8, GraphicSystem::System, 1, kAnyEngine),
            graphic.Create(&other, 0, 0, GraphicSystem::NoMemory, kAnyEngine),
            graphic.Create(4, 4, &rgb565, GraphicSystem::System, 1, kAnyEngine),
            graphic.Create(4, 4, kDepth16, GraphicSystem::System, PixelFormat::AlphaInfo(), 1, kAnyEngine),
            graphic.OpenShared(&other),
        };
    };
    EXPECT_EQ(everyForm(open), std::vector<bool>(5, false));
    EXPECT_TRUE(m_services.TakeReports(std::vector<RecordedReport>(5, RecordedReport(ResourceSystemError::kAlreadyOpen))));
    // A refused second open must not disturb the first, so the graphic still holds the same
    // handle.
    EXPECT_EQ(open.GetGraphicHandle(), first);

    // Only the system is taken away. The graphic named other stays open, so the forms that read
    // from it fail for want of a system and not for want of a source.
    m_services.SetGraphicSystem(nullptr);
    Graphic closed;
    EXPECT_EQ(everyForm(closed), std::vector<bool>(5, false));
    EXPECT_TRUE(m_services.TakeReports(std::vector<RecordedReport>(5, RecordedReport(ResourceSystemError::kNoSystem))));
    // Put back before the end of the scope, because the open graphics above are destroyed only
    // after this line.
    m_services.SetGraphicSystem(m_system);
}

// Creating from another graphic makes a new handle of the same format, unlike OpenShared, which
// joins the existing one. A width or height of zero means that of the other graphic, each on its
// own, so 30 and 0 against 20 by 10 give 30 by 10. NoMemory is accepted here, although the form
// that takes caller memory refuses it.
TEST_F(GraphicTest, ACompatibleGraphicCopiesTheOther)
{
    Graphic other;
    ASSERT_NE(CreateMemory(other, 20, 10, PixelFormat::kARGB8888), nullptr);
    Graphic same;
    ASSERT_TRUE(same.Create(&other, 0, 0, GraphicSystem::NoMemory, kAnyEngine));
    EXPECT_EQ(same.GetSize(), Point(20, 10));
    EXPECT_EQ(*same.GetPixelFormat(), FormatOf(PixelFormat::kARGB8888));
    EXPECT_NE(same.GetGraphicHandle(), other.GetGraphicHandle());
    Graphic wider;
    ASSERT_TRUE(wider.Create(&other, 30, 0, GraphicSystem::Hardware, kAnyEngine));
    EXPECT_EQ(wider.GetSize(), Point(30, 10));
    EXPECT_EQ(wider.GetMemory(), GraphicSystem::Hardware);

    // The source has to be open too. Each attempt files one kNoHandle and leaves the target
    // closed, so the same target can be tried again.
    Graphic notOpen;
    Graphic refused;
    EXPECT_FALSE(refused.Create(&notOpen, 0, 0, GraphicSystem::NoMemory, kAnyEngine));
    EXPECT_FALSE(refused.OpenShared(&notOpen));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoHandle }, { ResourceSystemError::kNoHandle } }));
    // An engine that is not there.
    EXPECT_FALSE(refused.Create(&other, 0, 0, GraphicSystem::NoMemory, 0x1000077));
    EXPECT_FALSE(m_services.Reports().empty());
    // Only the last report is compared, which leaves room for others filed before the final
    // kOpenFailed.
    EXPECT_EQ(m_services.Reports().back(), RecordedReport(ResourceSystemError::kOpenFailed));
}

// A depth alone does not settle the format; the alpha information takes part in the choice. Depth
// 32 with alpha gives ARGB8888, and depth 8 gives a paletted picture. With an explicit format the
// depth follows from it, so BGR888 answers 24.
TEST_F(GraphicTest, CreatingBySizeAndDepthOrFormat)
{
    Graphic byFormat;
    PixelFormat const bgr = FormatOf(PixelFormat::kBGR888);
    ASSERT_TRUE(byFormat.Create(7, 3, &bgr, GraphicSystem::System, 1, kAnyEngine));
    EXPECT_EQ(byFormat.GetDepth(), kDepth24);
    EXPECT_EQ(byFormat.GetPixelFormat()->Id(), PixelFormat::kBGR888);
    Graphic byDepth;
    ASSERT_TRUE(byDepth.Create(5, 5, kDepth32, GraphicSystem::System, PixelFormat::AlphaInfo(PixelFormat::AlphaInfo::kAlpha), 1,
        MemoryGraphicEngine::kId));
    EXPECT_EQ(byDepth.GetPixelFormat()->Id(), PixelFormat::kARGB8888);
    Graphic indexed;
    ASSERT_TRUE(indexed.Create(5, 5, kDepth8, GraphicSystem::System, PixelFormat::AlphaInfo(), 1, kAnyEngine));
    EXPECT_TRUE(indexed.IsPaletted());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// The source is checked before the target's handle is asked to draw, so its list of calls stays
// empty. A null source is treated like one without a handle and files the same report.
TEST_F(GraphicTest, ABlitFromAGraphicWithoutAHandleDrawsNothing)
{
    Graphic target;
    MemoryGraphicHandle* handle = CreateMemory(target, 8, 8);
    ASSERT_NE(handle, nullptr);
    Graphic empty;
    Point const origin(0, 0);
    Rect const all(0, 0, 8, 8);
    EXPECT_FALSE(target.Blit(&origin, &empty, kRasterOpCopy));
    EXPECT_FALSE(target.Blit(&all, &empty, &all, kRasterOpCopy));
    EXPECT_FALSE(target.Blit(&origin, nullptr, kRasterOpCopy));
    EXPECT_TRUE(m_services.TakeReports(std::vector<RecordedReport>(3, RecordedReport(ResourceSystemError::kNoHandle))));
    EXPECT_TRUE(handle->Calls().empty());
}

TEST_F(GraphicTest, BlitsReachTheHandle)
{
    Graphic source;
    MemoryGraphicHandle* from = CreateMemory(source, 4, 4);
    Graphic target;
    MemoryGraphicHandle* to = CreateMemory(target, 16, 16);
    // Both handles are dereferenced below, so a failed creation has to stop the test here.
    ASSERT_TRUE(from && to);
    from->SetPixelAt(3, 3, 0x1234);
    Point const at(10, 10);
    EXPECT_TRUE(target.Blit(&at, &source, kRasterOpCopy));
    // No source rectangle is given, so the whole 4 by 4 sprite is spread over 8 by 8 pixels.
    // Source pixel 3 then covers targets 6 and 7 on each axis.
    Rect const doubled(0, 0, 8, 8);
    EXPECT_TRUE(target.Blit(&doubled, &source, kRasterOpCopy));
    // The sprite's one pixel lands at (13, 13) and, doubled, at (6..7, 6..7).
    PixelImage expected(2, 16, 16);
    for (auto [x, y] : { std::pair{ 13, 13 }, { 6, 6 }, { 7, 6 }, { 6, 7 }, { 7, 7 } })
        expected.Set(x, y, 0x1234);
    EXPECT_TRUE(PixelsEqual(RowsOf(*to), expected, PixelPrinterFor(to->Format())));
    // An assertion and not an expectation, because the next lines index the list. The two entries
    // show that a blit at equal size takes the plain path and one at another size takes the
    // stretched path.
    ASSERT_EQ(to->Calls().size(), 2u);
    EXPECT_EQ(to->Calls()[0].kind, DrawCall::Blit);
    EXPECT_EQ(to->Calls()[1].kind, DrawCall::StretchedBlit);
    // Blitting may lock both pictures for a while, but every lock has to be released again, on the
    // source as well as on the target.
    EXPECT_EQ(to->LockDepth(), 0u);
    EXPECT_EQ(from->LockDepth(), 0u);
}

// Without stretching, each pixel cut from the source's left or top moves the destination point by
// one. The Rect overload clips the destination against a clip rectangle, and the Point overload
// clips the source against its picture's size. The answer tells whether anything is left to draw.
TEST_F(GraphicTest, UnstretchedClipping)
{
    Graphic graphic;
    ASSERT_NE(CreateMemory(graphic, 1, 1), nullptr);
    struct Row {
        char const* name;
        bool againstClip;
        Point at;
        Rect source;
        Rect bounds;
        bool left;
        Point clippedAt;
        Rect clippedSource;
    };
    // The left and top edges are cut first, then the right and bottom. At x = 95 a width of 10
    // ends at 105, five past the clip, so five columns remain. The arguments are changed even when
    // the answer is false: at x = 120 the end lies 30 too far, and the source's right edge becomes
    // 10 - 30 = -20. Callers must look at the answer before using the rectangles.
    Row const rows[] = {
        { "negative source against its size", false, Point(0, 0), Rect(-3, -4, 10, 10), Rect(0, 0, 8, 8), true,
            Point(3, 4), Rect(0, 0, 8, 8) },
        { "source outside its size", false, Point(0, 0), Rect(9, 0, 12, 4), Rect(0, 0, 8, 8), false, Point(0, 0),
            Rect(9, 0, 8, 4) },
        { "left of the clip", true, Point(-5, 2), Rect(0, 0, 10, 10), Rect(0, 0, 100, 100), true, Point(0, 2),
            Rect(5, 0, 10, 10) },
        { "past the clip's right and bottom", true, Point(95, 96), Rect(0, 0, 10, 10), Rect(0, 0, 100, 100), true,
            Point(95, 96), Rect(0, 0, 5, 4) },
        { "entirely right of the clip", true, Point(120, 0), Rect(0, 0, 10, 10), Rect(0, 0, 100, 100), false,
            Point(120, 0), Rect(0, 0, -20, 10) },
        { "inverted clip", true, Point(0, 0), Rect(0, 0, 10, 10), Rect(10, 10, 0, 0), false, Point(10, 10),
            Rect(10, 10, 0, 0) },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Point at = row.at;
        Rect source = row.source;
        // For the overload that takes a size, the far corner of the bounds is the picture's width
        // and height.
        Point const size(row.bounds.right, row.bounds.bottom);
        bool const left = row.againstClip ? graphic.Clip(&at, &source, &row.bounds) : graphic.Clip(&at, &source, &size);
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(at, row.clippedAt);
        EXPECT_EQ(source, row.clippedSource);
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// With stretching, a cut on one rectangle is carried over to the other in proportion to their
// sizes. A destination 20 wide fed by a source 10 wide loses 5 source columns when 10 of its own
// are cut. The same holds in reverse when the source is clipped against its picture.
TEST_F(GraphicTest, StretchedClipping)
{
    Graphic graphic;
    ASSERT_NE(CreateMemory(graphic, 1, 1), nullptr);
    struct Row {
        char const* name;
        bool againstClip;
        Rect destination;
        Rect source;
        Rect bounds;
        bool left;
        Rect clippedDestination;
        Rect clippedSource;
    };
    // Clipping stops as soon as a rectangle becomes empty, before the next scaling could divide by
    // zero. In the squeezed case the left cut of 10 leaves the destination at 10 to 10 and the
    // source at 20 to 20, and the right edge of 5 is never applied. With the negative size, the
    // first cut leaves 5 source columns over 20 destination columns; cutting 6 more takes 6 * 20 /
    // 5 = 24 off the right edge, so 40 becomes 16.
    Row const rows[] = {
        { "halved against the clip", true, Rect(-10, 0, 10, 10), Rect(0, 0, 20, 10), Rect(0, 0, 100, 100), true,
            Rect(0, 0, 10, 10), Rect(10, 0, 20, 10) },
        { "right and bottom against the clip", true, Rect(90, 95, 110, 105), Rect(0, 0, 10, 10), Rect(0, 0, 100, 100),
            true, Rect(90, 95, 100, 100), Rect(0, 0, 5, 5) },
        { "source left of its picture", false, Rect(0, 0, 40, 20), Rect(-10, 0, 30, 10), Rect(0, 0, 64, 64), true,
            Rect(10, 0, 40, 20), Rect(0, 0, 30, 10) },
        { "source past its picture", false, Rect(0, 0, 40, 40), Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), true,
            Rect(0, 0, 20, 20), Rect(0, 0, 10, 10) },
        // Nothing is divided by an empty or inverted rectangle.
        { "empty destination", true, Rect(5, 5, 5, 20), Rect(0, 0, 20, 10), Rect(10, 10, 100, 100), false,
            Rect(5, 5, 5, 20), Rect(0, 0, 20, 10) },
        { "inverted destination", true, Rect(20, 20, 5, 5), Rect(0, 0, 20, 10), Rect(10, 10, 100, 100), false,
            Rect(20, 20, 5, 5), Rect(0, 0, 20, 10) },
        { "destination squeezed by an inverted clip", true, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20),
            Rect(10, 10, 5, 5), false, Rect(10, 10, 10, 10), Rect(20, 20, 20, 20) },
        { "empty source", false, Rect(0, 0, 40, 40), Rect(-5, 0, -5, 10), Rect(0, 0, 10, 10), false,
            Rect(0, 0, 40, 40), Rect(-5, 0, -5, 10) },
        { "source squeezed against a negative size", false, Rect(0, 0, 40, 40), Rect(-5, -5, 5, 5),
            Rect(0, 0, -1, -1), false, Rect(20, 20, 16, 16), Rect(0, 0, -1, -1) },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Rect destination = row.destination;
        Rect source = row.source;
        Point const size(row.bounds.right, row.bounds.bottom);
        bool const left = row.againstClip ? graphic.Clip(&destination, &source, &row.bounds)
                                          : graphic.Clip(&destination, &source, &size);
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(destination, row.clippedDestination);
        EXPECT_EQ(source, row.clippedSource);
    }
    // Two points and a rectangle select line clipping. The line runs along the diagonal, so its
    // outer end slides to the corner (0, 0).
    Point p(-10, -10);
    Point q(10, 10);
    Rect const clip(0, 0, 100, 100);
    EXPECT_TRUE(graphic.Clip(&p, &q, &clip));
    EXPECT_EQ(p, Point(0, 0));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Colours and pixels order their bytes differently: the colour's lowest byte, 0x11, is the highest
// byte of an RGBA8888 pixel. A colour of another model than the graphic's maps to 0 and files no
// report.
TEST_F(GraphicTest, ColoursMapToPixelsAndBack)
{
    Graphic direct;
    ASSERT_NE(CreateMemory(direct, 1, 1, PixelFormat::kRGBA8888), nullptr);
    Colour const colour(0x00332211);
    EXPECT_EQ(direct.MapColour(&colour), 0x11223300u);
    EXPECT_EQ(direct.MapPixel(0x11223344), Colour(0x11332211));
    Colour const otherModel(0x00332211, 2);
    EXPECT_EQ(direct.MapColour(&otherModel), 0u);

    Graphic indexed;
    ASSERT_NE(CreateMemory(indexed, 1, 1, PixelFormat::kIndexed1), nullptr);
    Colour const white(0xFFFFFF);
    // The palette entry has to be set before mapping, because on an indexed picture a colour is
    // looked up among the entries and the answer is an index.
    EXPECT_TRUE(indexed.PaletteColour(&white, 1));
    EXPECT_EQ(indexed.MapColour(&white), 1u);
    EXPECT_EQ(indexed.MapPixel(1), white);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Graphics opened with OpenShared sit on one handle, and an event sent through that handle is
// passed to each of them. A graphic that has dealt with the event does not keep it from the
// others, since both counters reach one.
TEST_F(GraphicTest, RestoredEventsReachEveryGraphicOnTheHandle)
{
    struct Redrawing : Graphic {
        // The pointer leads to the event's own flag, so setting it here is visible to whoever sent
        // the event.
        void OnRestored(bool* handled) override
        {
            ++restored;
            *handled = true;
        }
        int restored = 0;
    };
    Redrawing first;
    ASSERT_NE(CreateMemory(first, 2, 2), nullptr);
    Redrawing second;
    ASSERT_TRUE(second.OpenShared(&first));
    Graphic plain;
    ASSERT_TRUE(plain.OpenShared(&first));
    RestoredGraphicEvent event;
    first.GetGraphicHandle()->NotifyGraphics(event);
    EXPECT_EQ(first.restored, 1);
    EXPECT_EQ(second.restored, 1);
    EXPECT_TRUE(event.handled);
    // A fresh event is needed because the flag of the first is already set. A graphic that does
    // not override OnRestored leaves it false.
    RestoredGraphicEvent unhandled;
    plain.HandleEvent(unhandled);
    EXPECT_FALSE(unhandled.handled);
}

// Locking through the graphic locks the picture behind it, and the address of the pixels is
// available only between Lock and Unlock. Asking earlier gives null and a kNotLocked report.
TEST_F(GraphicTest, TheLockIsThePictures)
{
    Graphic graphic;
    MemoryGraphicHandle* handle = CreateMemory(graphic, 3, 3);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(graphic.GetBits(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNotLocked } }));
    ASSERT_TRUE(graphic.Lock());
    EXPECT_TRUE(graphic.IsLocked());
    EXPECT_EQ(graphic.GetBits(), handle->Row(0));
    // Rows are padded: three pixels do not divide 8 bytes evenly. Code that walks the rows has to
    // step by the pitch and not by the width.
    EXPECT_EQ(graphic.GetPitch(), 8);
    EXPECT_TRUE(graphic.Unlock());
    EXPECT_FALSE(graphic.IsLocked());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}

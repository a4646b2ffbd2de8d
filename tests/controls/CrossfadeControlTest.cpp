/*
 * Checks cross-fade controls by sending them script messages and reading pixels back from a 16 by
 * 8 viewport held in memory. A test first calls Start, which sets up the display format and the
 * script, and only then creates controls from the script's sections. Advance moves the test's
 * clock and ticks a fade, while Shown repaints the viewport and samples one pixel, so changing a
 * level and drawing it stay separate steps. Other checks look at the recorded priority calls, the
 * messages the screen took, the reported errors and the debug output.
 */
#include "controls/CrossfadeControl.h"

#include "app/display/Bitmap.h"
#include "engine/MessengerError.h"
#include "tests/controls/ControlScreenFixture.h"
#include "tests/support/GraphicPrinters.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Differs from black, white and the expected half values in the tested formats, so an undrawn
// pixel can't pass for a drawn one.
constexpr std::uint32_t kBackground = 0x5A5A5A5A;

// The cross-fade "Fade" of 8 by 4 pixels at (4, 2) between a black and a white picture, on a
// viewport of 16 by 8; "Keyed" the same with the white picture's colour named as its
// transparent one; "Lost" whose B names a file that is not there yet.
constexpr char kScreen[] = "[Fade]\r\nClass = CrossfadeControl\r\nPosition = 4, 2\r\nSize = 8, 4\r\nVisible = 1\r\n"
                           "BitmapA = black.bmp\r\nBitmapB = white.bmp\r\n\r\n"
                           "[Keyed]\r\nClass = CrossfadeControl\r\nPosition = 4, 2\r\nSize = 8, 4\r\nVisible = 1\r\n"
                           "BitmapA = black.bmp\r\nBitmapB = white.bmp, TransparentColor(255, 255, 255)\r\n\r\n"
                           "[Lost]\r\nClass = CrossfadeControl\r\nBitmapB = later.bmp\r\n\r\n"
                           "[Plain]\r\nClass = CrossfadeControl\r\n\r\n";

// The pictures are plain and as large as the control, so a single sampled pixel stands for the
// whole blend.
class CrossfadeControlTest : public ControlScreenTest {
protected:
    // The files must exist before Make, because a control whose picture can't be loaded makes Make
    // return null, as "Lost" shows.
    CrossfadeControlTest()
    {
        m_files.Put("black.bmp", Picture(8, 4, [](int, int) { return kBlack; }));
        m_files.Put("white.bmp", Picture(8, 4, [](int, int) { return kWhite; }));
    }

    // The viewport in the format, and the screen's script.
    void Start(std::uint32_t formatId)
    {
        StartScreen(16, 8, formatId);
        // Sets m_script, which Make hands to the factory, so no control can be made before this.
        Screen(kScreen);
    }

    // The pixel inside the control after a full repaint.
    std::uint32_t Shown(char const* at = "inside")
    {
        Paint(kBackground);
        // The control covers x 4 to 11 and y 2 to 5, so (6, 3) lies inside it and (1, 1) outside.
        // A text other than "inside" picks the outer point.
        Point const point = std::string(at) == "inside" ? Point(6, 3) : Point(1, 1);
        // Drops the bits that carry no colour, such as the top byte of XRGB8888, whose content the
        // tests leave open.
        return Memory().PixelAt(point.x, point.y) & ColourMask();
    }

    // The bits of the display format's colour channels.
    std::uint32_t ColourMask()
    {
        PixelFormat const& format = *m_picture.GetPixelFormat();
        return format.redMask | format.greenMask | format.blueMask;
    }

    // The priority calls since the layer's reset, all kinds together.
    static std::size_t PriorityCalls()
    {
        // One complete blend adds six: two reads, two raises and two restores.
        std::size_t calls = 0;
        for (char const* call : {"GetPriorityClass", "GetThreadPriority", "SetPriorityClass(256)",
                 "SetThreadPriority(15)", "SetThreadPriority(0)", "SetPriorityClass(32)"})
            calls += plat::test::PriorityCallCount(call);
        return calls;
    }

    // The clock moves before the tick, so that the tick sees the new time. No frame loop runs
    // here, so a fade proceeds only through this call.
    void Advance(std::chrono::milliseconds elapsed, CrossfadeControl& fade)
    {
        m_timers.AdvanceAndPoll(elapsed);
        fade.Tick();
    }
};

// The masked pixel expected at level 128 and at level 256. In RGB565 the halves are 15, 31 and 15,
// which pack to 0x7BEF; the 8-bit rows expect 128 per channel, where plain halving of 255 would
// give 127.
struct FormatRow {
    char const* name;
    std::uint32_t format;
    std::uint32_t half;
    std::uint32_t white;
};

// GoogleTest finds this by the argument's type and prints the name; otherwise it would dump the
// bytes of the row.
void PrintTo(FormatRow const& row, std::ostream* out)
{
    *out << row.name;
}

class CrossfadeFormatTest : public CrossfadeControlTest, public testing::WithParamInterface<FormatRow> { };

TEST_P(CrossfadeFormatTest, LevelsBlendBlackIntoWhite)
{
    FormatRow const& row = GetParam();
    Start(row.format);
    auto* const fade = Make<CrossfadeControl>("Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(Shown(), 0u);
    EXPECT_TRUE(Send(*fade, "Level(128)"));
    EXPECT_EQ(Shown(), row.half);
    EXPECT_TRUE(Send(*fade, "Level(256)"));
    EXPECT_EQ(Shown(), row.white);
    // Only the control's area is drawn.
    EXPECT_EQ(Shown("outside"), kBackground & ColourMask());
    EXPECT_TRUE(m_services.TakeReports({}));
}

// At the middle levels the 16-bit formats take the effect's halving shortcut: 31 / 2 gives 15.
INSTANTIATE_TEST_SUITE_P(DirectColour, CrossfadeFormatTest,
    testing::Values(FormatRow{"RGB565", PixelFormat::kRGB565, 0x7BEF, 0xFFFF},
        FormatRow{"RGB888", PixelFormat::kRGB888, 0x808080, 0xFFFFFF},
        FormatRow{"XRGB8888", PixelFormat::kXRGB8888, 0x808080, 0xFFFFFF}),
    [](testing::TestParamInfo<FormatRow> const& info) { return std::string(info.param.name); });

TEST_F(CrossfadeControlTest, EachBlendRunsAtRaisedPrioritiesAndPutsThemBack)
{
    Start(PixelFormat::kXRGB8888);
    auto* const fade = Make<CrossfadeControl>("Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(Send(*fade, "Fade(0, 255, 1000)"));
    Advance(500ms, *fade);
    // The level has moved, but nothing has been painted: blending belongs to the paint, not to the
    // tick.
    EXPECT_EQ(PriorityCalls(), 0u);
    Shown();
    // One blend: both values read, raised, and put back.
    for (char const* call : {"GetPriorityClass", "GetThreadPriority", "SetPriorityClass(256)", "SetThreadPriority(15)",
             "SetThreadPriority(0)", "SetPriorityClass(32)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(plat::test::PriorityCallCount(call), 1u);
    }
    Advance(100ms, *fade);
    EXPECT_TRUE(Send(*fade, "Level(3)"));
    // Still the six calls of the one paint, since neither the tick nor the level message blends.
    EXPECT_EQ(PriorityCalls(), 6u);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(m_services.TakeReports({}));
}

// ARGB4444 has no blend routine, so the control switches pictures at the middle: 127 still shows A
// and 128 already shows B. White reads as 0xFFF because the four alpha bits are masked off, and
// without a blend the priorities stay untouched.
TEST_F(CrossfadeControlTest, WithoutARoutineTheNearerPictureIsShown)
{
    Start(PixelFormat::kARGB4444);
    auto* const fade = Make<CrossfadeControl>("Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(Send(*fade, "Level(127)"));
    std::uint32_t const black = Shown();
    EXPECT_TRUE(Send(*fade, "Level(128)"));
    std::uint32_t const white = Shown();
    EXPECT_EQ(black, 0u);
    EXPECT_EQ(white, 0xFFFu);
    EXPECT_EQ(PriorityCalls(), 0u);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CrossfadeControlTest, PicturesAreDrawnOpaqueAndMissingOnesFillWithZero)
{
    Start(PixelFormat::kXRGB8888);
    auto* const keyed = Make<CrossfadeControl>("Keyed");
    ASSERT_NE(keyed, nullptr);
    // GetBitmap(false) is side B and GetBitmap(true) side A. If the transparent colour named in
    // the script were kept as a key, the white picture would let the background through.
    EXPECT_FALSE(keyed->GetBitmap(false)->HasDrawingColourKey());
    EXPECT_TRUE(Send(*keyed, "Level(256)"));
    EXPECT_EQ(Shown(), kWhite);

    // A failed load also drops the picture held before, and the area then shows 0 rather than the
    // old white or the background.
    EXPECT_FALSE(Send(*keyed, "BitmapB(missing.bmp)"));
    EXPECT_EQ(keyed->GetBitmap(false), nullptr);
    EXPECT_EQ(Shown(), 0u);
    EXPECT_FALSE(m_services.ReportsAre({}));
    // Clears the expected load error, so that the closing check covers only what follows.
    m_services.ClearReports();
    EXPECT_TRUE(Send(*keyed, "BitmapB(white.bmp)"));
    EXPECT_EQ(Shown(), kWhite);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CrossfadeControlTest, ASideThatFailedIsLoadedAgainAtTheNextReload)
{
    Start(PixelFormat::kXRGB8888);
    EXPECT_EQ(Make<CrossfadeControl>("Lost"), nullptr);
    EXPECT_FALSE(m_services.ReportsAre({}));
    m_services.ClearReports();
    // Although Make returned null, the control exists and is found by name under the screen.
    auto* const lost = dynamic_cast<CrossfadeControl*>(m_screen->FindMessenger(String("Lost")));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetBitmap(false), nullptr);

    m_files.Put("later.bmp", Picture(8, 4, [](int, int) { return kWhite; }));
    // The format is the same as before; the call itself triggers the reload. Side A was never
    // named, so it stays null without a report.
    EXPECT_TRUE(m_manager->DisplayChanged(Format(PixelFormat::kXRGB8888)));
    EXPECT_NE(lost->GetBitmap(false), nullptr);
    EXPECT_EQ(lost->GetBitmap(true), nullptr);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CrossfadeControlTest, AFadeMovesTheLevelInAStraightLineAndEndsOnce)
{
    Start(PixelFormat::kXRGB8888);
    auto* const fade = Make<CrossfadeControl>("Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(Send(*fade, "Fade(0, 255, 1000)"));
    EXPECT_TRUE(fade->IsFading());
    struct Step {
        std::chrono::milliseconds advance;
        std::uint32_t level;
        std::vector<std::string> messages;
    };
    // Levels are rounded to the nearest: 255 * 250 / 1000 = 63.75 gives 64, and 999 ms give 254.7,
    // thus 255. The level therefore reaches its end 1 ms before "AtEnd", which follows the elapsed
    // time and isn't repeated in the last step.
    std::vector<Step> const steps = {
        {250ms, 64, {}}, {250ms, 128, {}}, {499ms, 255, {}}, {1ms, 255, {"AtEnd"}}, {1000ms, 255, {}}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.level);
        Advance(step.advance, *fade);
        EXPECT_EQ(fade->GetLevel(), step.level);
        EXPECT_TRUE(m_screen->Took(step.messages));
    }
    EXPECT_FALSE(fade->IsFading());

    // Ends are cut to 255 and negative numbers count as large; "Level" is not cut.
    EXPECT_TRUE(Send(*fade, "Fade(300, -1, 100)"));
    EXPECT_EQ(fade->GetLevel(), 255u);
    Advance(50ms, *fade);
    EXPECT_EQ(fade->GetLevel(), 255u);
    EXPECT_TRUE(Send(*fade, "Level(300)"));
    EXPECT_EQ(fade->GetLevel(), 300u);
    EXPECT_EQ(Shown(), kWhite);
    // "Level" doesn't stop a running fade: at 110 of 100 ms the tick overwrites 300 with the
    // fade's end.
    Advance(60ms, *fade);
    EXPECT_EQ(fade->GetLevel(), 255u);
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));

    // A time of 0 ends during the message, without a cut.
    EXPECT_TRUE(Send(*fade, "FadeTo(0, 0)"));
    EXPECT_EQ(fade->GetLevel(), 0u);
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));
    // Without the third parameter the fade acts as with a time of 0.
    EXPECT_TRUE(Send(*fade, "Fade(10, 400)"));
    EXPECT_EQ(fade->GetLevel(), 400u);
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));
    EXPECT_FALSE(fade->IsFading());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CrossfadeControlTest, TheFirstDestructionReportsTheStatisticsOfAllBlends)
{
    Start(PixelFormat::kXRGB8888);
    auto* const first = Make<CrossfadeControl>("Fade");
    auto* const second = Make<CrossfadeControl>("Plain");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The debug output may already hold lines, so only the growth is compared.
    std::size_t const before = plat::test::DebugOutput().size();
    for (std::uint32_t time : {100u, 200u, 600u})
        CrossfadeControl::RecordBlend(time);
    // The statistics are shared by the controls, and the first destruction takes them: (100 + 200
    // + 600) / 3 = 300. The second finds nothing left to report.
    delete first;
    std::vector<std::string> const reports = plat::test::DebugOutput();
    ASSERT_EQ(reports.size(), before + 1);
    EXPECT_EQ(reports.back(), "Min: 100\nMax: 600\nAvg: 300\n");
    delete second;
    EXPECT_EQ(plat::test::DebugOutput().size(), before + 1);
}

TEST_F(CrossfadeControlTest, TheStatisticsSumDoesNotWrap)
{
    CrossfadeControl::BlendStatistics statistics;
    EXPECT_EQ(statistics.Take(), String());
    for (int i = 0; i < 4; ++i)
        statistics.Add(0xFFFFFFF0u);
    // The sum is 21474836360 and the average 4294967272, printed with six digits. A 32-bit sum
    // would wrap to 4294967176 and give an average of about 858993435.
    statistics.Add(0xFFFFFFF0u - 40);
    EXPECT_EQ(statistics.Take(), String("Min: 4294967240\nMax: 4294967280\nAvg: 4.29497E+09\n"));
    // Take also resets, so a second call is as empty as one before the first Add.
    EXPECT_EQ(statistics.Take(), String());
}

}

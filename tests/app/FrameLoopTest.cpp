/*
 * Runs the application's frame loop one pass at a time and checks when a pass updates, draws and
 * presents. Pass moves a virtual clock on before the frame, so rates can be checked to the
 * millisecond. The tests set the dirty area and cursor of a spy viewport and read back the paints,
 * updates, copies and blits it recorded. The application must be started before the first pass,
 * except where Run does the whole run itself.
 */
#include "tests/support/ApplicationFixture.h"

#include "framework/core/Rect.h"
#include "tests/support/GraphicPrinters.h"

#include <cctype>
#include <chrono>
#include <ostream>
#include <string>

using Ravo::Omk::Rect;

namespace {

// The application started on the virtual clock, the frame loop run pass by pass.
class FrameLoopTest : public ApplicationTest {
protected:
    FrameLoopTest() { plat::test::UseVirtualClock(true); }

    SpyViewport& Viewport() { return *SpyViewport::Last(); }

    // Runs a pass after the clock moved on by that many milliseconds.
    void Pass(int milliseconds)
    {
        plat::test::AdvanceClock(std::chrono::milliseconds(milliseconds));
        m_application->RunFrame();
    }
};

// A null value leaves the key out of the config; step is the milliseconds before each pass, and
// draws is how many of the passes must paint.
struct GateCase {
    char const* value;
    int step;
    int passes;
    int draws;
};

void PrintTo(GateCase const& row, std::ostream* out)
{
    *out << "MaxDrawFPS " << (row.value ? row.value : "absent");
}

class FrameGateTest : public FrameLoopTest, public testing::WithParamInterface<GateCase> {
};

TEST_P(FrameGateTest, TheDrawingGateOpensOncePerPeriod)
{
    if (GetParam().value != nullptr)
        WriteConfig(std::string("MaxDrawFPS = ") + GetParam().value + "\r\n");
    ASSERT_TRUE(Start());
    // The start may have painted already, so draws are counted from here.
    int const before = Viewport().paints;
    for (int pass = 0; pass < GetParam().passes; ++pass)
        Pass(GetParam().step);
    EXPECT_EQ(Viewport().paints - before, GetParam().draws);
    // The other stages are not gated.
    EXPECT_EQ(Viewport().updates, GetParam().passes);
    EXPECT_TRUE(Stop());
}

// A missing, zero, negative or non-numeric value lets each pass draw. At 30, a hundred passes of 1
// ms hold three whole periods of 33 ms, 99 ms in all, hence three draws.
INSTANTIATE_TEST_SUITE_P(Rates, FrameGateTest,
    testing::Values(GateCase { nullptr, 1, 10, 10 }, GateCase { "0", 1, 10, 10 }, GateCase { "1000", 1, 10, 10 },
        GateCase { "fast", 1, 10, 10 }, GateCase { "-5", 1, 10, 10 },
        // 1000 / 25 = 40 ms: 200 ms of 10 ms passes draw five times.
        GateCase { "25", 10, 20, 5 },
        // 1000 / 30 = 33 ms.
        GateCase { "30", 1, 100, 3 },
        // 1000 / 600 is 1 ms, as every rate from 501 up gives.
        GateCase { "600", 1, 10, 10 }),
    [](testing::TestParamInfo<GateCase> const& info) {
        // Test names take letters, digits and underscores, so "-5" becomes "_5". The cast keeps a
        // negative char from isalnum, where it would be undefined.
        std::string name = info.param.value ? info.param.value : "none";
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return "MaxDrawFPS_" + name;
    });

TEST_F(FrameLoopTest, ASlowPassDrawsOnceWhateverPeriodsItSpans)
{
    WriteConfig("MaxDrawFPS = 25\r\nMaxSystemFPS = 50\r\nMaxGraphFPS = 10\r\n");
    ASSERT_TRUE(Start());
    int const before = Viewport().paints;
    // The periods are 40 ms for drawing and 20 ms for updates, so 120 ms spans three and six of
    // them, yet each happens once: missed periods are not made up. The next update needs 20 ms
    // more, which two passes of 10 ms supply.
    Pass(120);
    EXPECT_EQ(Viewport().paints - before, 1);
    EXPECT_EQ(Viewport().updates, 1);
    Pass(10);
    EXPECT_EQ(Viewport().paints - before, 1);
    EXPECT_EQ(Viewport().updates, 1);
    Pass(10);
    EXPECT_EQ(Viewport().updates, 2);
    EXPECT_TRUE(Stop());
}

TEST_F(FrameLoopTest, OnlyWhatChangedIsPresented)
{
    struct Step {
        char const* name;
        Rect dirty;
        bool cursor;
        Rect cursorAt;
        std::vector<std::uint32_t> copies;
        std::vector<Rect> blits;
    };
    Rect const a(10, 10, 36, 36);
    Rect const nearA(14, 12, 40, 38);
    Rect const far(600, 440, 626, 466);
    // Each row starts from the cursor place the row before it left, so their order is fixed. In
    // the fourth, the old and new places overlap and go out as their union; in the fifth they lie
    // apart and go out as two.
    Step const steps[] = {
        { "nothing dirty, no cursor", Rect(), false, Rect(), {}, {} },
        { "the cursor appears", Rect(), true, a, {}, { a } },
        { "it stays", Rect(), true, a, {}, { a } },
        { "it moves a little: one copy of both", Rect(), true, nearA, {}, { Rect(10, 10, 40, 38) } },
        { "it jumps: where it was, then where it is", Rect(), true, far, {}, { nearA, far } },
        { "a control was painted: the whole picture", Rect(5, 5, 50, 50), true, a, { 1u }, {} },
        { "the cursor is hidden: where it was", Rect(), true, Rect(), {}, { a } },
        { "then nothing", Rect(), true, Rect(), {}, {} },
    };
    ASSERT_TRUE(Start());
    SpyViewport& viewport = Viewport();
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        viewport.dirty = step.dirty;
        viewport.cursor = step.cursor;
        viewport.cursorAt = step.cursorAt;
        viewport.m_viewport.copies.clear();
        viewport.m_screen.blits.clear();
        Pass(1);
        EXPECT_EQ(viewport.m_viewport.copies, step.copies);
        EXPECT_EQ(viewport.m_screen.blits, step.blits);
    }
    // Seven of the eight rows have a cursor; the first has none and restores nothing.
    EXPECT_EQ(viewport.cursorRestores, 7);
    EXPECT_TRUE(Stop());
}

TEST_F(FrameLoopTest, TheCursorIsDrawnOverTheWholeBackGraphic)
{
    ASSERT_TRUE(Start());
    SpyViewport& viewport = Viewport();
    // This clip leaves out the corner where the cursor is put, so the cursor would not show if it
    // were drawn under it.
    Rect const clip(100, 100, 200, 200);
    viewport.m_back.ClipRect(&clip);
    viewport.cursor = true;
    viewport.cursorAt = Rect(0, 0, 26, 26);
    Pass(1);
    EXPECT_EQ(viewport.clipWhileDrawing, Rect(0, 0, 640, 480));
    EXPECT_EQ(*viewport.m_back.ClipRect(), clip);
    EXPECT_TRUE(Stop());
}

TEST_F(FrameLoopTest, ClosingTheWindowEndsThePassWithoutUpdatesButDrawn)
{
    ASSERT_TRUE(Start());
    SpyViewport& viewport = Viewport();
    Pass(1);
    int const updates = viewport.updates;
    int const paints = viewport.paints;
    plat::test::RequestClose(m_application->GetMainWindowHandle());
    Pass(1);
    EXPECT_TRUE(m_application->IsQuitRequested());
    EXPECT_TRUE(m_application->ExitFlag());
    EXPECT_EQ(viewport.updates, updates);
    EXPECT_EQ(viewport.paints, paints + 1);
    EXPECT_TRUE(Stop());
}

TEST_F(FrameLoopTest, TheBuiltInEndStateIsReportedAndEndsTheRun)
{
    // No action leads on from event 5: the graph falls into its built-in end.
    WriteConfig("DebugLevel = 1\r\n", "OpenAction = Progress(5)\r\n");
    // Ending in the built-in state still gives exit code 0, despite the two reports.
    EXPECT_EQ(Run(), 0);
    // Reported in the pass that finds the end and again in the one that ends the run.
    std::string const report = "Problem detected!|\nError reported:\n\n\nFacility: Messenger\nCode: 25";
    EXPECT_EQ(Boxes(), std::vector<std::string>(2, report));
}

}

/*
 * Sends slide messages as text to a panel built from a small screen section and checks where it
 * stands, which AtEnd messages the screen received and which reports were made. Advance moves the
 * fixture's timers and then ticks the panel once, so the expected positions follow exactly from
 * the elapsed time. Took compares the messages that arrived since the previous Took, so the order
 * of these checks matters.
 */
#include "controls/SlidingControl.h"

#include "controls/TextControl.h"
#include "engine/MessengerError.h"
#include "tests/controls/ControlScreenFixture.h"
#include "tests/support/GraphicPrinters.h"

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// A panel of 40 by 20 at (0, 0) on a viewport of 160 by 120.
constexpr char kScreen[] = "[Panel]\r\nClass = SlidingControl\r\nPosition = 0, 0\r\nSize = 40, 20\r\nVisible = 1\r\n"
                           "Enable = 1\r\n\r\n";

class SlidingControlTest : public ControlScreenTest {
protected:
    SlidingControlTest()
    {
        // The screen has to be running before its text is loaded, and the section loaded before
        // the panel can be made from it. The check below is non-fatal because gtest's fatal
        // assertions cannot be used in a constructor.
        StartScreen(160, 120, PixelFormat::kXRGB8888);
        Screen(kScreen);
        m_panel = Make<SlidingControl>("Panel");
        EXPECT_NE(m_panel, nullptr);
    }

    // Moves the clock on and ticks the panel.
    void Advance(std::chrono::milliseconds elapsed)
    {
        // The clock goes first, so that the single tick already sees the new time. A long advance
        // therefore jumps straight to the final position, with no ticks in between.
        m_timers.AdvanceAndPoll(elapsed);
        m_panel->Tick();
    }

    SlidingControl* m_panel = nullptr;
};

// One row of a slide's timeline. The advance counts from the previous row, not from the start, and
// the messages are those that arrived since that row.
struct Step {
    char const* what;
    std::chrono::milliseconds advance;
    Point position;
    std::vector<std::string> messages;
};

TEST_F(SlidingControlTest, ASlideMovesLinearlyAndEndsOnceOnTheTarget)
{
    EXPECT_TRUE(Send(*m_panel, "SlideTo(100, 0, 1000)"));
    EXPECT_TRUE(m_panel->IsSliding());
    // At 999 ms the offset 99.9 plus a half truncates to 100, so the panel already stands on the
    // target while AtEnd still waits for the full 1000 ms. The last row shows that AtEnd is not
    // repeated.
    std::vector<Step> const steps = {
        {"start", 0ms, {0, 0}, {}},
        {"300 ms", 300ms, {30, 0}, {}},
        {"500 ms", 200ms, {50, 0}, {}},
        {"999 ms", 499ms, {100, 0}, {}},
        {"1000 ms", 1ms, {100, 0}, {"AtEnd"}},
        {"after", 500ms, {100, 0}, {}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        Advance(step.advance);
        EXPECT_EQ(m_panel->GetPosition(), step.position);
        EXPECT_TRUE(m_screen->Took(step.messages));
    }
    EXPECT_FALSE(m_panel->IsSliding());

    // Without arguments: to (0, 0) over a second; a negative offset truncates toward zero
    // after adding a half (-33.3 gives -32).
    EXPECT_TRUE(Send(*m_panel, "SlideTo"));
    Advance(333ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(68, 0));
    // A new slide starts where the control stands.
    EXPECT_TRUE(Send(*m_panel, "SlideTo(68, 100, 100)"));
    Advance(50ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(68, 50));
    Advance(50ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(68, 100));
    // A single AtEnd covers both slides: the one replaced at 333 ms ended without a message.
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(SlidingControlTest, PauseContinueAndStop)
{
    // Pause and Continue do nothing while idle.
    EXPECT_TRUE(Send(*m_panel, "Pause"));
    EXPECT_TRUE(Send(*m_panel, "Continue"));
    EXPECT_FALSE(m_panel->IsSliding());

    EXPECT_TRUE(Send(*m_panel, "SlideTo(100, 0, 1000)"));
    Advance(300ms);
    EXPECT_TRUE(Send(*m_panel, "Pause"));
    // Paused time must not count: 300 ms before the pause and 200 ms after it give 500 ms, hence
    // 50 below.
    Advance(5000ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(30, 0));
    EXPECT_TRUE(Send(*m_panel, "Continue"));
    Advance(200ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(50, 0));
    Advance(499ms);
    EXPECT_TRUE(m_screen->Took({}));
    Advance(1ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(100, 0));
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));

    // Stop leaves the control where it is, silently.
    EXPECT_TRUE(Send(*m_panel, "SlideTo(0, 0, 1000)"));
    Advance(500ms);
    EXPECT_TRUE(Send(*m_panel, "Stop"));
    Advance(1000ms);
    // Halfway back from 100 the offset is -50; adding a half gives -49.5, which truncates to -49,
    // so the panel stands at 51 and not 50.
    EXPECT_EQ(m_panel->GetPosition(), Point(51, 0));
    // Unlike a paused slide, a stopped one cannot be continued; the following second would be
    // enough to finish it.
    EXPECT_TRUE(Send(*m_panel, "Continue"));
    Advance(1000ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(51, 0));
    EXPECT_TRUE(m_screen->Took({}));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(SlidingControlTest, AnImmediateSlideReplacesAPausedOne)
{
    EXPECT_TRUE(Send(*m_panel, "SlideTo(100, 0, 1000)"));
    Advance(300ms);
    EXPECT_TRUE(Send(*m_panel, "Pause"));
    // With a duration of 0 the move and its AtEnd happen while the message is handled, so no
    // Advance comes before the checks.
    EXPECT_TRUE(Send(*m_panel, "SlideTo(10, 10, 0)"));
    EXPECT_EQ(m_panel->GetPosition(), Point(10, 10));
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));
    // The paused slide had 700 ms left. If it had survived, Continue and the 2000 ms would carry
    // the panel on to (100, 0).
    EXPECT_TRUE(Send(*m_panel, "Continue"));
    Advance(2000ms);
    EXPECT_FALSE(m_panel->IsSliding());
    EXPECT_EQ(m_panel->GetPosition(), Point(10, 10));
    EXPECT_TRUE(m_screen->Took({}));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(SlidingControlTest, SlideToVarTakesTheTimeFromAVariable)
{
    ASSERT_TRUE(m_application.GetVariables().SetValue(String("Panel"), String("Time"), String("750")));
    EXPECT_TRUE(Send(*m_panel, "SlideToVar(0, 200, Time(Panel))"));
    EXPECT_EQ(m_panel->GetDuration(), 750u);
    // Half of the 750 ms gives half of the 200 pixels.
    Advance(375ms);
    EXPECT_EQ(m_panel->GetPosition(), Point(0, 100));
    Advance(375ms);
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));
    EXPECT_TRUE(m_services.TakeReports({}));

    // A variable that does not exist jumps at once (GetVar reports it).
    EXPECT_TRUE(Send(*m_panel, "SlideToVar(20, 30, Missing(Panel))"));
    EXPECT_EQ(m_panel->GetPosition(), Point(20, 30));
    EXPECT_TRUE(m_screen->Took({"AtEnd"}));
    EXPECT_FALSE(m_services.ReportsAre({}));
    m_services.ClearReports();

    // Without a variable nothing happens; an empty key fails.
    EXPECT_TRUE(Send(*m_panel, "SlideToVar(90, 90)"));
    EXPECT_FALSE(Send(*m_panel, "SlideToVar(90, 90, \"\")"));
    // Neither message may move the panel to (90, 90) or start a slide.
    EXPECT_EQ(m_panel->GetPosition(), Point(20, 30));
    EXPECT_FALSE(m_panel->IsSliding());
    EXPECT_TRUE(m_screen->Took({}));
}

TEST_F(SlidingControlTest, ChildrenMoveAlongAndAreHitButNeverThePanel)
{
    auto* const child = dynamic_cast<TextControl*>(CreateTextControl(String("Child"), m_screen.get(), nullptr));
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->Attach(m_panel, nullptr));
    // The rectangle is relative to the panel, which still stands at (0, 0), so here it equals the
    // screen rectangle.
    child->SetRectangle(Rect(0, 0, 10, 10));
    child->SetVisible(true);
    EXPECT_EQ(m_manager->HitTest(Point(5, 5)), child);
    // This point lies inside the 40 by 20 panel but outside the child, so a hit here could only be
    // the panel itself.
    EXPECT_EQ(m_manager->HitTest(Point(30, 15)), nullptr);

    EXPECT_TRUE(Send(*m_panel, "SlideTo(100, 50, 100)"));
    Advance(100ms);
    EXPECT_EQ(child->GetScreenRect(), Rect(100, 50, 110, 60));
    EXPECT_EQ(m_manager->HitTest(Point(105, 55)), child);
    EXPECT_EQ(m_manager->HitTest(Point(5, 5)), nullptr);
    // The same spot within the moved panel, (100 + 30, 50 + 15), is still no hit.
    EXPECT_EQ(m_manager->HitTest(Point(130, 65)), nullptr);
    EXPECT_TRUE(m_panel->IsTransparent());
    EXPECT_TRUE(m_services.TakeReports({}));
}

}

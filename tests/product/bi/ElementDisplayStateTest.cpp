/*
 * Checks how the state of a player's element display is read from a script, copied and tested for
 * consistency, and how the effects that show and hide the display behave. The loading tests write
 * a small script into an in-memory folder and compare the loaded fields with a table. The slide
 * tests run on a virtual clock: a slide begins with Open or Close, the clock is advanced, and a
 * Tick then places the display for the time passed. Expected reports are checked as well, so an
 * unexpected one fails a test.
 */
#include "product/bi/ElementDisplayState.h"

#include "app/display/GraphicalControl.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/storage/Path.h"
#include "product/bi/SlideFromLeftEffect.h"
#include "tests/support/MemoryDataFolder.h"
#include "tests/support/TimerFixture.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

// The services come first because the timers and the folder are built on them; members are
// destroyed in reverse order, so the services also outlive both.
class ElementDisplayStateTest : public testing::Test {
protected:
    // The script of the player "Player" with the lines, and of its display "Display".
    Script& ScriptOf(std::string const& ownerLines, std::string const& displayLines = {})
    {
        // The "Size = 9, 9" ahead of the first section is bait. A named display section without a
        // "Size" must not pick it up, while an empty section name must.
        m_files.Put("bi.ini", "Size = 9, 9\r\n[Player]\r\n" + ownerLines + "\r\n[Display]\r\n" + displayLines + "\r\n");
        Ravo::Omk::Path path;
        EXPECT_TRUE(path.Parse(String("HD0:/Data/bi.ini")));
        EXPECT_TRUE(m_script.Load(path, false));
        // The same Script object is loaded again on each call, so a reference from an earlier call
        // sees the new contents.
        return m_script;
    }

    Ravo::Omk::TestServices m_services;
    Ravo::Omk::VirtualClockTimers m_timers { m_services };
    Ravo::Omk::MemoryDataFolder m_files { m_services };
    Script m_script;
    GraphicalControl m_display { String("ElementDisplay"), nullptr, nullptr };
};

TEST_F(ElementDisplayStateTest, TheKeysOfThePlayersSectionChooseTheSettings)
{
    // One script and the state expected from it. An openType of 1 goes with a SlideFromLeftEffect,
    // 0 with any other effect.
    struct Case {
        char const* name;
        std::string owner;
        std::string display;
        int openType;
        int stayIfActive;
        int hidden;
        int inactive;
        std::optional<Point> size;
        std::optional<std::string> colour;
        bool reported;
    };
    // Without a recognised word the settings are 0, 1, 1, 0, and a misspelt word falls back to
    // them without a report. A bad "Size" does report, but Load still succeeds and merely leaves
    // the size empty. Both numbers must be above 0, so "0, 80" and "120, -1" are refused as a
    // whole.
    for (Case const& c : std::vector<Case> {
             { "no keys", "", "", 0, 1, 1, 0, std::nullopt, std::nullopt, false },
             { "every word", "ElementDisplayOpenType = SlideFromLeft\r\nElementDisplayOnNextStep = AlwaysHide\r\n"
                             "ElementDisplayShow = Showing\r\nElementDisplayActivationLevelType = Inactive\r\n"
                             "ElementDisplayTransparentColor = TransparentColor(255, 0, 255)",
                 "Size = 120, 80", 1, 0, 0, 1, Point(120, 80), "TransparentColor(255, 0, 255)", false },
             { "any letter case", "ElementDisplayOpenType = slidefromleft\r\nElementDisplayOnNextStep = ALWAYSHIDE\r\n"
                                  "ElementDisplayShow = showing\r\nElementDisplayActivationLevelType = inactive",
                 "", 1, 0, 0, 1, std::nullopt, std::nullopt, false },
             { "misspelt words", "ElementDisplayOpenType = Slide\r\nElementDisplayOnNextStep = StayIfActiv\r\n"
                                 "ElementDisplayShow = Show\r\nElementDisplayActivationLevelType = Inactiv",
                 "", 0, 1, 1, 0, std::nullopt, std::nullopt, false },
             { "the other words", "ElementDisplayOpenType = Popup\r\nElementDisplayOnNextStep = StayIfActive\r\n"
                                  "ElementDisplayShow = Hidden\r\nElementDisplayActivationLevelType = Active",
                 "", 0, 1, 1, 0, std::nullopt, std::nullopt, false },
             { "a size of 0", "", "Size = 0, 80", 0, 1, 1, 0, std::nullopt, std::nullopt, true },
             { "a negative size", "", "Size = 120, -1", 0, 1, 1, 0, std::nullopt, std::nullopt, true },
             { "one number", "", "Size = 120", 0, 1, 1, 0, std::nullopt, std::nullopt, true },
         }) {
        SCOPED_TRACE(c.name);
        ElementDisplayStateWithScriptKnowHow state;
        EXPECT_TRUE(state.Load(&ScriptOf(c.owner, c.display), String("Player"), String("Display")));
        EXPECT_EQ(state.GetOpenType(), c.openType);
        EXPECT_EQ(state.GetEffect().GetType(), c.openType);
        // The type number and the effect object must agree: the cast succeeds exactly when the
        // type is 1.
        EXPECT_EQ(dynamic_cast<SlideFromLeftEffect*>(state.GetEffect().GetEffect()) != nullptr, c.openType == 1);
        EXPECT_EQ(state.stayIfActive, c.stayIfActive);
        EXPECT_EQ(state.hidden, c.hidden);
        EXPECT_EQ(state.inactive, c.inactive);
        EXPECT_EQ(state.size, c.size);
        // The colour is kept as the text of the key, not as a parsed colour, and an absent key
        // stays distinct from an empty text.
        EXPECT_EQ(state.transparentColour ? std::optional<std::string>(state.transparentColour->CStr()) : std::nullopt,
            c.colour);
        EXPECT_TRUE(m_services.TakeReports(c.reported ? std::vector<Ravo::Omk::RecordedReport> { MessengerError::kGeneralFailure }
                                                      : std::vector<Ravo::Omk::RecordedReport> {}));
    }

    // Without a display section of its own, "Size" comes from the keys before the first one.
    ElementDisplayStateWithScriptKnowHow state;
    // An empty name for the display section selects the keys at the head of the file, hence 9 by
    // 9.
    EXPECT_TRUE(state.Load(&ScriptOf(""), String("Player"), String()));
    EXPECT_EQ(state.size, Point(9, 9));
    EXPECT_FALSE(state.Load(nullptr, String("Player"), String()));
}

TEST_F(ElementDisplayStateTest, ACopyHasAnEffectOfItsOwnAndNoTransparentColour)
{
    // The values differ from the defaults checked below, so a copy that fell back to defaults
    // would be noticed.
    ElementDisplayState state(Point(50, 40), OpenEffect::kSlideFromLeft, 0, 1, 0, 0);
    state.transparentColour = String("TransparentColor(0, 0, 0)");
    ElementDisplayState const copy(state);
    EXPECT_EQ(copy.size, Point(50, 40));
    EXPECT_EQ(copy.GetOpenType(), OpenEffect::kSlideFromLeft);
    EXPECT_EQ(copy.hidden, 0);
    EXPECT_EQ(copy.unavailable, 0);
    EXPECT_FALSE(copy.transparentColour.has_value());
    // Separate effect objects keep a slide begun through one state from moving on through the
    // other.
    EXPECT_NE(copy.GetEffect().GetEffect(), state.GetEffect().GetEffect());
    EXPECT_TRUE(copy.IsConsistent());
    // A size is kept only above 0 by 0; the player's defaults.
    EXPECT_FALSE(ElementDisplayState(Point(50, 0), 0, 1, 1, 1, 1).size.has_value());
    ElementDisplayState const defaults;
    EXPECT_FALSE(defaults.size.has_value());
    EXPECT_EQ(defaults.GetOpenType(), OpenEffect::kPopup);
    // With flags of 0 or 1, a sum of 4 means that all four are 1. A default state is therefore
    // inactive, unlike one loaded from a script without keys, where inactive is 0.
    EXPECT_EQ(defaults.hidden + defaults.stayIfActive + defaults.inactive + defaults.unavailable, 4);
    EXPECT_TRUE(defaults.IsConsistent());
    // The default state has no size and is still consistent, so a missing size alone is not the
    // fault; the flags given here decide it.
    EXPECT_FALSE(ElementDisplayState(Point(), 0, 1, 1, 0, 0).IsConsistent());
    // A holder without an effect cannot act.
    OpenEffect empty;
    EXPECT_FALSE(empty.Open(m_display));
    EXPECT_FALSE(empty.Tick(m_display));
}

// The base fixture is built before m_slide, so the timers exist when the effect is constructed. An
// effect constructed without them makes a report, as the last test shows.
class SlideTest : public ElementDisplayStateTest {
protected:
    // A display 200 pixels wide resting at (40, 30), hidden.
    SlideTest()
    {
        // Left 40 and right 240 give the width of 200. The slide starts at x = -200, just outside
        // the left edge, and covers 240 pixels to its rest at 40.
        m_display.SetRectangle(Ravo::Omk::Rect(40, 30, 240, 130));
        m_display.SetVisible(false);
    }

    // The clock moved on to the time since the slide began, then a tick.
    void At(std::chrono::milliseconds sinceStart)
    {
        // The clock takes a step, not a time, so the part already passed is subtracted: At(250ms)
        // and then At(499ms) advance it by 249. m_now must be set back to 0 when a new slide
        // begins, or the step would be wrong.
        m_timers.AdvanceAndPoll(sinceStart - m_now);
        m_now = sinceStart;
        m_slide.Tick(m_display);
    }

    SlideFromLeftEffect m_slide;
    std::chrono::milliseconds m_now { 0 };
};

TEST_F(SlideTest, ADisplaySlidesInFromTheLeftEdgeAndOutAgainOver500Milliseconds)
{
    // The expected state of the display at a time counted from the start of the slide.
    struct Moment {
        std::chrono::milliseconds at;
        std::int32_t x;
        bool visible;
        bool running;
    };
    EXPECT_TRUE(m_slide.Open(m_display));
    // The distance covered is 240 * t / 500, rounded, and added to -200: at 250 ms that is 120,
    // giving -80. At 499 ms it is 239.52, which rounds to 240, so the display is already at 40
    // while the slide still runs; only 500 ms ends it.
    for (Moment const& m : { Moment { 0ms, -200, true, true }, Moment { 250ms, -80, true, true },
             Moment { 499ms, 40, true, true }, Moment { 500ms, 40, true, false }, Moment { 600ms, 40, true, false } }) {
        SCOPED_TRACE(m.at.count());
        At(m.at);
        EXPECT_EQ(m_display.GetPosition(), Point(m.x, 30));
        EXPECT_EQ(m_display.IsVisible(), m.visible);
        EXPECT_EQ(m_slide.IsRunning(), m.running);
    }
    // The way out, which a restart of the stopped timer never began.
    m_now = 0ms;
    EXPECT_TRUE(m_slide.Close(m_display));
    // The half added before the truncation toward zero: 40 + trunc(-120 + 0.5) is -79.
    for (Moment const& m : { Moment { 0ms, 40, true, true }, Moment { 250ms, -79, true, true },
             Moment { 499ms, -199, true, true }, Moment { 500ms, 40, false, false } }) {
        SCOPED_TRACE(m.at.count());
        At(m.at);
        // At 500 ms the display is hidden and also put back at its resting place, so the position
        // it holds while hidden is again the one a later slide aims for.
        EXPECT_EQ(m_display.GetPosition(), Point(m.x, 30));
        EXPECT_EQ(m_display.IsVisible(), m.visible);
        EXPECT_EQ(m_slide.IsRunning(), m.running);
    }
    // Closing a hidden display changes nothing.
    EXPECT_TRUE(m_slide.Close(m_display));
    EXPECT_FALSE(m_slide.IsRunning());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(SlideTest, ACloseDuringTheWayInEndsItAtOnceAndAnOpenDuringTheWayOutChangesNothing)
{
    m_slide.Open(m_display);
    At(100ms);
    // After 100 of 500 ms a fifth of the 240 pixels is covered, which is 48.
    EXPECT_EQ(m_display.GetPosition().x, -200 + 48);
    m_slide.Close(m_display);
    // Resting and shown at once, then on the way out.
    EXPECT_EQ(m_display.GetPosition(), Point(40, 30));
    EXPECT_TRUE(m_display.IsVisible());
    // The way out began with the Close, so its time counts from there and not from the Open.
    m_now = 0ms;
    At(250ms);
    EXPECT_EQ(m_display.GetPosition().x, -79);
    // Still visible: the open does nothing, and the way out ends hidden.
    m_slide.Open(m_display);
    // A further 250 ms completes the way out. Had the Open restarted or reversed it, the display
    // would still be visible here.
    At(500ms);
    EXPECT_EQ(m_display.GetPosition(), Point(40, 30));
    EXPECT_FALSE(m_display.IsVisible());
    // Opening a visible display changes nothing.
    m_display.SetVisible(true);
    m_slide.Open(m_display);
    EXPECT_FALSE(m_slide.IsRunning());
    // A popup shows and hides at once.
    PopupEffect popup;
    // No Tick follows, so the popup must act within the call itself.
    popup.Close(m_display);
    EXPECT_FALSE(m_display.IsVisible());
    popup.Open(m_display);
    EXPECT_TRUE(m_display.IsVisible());
}

// Uses no fixture, since the fixture would provide the timers whose absence is tested.
TEST(SlideFromLeftEffectTest, WithoutATimerTheDisplayStaysWhereItsSlideBegins)
{
    Ravo::Omk::TestServices services;
    GraphicalControl display(String("ElementDisplay"), nullptr, nullptr);
    display.SetRectangle(Ravo::Omk::Rect(40, 30, 240, 130));
    SlideFromLeftEffect slide;
    // Constructing the effect already reports the missing timer. Clearing that report lets the
    // last check show that Open and Tick add none of their own.
    EXPECT_FALSE(services.Reports().empty());
    services.ClearReports();
    slide.Open(display);
    slide.Tick(display);
    EXPECT_EQ(display.GetPosition(), Point(-200, 30));
    EXPECT_TRUE(display.IsVisible());
    EXPECT_TRUE(services.TakeReports({}));
}

}

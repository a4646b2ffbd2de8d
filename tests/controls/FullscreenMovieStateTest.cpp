#include "controls/FullscreenMovieState.h"

#include "app/display/Cursor.h"
#include "framework/core/StateGraph.h"
#include "tests/controls/MediaScreenTest.h"

#include <plat/test.h>
#include <win32/user.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

constexpr std::uint32_t kGreen = 0x20C040;

// A title whose graph starts with the state "Intro", a FullscreenMovieState with the keys
// given, and goes on to the navigation state "Start" (then "Bye"), on the 640 by 480
// viewport with a pointer sheet; the generated plain green movies in the game folder.
class FullscreenMovieStateTest : public MediaScreenTest {
protected:
    // Writes the title and starts it; the start's result (it is shut down in either case).
    bool StartTitle(std::string const& introLines)
    {
        PrepareDesktop();
        WriteCursorSheet();
        std::string const config = std::string("[App]\r\nFonts = Fonts\r\nViewport = Viewport\r\nGraph = Graph\r\n")
            + "SearchPath = (HD)\r\n\r\n[Viewport]\r\n" + kViewportLines + "Cursor = Pointer.bmp\r\n\r\n"
            + "[Fonts]\r\nClass = LoggingFontCache\r\n\r\n"
            + "[Graph]\r\nClass = NavigationStateGraph\r\nStartState = Intro\r\nState = Start\r\nEndState = Bye\r\n"
            + "Action = Start, 0, Bye\r\nAction = Intro, 0, Start\r\n\r\n"
            + "[Intro]\r\nClass = FullscreenMovieState\r\n" + introLines + "\r\n"
            + "[Start]\r\nClass = NavigationState\r\n\r\n[Bye]\r\nClass = NavigationState\r\n\r\n";
        WriteGameFile("config.ini", std::vector<std::uint8_t>(config.begin(), config.end()));
        m_started = true;
        return ApplicationTest::Start();
    }

    void Start(std::string const& introLines) { ASSERT_TRUE(StartTitle(introLines)); }

    std::string Current()
    {
        auto* const state = dynamic_cast<Messenger*>(m_application->MainGraph()->CurrentState());
        return state != nullptr ? std::string(state->GetName().CStr()) : std::string();
    }

    // Passes of the frame loop for a time.
    void Run(std::chrono::milliseconds duration)
    {
        for (auto run = 0ms; run < duration; run += 10ms)
            Pass();
    }

    // The presented picture's colour at a point, 0xRRGGBB.
    std::uint32_t Shown(int x, int y) { return plat::test::Frame(Window()).At(x, y) & 0xFFFFFF; }
};

using Mode = FullscreenMovieState::Mode;

struct Placement {
    char const* mode;
    char const* file;
    Point size;
    Mode id;
    Rect rect;
};

Placement const kPlacements[] = {
    { "Normal", "green320x240.mov", Point(320, 240), Mode::Normal, Rect(160, 120, 480, 360) },
    { "Double", "green320x240.mov", Point(320, 240), Mode::Double, Rect(0, 0, 640, 480) },
    { "Half", "green320x240.mov", Point(320, 240), Mode::Half, Rect(240, 180, 400, 300) },
    { "Full", "green320x240.mov", Point(320, 240), Mode::Full, Rect(0, 0, 640, 480) },
    // A word outside the four is Normal.
    { "Sideways", "green320x240.mov", Point(320, 240), Mode::Normal, Rect(160, 120, 480, 360) },
    // Each term divided on its own.
    { "Normal", "green321x241.mov", Point(321, 241), Mode::Normal, Rect(160, 120, 481, 361) },
    { "Double", "green321x241.mov", Point(321, 241), Mode::Double, Rect(-1, -1, 641, 481) },
    { "Half", "green321x241.mov", Point(321, 241), Mode::Half, Rect(240, 180, 400, 300) },
    { "Full", "green321x241.mov", Point(321, 241), Mode::Full, Rect(0, 0, 640, 480) },
};

class FullscreenMovieModeTest : public FullscreenMovieStateTest, public testing::WithParamInterface<Placement> {
};

TEST_P(FullscreenMovieModeTest, TheMovieIsPlacedByItsModeOnTheBlackScreen)
{
    Placement const& row = GetParam();
    EXPECT_EQ(FullscreenMovieState::MovieRect(row.id, Point(640, 480), row.size), row.rect);
    ASSERT_NO_FATAL_FAILURE(Start(std::string("Movie = ") + row.file + "\r\nMode = " + row.mode + "\r\n"));
    Run(200ms);
    EXPECT_EQ(Current(), "Intro");
    EXPECT_EQ(Viewport().GetCursor()->GetState(), Cursor::None);
    Rect const r = row.rect.Intersection(Rect(0, 0, 640, 480));
    EXPECT_EQ(Shown(r.left, r.top), kGreen);
    // A scaled picture's last row and column may be blended by the scaler.
    EXPECT_EQ(Shown(r.right - 2, r.bottom - 2), kGreen);
    EXPECT_EQ(Shown((r.left + r.right) / 2, (r.top + r.bottom) / 2), kGreen);
    if (r.left > 0) {
        EXPECT_EQ(Shown(r.left - 1, r.top), 0u);
        EXPECT_EQ(Shown(r.right, r.bottom - 1), 0u);
        EXPECT_EQ(Shown(0, 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FullscreenMovieModeTest, testing::ValuesIn(kPlacements),
    [](testing::TestParamInfo<Placement> const& info) {
        return std::string(info.param.mode) + std::to_string(info.param.size.x);
    });

enum class Input { RightClick, OtherKey, LeftClick, Space, None, LongAudio };

struct Ending {
    char const* name;
    Input input;
    std::chrono::milliseconds leavesAfter; // 0: stays for the 2 s watched
};

class FullscreenMovieEndTest : public FullscreenMovieStateTest, public testing::WithParamInterface<Ending> {
};

TEST_P(FullscreenMovieEndTest, TheStateLeavesOnAReleaseOfTheLeftButtonOrSpaceOrAtTheEnd)
{
    Ending const& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.input == Input::LongAudio ? "Movie = green320x240.mov, tone3s.wav\r\n"
                                                                : "Movie = green320x240.mov\r\nMode = Full\r\n"));
    Run(100ms);
    ASSERT_EQ(Current(), "Intro");
    switch (row.input) {
    case Input::RightClick:
    case Input::LeftClick: {
        int const button = row.input == Input::LeftClick ? kLeft : kRight;
        plat::test::MouseMove(Window(), 300, 200);
        plat::test::MouseButton(Window(), button, true);
        Run(20ms);
        EXPECT_EQ(Current(), "Intro");
        plat::test::MouseButton(Window(), button, false);
        break;
    }
    case Input::OtherKey:
    case Input::Space: {
        UINT const key = row.input == Input::Space ? VK_SPACE : UINT('A');
        plat::test::Key(key, true);
        Run(20ms);
        EXPECT_EQ(Current(), "Intro");
        plat::test::Key(key, false);
        break;
    }
    case Input::None:
    case Input::LongAudio:
        break;
    }
    std::chrono::milliseconds run = 0ms;
    while (Current() == "Intro" && run < 4000ms) {
        Run(10ms);
        run += 10ms;
    }
    if (row.leavesAfter == 0ms) {
        // Only the movie's end, after 1 s, takes it on.
        EXPECT_GE(run, 800ms);
        EXPECT_LT(run, 1000ms);
    } else {
        EXPECT_LE(run, row.leavesAfter);
        EXPECT_GE(run + 200ms, row.leavesAfter);
    }
    EXPECT_EQ(Current(), "Start");
    // The pointer shows again on the next screen's controls; the controls are gone.
    EXPECT_EQ(Viewport().GetRootControl()->GetFirstChild(), nullptr);
}

Ending const kEndings[] = {
    { "RightClick", Input::RightClick, 0ms },
    { "OtherKey", Input::OtherKey, 0ms },
    { "LeftClick", Input::LeftClick, 30ms },
    { "Space", Input::Space, 30ms },
    { "End", Input::None, 0ms },
    // A longer audio holds the last frame: the state leaves when the sound ends.
    { "LongAudio", Input::LongAudio, 2900ms },
};

INSTANTIATE_TEST_SUITE_P(Endings, FullscreenMovieEndTest, testing::ValuesIn(kEndings),
    [](testing::TestParamInfo<Ending> const& info) { return std::string(info.param.name); });

TEST_F(FullscreenMovieStateTest, WithoutAMovieTheStateLeavesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start("Mode = Full\r\n"));
    Run(30ms);
    EXPECT_EQ(Current(), "Start");
}

TEST_F(FullscreenMovieStateTest, AMissingFileFailsTheStart)
{
    // Kept as it is: the intro's missing file fails the graph, and so the program's start.
    EXPECT_FALSE(StartTitle("Movie = green320x240.mov, missing.wav\r\n"));
    EXPECT_EQ(m_application->MainGraph(), nullptr);
}

}

/*
 * Checks runs that are scripted in the settings: event lines such as "at 100 click 30 40" are
 * first parsed on their own, then played to a window. The window tests pass the script to Start,
 * which resets the layer with a virtual clock and only then creates the window. A message loop
 * drives the run, and the window procedure appends the input it gets to s_received together with
 * the clock's time. The tests read that list to learn what arrived and when. They share it, so
 * Start empties it first.
 */
#include "backend/Backend.h"
#include "clock/Clock.h"
#include "core/Process.h"
#include "run/ScriptedRun.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::run::ParseEvent;
using plat::run::TimedAction;
using Kind = TimedAction::Kind;

TEST(ScriptedRunTest, EventsAreReadOrRefusedWithTheirReason)
{
    struct Case {
        char const* value;
        Kind kind;
        std::uint64_t atMs;
        int x, y, button;
        UINT key;
        char const* text;
    };
    // Fields that an action does not use keep their defaults, button 1 and the rest 0 or empty.
    // The buttons are 1 left, 2 middle and 3 right. Text arrives as UTF-8 and is held in 8-bit
    // characters, so ü becomes FC; quotes around a text keep its outer blanks. The literal with DF
    // is split because the e after it would be read as a hex digit.
    Case const read[] = {
        { "at 1500 click 320 240", Kind::Click, 1500, 320, 240, 1, 0, "" },
        { "AT 0 Click 5 -3 right", Kind::Click, 0, 5, -3, 3, 0, "" },
        { "at 10 press 1 2 middle", Kind::Press, 10, 1, 2, 2, 0, "" },
        { "at 11 release 1 2", Kind::Release, 11, 1, 2, 1, 0, "" },
        { "at 12  move   7   8 ", Kind::Move, 12, 7, 8, 1, 0, "" },
        { "at 20 key Return", Kind::Key, 20, 0, 0, 1, VK_RETURN, "" },
        { "at 21 key a", Kind::Key, 21, 0, 0, 1, 'A', "" },
        { "at 22 key F12", Kind::Key, 22, 0, 0, 1, VK_F12, "" },
        { "at 23 key pagedown", Kind::Key, 23, 0, 0, 1, VK_NEXT, "" },
        { "at 30 text Grüße", Kind::Text, 30, 0, 0, 1, 0, "Gr\xFC\xDF" "e" },
        { "at 31 text \" two words \"", Kind::Text, 31, 0, 0, 1, 0, " two words " },
        { "at 40 frame menu", Kind::Frame, 40, 0, 0, 1, 0, "menu" },
        { "at 50 close", Kind::Close, 50, 0, 0, 1, 0, "" },
    };
    for (Case const& each : read) {
        SCOPED_TRACE(each.value);
        std::string why;
        auto const action = ParseEvent(each.value, why);
        ASSERT_TRUE(action) << why;
        EXPECT_EQ(action->kind, each.kind);
        EXPECT_EQ(action->atMs, each.atMs);
        EXPECT_EQ(action->x, each.x);
        EXPECT_EQ(action->y, each.y);
        EXPECT_EQ(action->button, each.button);
        EXPECT_EQ(action->virtualKey, each.key);
        EXPECT_EQ(action->text, each.text);
    }

    struct Refused {
        char const* value;
        char const* why;
    };
    // An event is refused as a whole: one character outside the code page refuses the text, and a
    // word too many refuses the move or the close. A frame's name becomes a file name, so one with
    // a folder in it is refused.
    Refused const refused[] = {
        { "click 1 2", "does not begin with" },
        { "at -5 close", "does not begin with" },
        { "at 1.5 close", "does not begin with" },
        { "at 5 jump", "no such action: \"jump\"" },
        { "at 5 click 3", "two whole numbers" },
        { "at 5 click x 3", "two whole numbers" },
        { "at 5 click 3 4 thumb", "no such button: \"thumb\"" },
        { "at 5 move 3 4 left", "move takes only x and y" },
        { "at 5 key", "no such key: \"\"" },
        { "at 5 key F13", "no such key: \"F13\"" },
        { "at 5 text", "no text to type" },
        { "at 5 text \xE2\x82\xAC\xE2\x84\xA2\xF0\x9F\x98\x80", "the code page lacks" },
        { "at 5 frame ../up", "without a folder" },
        { "at 5 frame", "without a folder" },
        { "at 5 close now", "close takes nothing" },
    };
    for (Refused const& each : refused) {
        SCOPED_TRACE(each.value);
        std::string why;
        EXPECT_FALSE(ParseEvent(each.value, why));
        EXPECT_NE(why.find(each.why), std::string::npos) << why;
    }
}

// What the window received, at the time the clock showed.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::uint64_t atMs;
};

// A window procedure gets no pointer to the test, so the list lives outside the fixture.
std::vector<Received> s_received;

LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_CLOSE:
        // Now counts in nanoseconds; dividing by a million gives milliseconds, so 100,000,000
        // becomes 100.
        s_received.push_back({ message, wParam, lParam, plat::clock::Now() / 1'000'000u });
        // The window stays: the test ends its loop at the close.
        if (message == WM_CLOSE)
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class ScriptedRunWindowTest : public testing::Test {
protected:
    void Start(std::string const& run)
    {
        s_received.clear();
        // The caller's lines follow the frames setting and so belong to the [run] section. An
        // empty text leaves that section without events or a length.
        plat::test::Reset("[clock]\nvirtual = true\n[run]\nframes = " + m_frames.string() + "\n" + run);
        WNDCLASSEXA description {};
        description.cbSize = sizeof description;
        description.lpfnWndProc = Recording;
        description.lpszClassName = "RunRecorder";
        RegisterClassExA(&description);
        m_window = CreateWindowExA(0, "RunRecorder", "Run", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }

    // The program's loop: every message dispatched, then the next pass, until the window
    // is asked to close or the passes are used up.
    int RunUntilClosed(int passes = 100000)
    {
        // Nothing here sets the clock; the layer moves it while the loop asks for messages. The
        // limit ends the loop when no close comes, and the count returned is then equal to passes.
        int pass = 0;
        for (; pass < passes; ++pass) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (!s_received.empty() && s_received.back().message == WM_CLOSE)
                break;
        }
        return pass;
    }

    std::vector<Received> Of(UINT message) const
    {
        std::vector<Received> found;
        for (Received const& each : s_received) {
            if (each.message == message)
                found.push_back(each);
        }
        return found;
    }

    void TearDown() override
    {
        plat::test::Reset();
        fs::remove_all(m_frames);
    }

    fs::path const m_frames = fs::temp_directory_path() / ("scripted-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    HWND m_window = nullptr;
};

TEST_F(ScriptedRunWindowTest, InputComesAtItsTimeAndTheRunEndsInACloseRequest)
{
    // The events stand out of order, 200 before 100, so their times must decide. They are
    // multiples of the 5 ms step, so the clock stops exactly on them; the 500 of length_ms becomes
    // the close request.
    Start("step_ms = 5\nlength_ms = 500\n"
          "event = at 200 key Return\n"
          "event = at 100 click 30 40\n"
          "event = at 250 text Hé\n"
          "event = at 300 click 7 8 right\n");
    RunUntilClosed();

    auto const down = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].atMs, 100u);
    EXPECT_EQ(LOWORD(down[0].lParam), 30);
    EXPECT_EQ(HIWORD(down[0].lParam), 40);
    ASSERT_EQ(Of(WM_LBUTTONUP).size(), 1u);
    ASSERT_EQ(Of(WM_RBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(WM_RBUTTONDOWN)[0].atMs, 300u);

    auto const keys = Of(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_RETURN));
    EXPECT_EQ(keys[0].atMs, 200u);
    ASSERT_EQ(Of(WM_KEYUP).size(), 1u);
    std::vector<WPARAM> characters;
    for (Received const& each : Of(WM_CHAR))
        characters.push_back(each.wParam);
    // The '\r' comes from TranslateMessage for the Return key. The text arrives as characters
    // alone, which is why only one WM_KEYDOWN was counted.
    EXPECT_EQ(characters, (std::vector<WPARAM> { '\r', 'H', 0xE9 }));

    auto const close = Of(WM_CLOSE);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].atMs, 500u);
}

TEST_F(ScriptedRunWindowTest, FramesAreWrittenAsTheWindowShowsThem)
{
    Start("event = at 40 frame early\nevent = at 60 close\n");
    // The window's frame, shown before the run's first pump.
    std::vector<std::uint32_t> pixels(20 * 10, 0xFF102030u);
    plat::backend::ClientImage const image { plat::backend::PixelLayout::Argb8888, 20, 10, 20 * 4, pixels.data() };
    plat::backend::Current().Present(m_window, image, {});
    RunUntilClosed();

    fs::path const png = m_frames / "early.png";
    ASSERT_TRUE(fs::exists(png));
    std::ifstream file(png, std::ios::binary);
    std::vector<unsigned char> const header((std::istreambuf_iterator<char>(file)), {});
    // Eight bytes of signature, four of length and four of type come before the width, so its low
    // byte is at 19 and that of the height at 23. Both sizes are below 256 and need no other byte.
    ASSERT_GE(header.size(), 24u);
    // The PNG's picture header: width and height, big-endian.
    EXPECT_EQ(header[19], 20);
    EXPECT_EQ(header[23], 10);
}

TEST_F(ScriptedRunWindowTest, BadEventsAreReportedAndTheRestRuns)
{
    // Capturing begins before Start, so a report made while the settings are read is caught too.
    // It ends after the loop, which has by then reached the frame at 20 ms.
    testing::internal::CaptureStderr();
    Start("event = at 5 jump\nevent = at 20 frame nothing-shown\nevent = at 30 close\n");
    RunUntilClosed();
    std::string const errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("[run] event \"at 5 jump\" left out: no such action"), std::string::npos) << errors;
    EXPECT_NE(errors.find("frame \"nothing-shown\" at 20 ms not written: no window shows a frame"), std::string::npos) << errors;
    ASSERT_EQ(Of(WM_CLOSE).size(), 1u);
    EXPECT_EQ(Of(WM_CLOSE)[0].atMs, 30u);
    EXPECT_FALSE(fs::exists(m_frames / "nothing-shown.png"));
}

TEST_F(ScriptedRunWindowTest, WithoutARunTheClockStandsStill)
{
    Start("");
    RunUntilClosed(50);
    EXPECT_EQ(plat::clock::Now(), 0u);
    EXPECT_TRUE(s_received.empty());
}

// A program whose loop waits in GetMessageA (a dialog's modal loop) gets the run as well:
// its waits move the virtual clock a step at a time rather than block.
TEST_F(ScriptedRunWindowTest, ALoopThatWaitsForItsMessagesGetsTheRun)
{
    Start("step_ms = 5\nevent = at 100 click 30 40\nevent = at 200 close\n");
    MSG message;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop for
    // both.
    while ((s_received.empty() || s_received.back().message != WM_CLOSE) && GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    ASSERT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].atMs, 100u);
    ASSERT_EQ(Of(WM_CLOSE).size(), 1u);
    EXPECT_EQ(Of(WM_CLOSE)[0].atMs, 200u);
}

// The programs that a program on the layer starts share its settings, but not its run.
TEST_F(ScriptedRunWindowTest, AProgramThatAnotherStartedTakesNoRun)
{
    // The variable must be set while Start resets the layer. It is removed before the loop, so
    // that later tests get their runs; that the clock still stays at 0 shows the choice was made
    // in Start.
    setenv(plat::kStarterVariable, "1", 1);
    Start("length_ms = 100\nevent = at 20 click 30 40\n");
    unsetenv(plat::kStarterVariable);
    RunUntilClosed(50);
    EXPECT_EQ(plat::clock::Now(), 0u);
    EXPECT_TRUE(s_received.empty());
}

}

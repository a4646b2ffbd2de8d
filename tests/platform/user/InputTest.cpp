/*
 * Feeds simulated mouse, key, text, focus and close events into the layer and checks the window
 * messages that come out. The fixture opens a visible window of the recording class and throws
 * away its creation messages, so that a test sees the effects of its own events. Events injected
 * through plat::test take effect during the pump, which is why most checks go through Pumped. The
 * later tests raise real signals or report a lost window, and follow the result to WM_QUIT in a
 * GetMessageA loop.
 */
#include "WindowRecorder.h"

#include "core/Interruption.h"
#include "user/Input.h"
#include "user/WindowTable.h"

#include <csignal>

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

namespace {

using test::CreateRecorded;
using test::WindowRecorder;

class InputTest : public testing::Test {
protected:
    // Start has to come first: it resets the layer and registers the class that CreateRecorded
    // names. The pump then dispatches what the creation left waiting, such as the first paint, and
    // Clear forgets it. A test may call this again to get a new window of another class style.
    void Open(UINT classStyle = 0)
    {
        recorder.Start(classStyle);
        window = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        recorder.Pump();
        recorder.Clear();
    }
    void SetUp() override { Open(); }

    // The posted messages of the kinds given, in order, after a pump.
    std::vector<test::Received> Pumped(std::vector<UINT> const& kinds)
    {
        // Clearing before the pump drops whatever was sent to the window since the last check, so
        // the result holds what this pump delivered and nothing older.
        recorder.Clear();
        recorder.Pump();
        std::vector<test::Received> kept;
        for (auto const& each : recorder.received) {
            if (std::find(kinds.begin(), kinds.end(), each.message) != kinds.end())
                kept.push_back(each);
        }
        return kept;
    }

    WindowRecorder& recorder = WindowRecorder::Current();
    HWND window = nullptr;
};

TEST_F(InputTest, MouseMessagesCarryClientCoordinatesAndButtonFlags)
{
    // The negative y shows that coordinates are signed: -2 is stored in the high word as 0xFFFE
    // and has to be cast to SHORT to read as -2 again.
    plat::test::MouseMove(window, 30, -2);
    plat::test::MouseButton(window, 1, true);
    plat::test::MouseButton(window, 3, true);
    plat::test::MouseButton(window, 1, false);
    plat::test::MouseButton(window, 2, true);
    auto const mouse = Pumped({ WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN });
    std::vector<UINT> messages;
    for (auto const& each : mouse)
        messages.push_back(each.message);
    // The move and the three presses each bring a WM_SETCURSOR first, while the release of the
    // left button comes without one: 2 + 2 + 2 + 1 + 2 = 9 messages.
    EXPECT_EQ(messages,
        (std::vector<UINT> { WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_RBUTTONDOWN, WM_LBUTTONUP,
            WM_SETCURSOR, WM_MBUTTONDOWN }));
    ASSERT_EQ(mouse.size(), 9u);
    // WM_SETCURSOR packs the hit-test result in the low word and the mouse message that caused it
    // in the high word.
    EXPECT_EQ(LOWORD(mouse[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(mouse[0].lParam), WM_MOUSEMOVE);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(mouse[1].lParam)), 30);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(mouse[1].lParam)), -2);
    // wParam holds the buttons that are down after the event. Left goes down, right joins it, the
    // release of left leaves right, and the middle button joins right.
    EXPECT_EQ(mouse[3].wParam, MK_LBUTTON);
    EXPECT_EQ(mouse[5].wParam, MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(mouse[6].wParam, MK_RBUTTON);
    EXPECT_EQ(mouse[8].wParam, MK_RBUTTON | MK_MBUTTON);
    EXPECT_EQ(mouse[8].lParam, mouse[1].lParam) << "a button without a position is pressed where the pointer is";
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem)
{
    struct Row {
        char const* name;
        UINT classStyle;
        // The message expected for the second press of a series.
        UINT second;
    };
    Row const rows[] = {
        { "without CS_DBLCLKS", 0, WM_LBUTTONDOWN },
        { "with CS_DBLCLKS", CS_DBLCLKS, WM_LBUTTONDBLCLK },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Opens a second window, because the double-click style belongs to the class and SetUp
        // registered that without it.
        Open(row.classStyle);
        for (int clicks = 1; clicks <= 3; ++clicks) {
            plat::test::MouseButton(window, 1, true, clicks);
            plat::test::MouseButton(window, 1, false, clicks);
        }
        // Three clicks give press and release in turn, six messages, so the presses sit at 0, 2
        // and 4.
        auto const buttons = Pumped({ WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP });
        ASSERT_EQ(buttons.size(), 6u);
        EXPECT_EQ(buttons[0].message, WM_LBUTTONDOWN);
        EXPECT_EQ(buttons[2].message, row.second);
        EXPECT_EQ(buttons[4].message, WM_LBUTTONDOWN) << "a third click starts a new series";
    }
}

// lParam holds the repeat count in the low word, the scan code in bits 16 to 23, and flags above:
// bit 24 extended key, bit 29 Alt held, bit 30 key was down before, bit 31 key released. So
// 0xC01E0001 is count 1, scan code 0x1E, was down, now released.
TEST_F(InputTest, KeyMessagesPackTheWindowsKeyBits)
{
    struct Row {
        char const* name;
        UINT key;
        bool down;
        bool repeat;
        UINT message;
        DWORD lParam;
    };
    // Alt is pressed for the rows from "Alt down" to "Alt up".
    Row const rows[] = {
        { "letter down", 'A', true, false, WM_KEYDOWN, 0x001E0001 },
        { "letter repeat", 'A', true, true, WM_KEYDOWN, 0x401E0001 },
        { "letter up", 'A', false, false, WM_KEYUP, 0xC01E0001 },
        { "extended key", VK_RIGHT, true, false, WM_KEYDOWN, 0x014D0001 },
        { "F10 is a system key", VK_F10, true, false, WM_SYSKEYDOWN, 0x00440001 },
        { "Alt down", VK_MENU, true, false, WM_SYSKEYDOWN, 0x20380001 },
        { "key with Alt", 'X', true, false, WM_SYSKEYDOWN, 0x202D0001 },
        { "key up with Alt", 'X', false, false, WM_SYSKEYUP, 0xE02D0001 },
        { "Alt up", VK_MENU, false, false, WM_SYSKEYUP, 0xE0380001 },
        { "after Alt", 'X', true, false, WM_KEYDOWN, 0x002D0001 },
    };
    // The rows share one keyboard state and must run in this order. The same press of X is
    // WM_SYSKEYDOWN with bit 29 while Alt is down and a plain WM_KEYDOWN once Alt is up.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        plat::test::Key(row.key, row.down, row.repeat);
        auto const keys = Pumped({ WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP });
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].window, window);
        EXPECT_EQ(keys[0].message, row.message);
        EXPECT_EQ(keys[0].wParam, row.key);
        EXPECT_EQ(static_cast<DWORD>(keys[0].lParam), row.lParam);
    }
}

TEST_F(InputTest, AltAloneOpensTheWindowMenuAndCharactersComeInTheCodePage)
{
    // Alt pressed and released with no other key between them becomes the menu command.
    plat::test::Key(VK_MENU, true);
    plat::test::Key(VK_MENU, false);
    auto const commands = Pumped({ WM_SYSCOMMAND });
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, SC_KEYMENU);

    // Typed characters arrive as they are; control characters come from TranslateMessage.
    plat::test::Text("a\xE9\x80");
    // This WM_CHAR is posted by TranslateMessage inside the pump when it meets the key press, so
    // it follows the three typed characters.
    plat::test::Key(VK_RETURN, true);
    auto const characters = Pumped({ WM_CHAR });
    ASSERT_EQ(characters.size(), 4u);
    EXPECT_EQ(characters[0].wParam, static_cast<WPARAM>('a'));
    // Bytes above 0x7F must arrive without sign extension; as a signed char 0xE9 is -23 and would
    // fill the upper bits of wParam.
    EXPECT_EQ(characters[1].wParam, 0xE9u);
    EXPECT_EQ(characters[2].wParam, 0x80u);
    EXPECT_EQ(characters[3].wParam, 0x0Du);
}

TEST_F(InputTest, FocusEventsActivateAndDeactivate)
{
    plat::test::Focus(window, false);
    auto const lost = Pumped({ WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS });
    // On the way out the window is deactivated before the application; on the way back, further
    // down, the application comes first. The indexes rely on that order.
    ASSERT_EQ(lost.size(), 3u);
    EXPECT_EQ(LOWORD(lost[0].wParam), WA_INACTIVE);
    EXPECT_EQ(lost[1].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Keys go nowhere while no window is active.
    plat::test::Key('A', true);
    EXPECT_TRUE(Pumped({ WM_KEYDOWN }).empty());

    plat::test::Focus(window, true);
    auto const gained = Pumped({ WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS });
    ASSERT_EQ(gained.size(), 3u);
    EXPECT_EQ(gained[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(LOWORD(gained[1].wParam), WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), window);
}

// Nothing in the answers table stops these messages, so DefWindowProcA carries the chain on: the
// system command leads to WM_CLOSE, and that destroys the window.
TEST_F(InputTest, ACloseRequestBecomesSysCommandThenCloseThenDestroy)
{
    plat::test::RequestClose(window);
    recorder.Pump();
    std::vector<UINT> sequence;
    for (auto const& each : recorder.received) {
        if (each.message == WM_SYSCOMMAND || each.message == WM_CLOSE || each.message == WM_DESTROY)
            sequence.push_back(each.message);
    }
    EXPECT_EQ(sequence, (std::vector<UINT> { WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY }));
    EXPECT_EQ(recorder.Of(WM_SYSCOMMAND).front().wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(InputTest, MinimiseAndRestoreFromTheWindowSystem)
{
    plat::test::Minimise(window);
    auto const minimised = Pumped({ WM_SIZE });
    ASSERT_EQ(minimised.size(), 1u);
    EXPECT_EQ(minimised[0].wParam, SIZE_MINIMIZED);
    EXPECT_TRUE(IsIconic(window));
    plat::test::Restore(window);
    // The size message is expected before the paint.
    auto const restored = Pumped({ WM_SIZE, WM_PAINT });
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(restored[1].message, WM_PAINT) << "a restored window is repainted";
}

TEST(BackendTest, TestsRunHeadlessUnlessTheSettingsNameABackend)
{
    plat::test::Reset();
    EXPECT_EQ(plat::test::BackendName(), "headless");
    // Naming the backend in the settings text must give the same result as the empty settings
    // above.
    plat::test::Reset("[display]\nbackend = headless\n");
    EXPECT_EQ(plat::test::BackendName(), "headless");
}

}

// A caught SIGINT or SIGTERM closes the visible windows as their close boxes would; with
// none left it ends the message loop with exit code 0. The next signal would act as
// without the layer.
TEST_F(InputTest, ASignalClosesTheVisibleWindowsThenQuits)
{
    // A window that is not visible must get no close request, yet must not keep the program from
    // quitting either.
    HWND const hidden = CreateRecorded(WS_OVERLAPPEDWINDOW);
    // As a program started in the foreground has them (a background job ignores SIGINT).
    auto const savedInt = std::signal(SIGINT, SIG_DFL);
    auto const savedTerm = std::signal(SIGTERM, SIG_DFL);
    plat::CatchInterruptions();
    for (int const signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        std::raise(signal);
        // The struct keyword is needed because sigaction is also the name of the function called
        // next. With a null second argument that call reads the current handler and changes
        // nothing.
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
        // A caught signal puts its handler back to the default, so catching is switched on again.
        // Without this the SIGTERM raised further down would end the test process.
        plat::CatchInterruptions();
    }
    // Two signals before a pump count as one request.
    recorder.Pump();
    auto const closes = recorder.Of(WM_SYSCOMMAND);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].window, window);
    EXPECT_EQ(closes[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindow(hidden));

    // The visible window is gone and the hidden one remains, so this signal has nothing to close
    // and leads to WM_QUIT.
    std::raise(SIGTERM);
    MSG message {};
    // The loop stops on 0 for WM_QUIT and also on -1 for a failure; the check of the message tells
    // the two apart.
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 0u);
    plat::ReleaseInterruptions();

    // A signal that the process ignores stays ignored.
    std::signal(SIGINT, SIG_IGN);
    // The ignored state has to be in place before this call, which must leave it as it finds it.
    plat::CatchInterruptions();
    struct sigaction interrupt {};
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_IGN);
    plat::ReleaseInterruptions();
    // Signal handlers belong to the whole process, so the ones saved at the start are put back for
    // the tests that follow.
    std::signal(SIGINT, savedInt);
    std::signal(SIGTERM, savedTerm);
}

// A native window that the window system destroyed (another program, a lost display)
// destroys its window and ends the message loop, so that the program shuts down.
TEST_F(InputTest, ALostWindowIsDestroyedAndEndsTheMessageLoop)
{
    // The first round loses the test window, the second passes a null window for a lost display.
    // By then the window is already gone, so no further WM_DESTROY is expected, but the loop must
    // still end.
    for (HWND const lost : { window, HWND(nullptr) }) {
        SCOPED_TRACE(lost == nullptr ? "display" : "window");
        plat::user::Deliver({ .kind = plat::user::InputEvent::Kind::Lost, .window = lost });
        // Checked before any pump: Deliver destroys the window at once and does not queue the
        // event.
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(recorder.Of(WM_DESTROY).size(), lost == nullptr ? 0u : 1u);
        MSG message {};
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
        EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(message.wParam, static_cast<WPARAM>(plat::user::kLostWindowExitCode));
        // Makes the count of WM_DESTROY start from zero in the second round.
        recorder.Clear();
    }
}

/*
 * Checks windows from creation to destruction: the messages they send and their order, frame
 * geometry, window longs, painting, activation, show states, classes, titles and dialogs. The
 * fixture restarts the shared recorder for each test, which resets the layer and registers the
 * class "Recorder". Sent messages appear in the recorder as soon as the call returns, whereas
 * painting needs a pump or UpdateWindow. Tests that look at one step clear the recorder just
 * before it. Failing calls are judged by their result together with the last error, which is set
 * to a known value first.
 */
#include "WindowRecorder.h"

#include "display/Display.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using test::CreateRecorded;
using test::WindowRecorder;

class WindowsTest : public testing::Test {
protected:
    void SetUp() override { WindowRecorder::Current().Start(); }
    WindowRecorder& recorder = WindowRecorder::Current();
};

// RECT has no comparison of its own, so the four edges are compared here; Describe prints the
// actual ones when a check fails.
bool SameRect(RECT const& a, RECT const& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(RECT const& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) + ", "
        + std::to_string(rect.bottom) + ")";
}

TEST_F(WindowsTest, CreationSendsCreateSizeAndMoveSynchronously)
{
    int parameter = 0;
    HWND const window = CreateRecorded(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, &parameter);
    ASSERT_NE(window, nullptr);
    // No pump has run, so these messages were sent during the creation itself.
    EXPECT_EQ(recorder.Messages(), (std::vector<UINT> { WM_CREATE, WM_SIZE, WM_MOVE }));
    EXPECT_EQ(recorder.createParameter, &parameter);
    // A sizing frame of 4 and a caption of 19 around the client area.
    auto const size = recorder.Of(WM_SIZE).front();
    EXPECT_EQ(size.wParam, SIZE_RESTORED);
    // 300 less two frames of 4 is 292; 200 less two frames of 4 and the caption of 19 is 173.
    EXPECT_EQ(LOWORD(size.lParam), 292);
    EXPECT_EQ(HIWORD(size.lParam), 173);
    auto const move = recorder.Of(WM_MOVE).front();
    // WM_MOVE gives the client origin on the screen, not the outer corner: 10 + 4 = 14 and 20 + 4
    // + 19 = 43.
    EXPECT_EQ(LOWORD(move.lParam), 14);
    EXPECT_EQ(HIWORD(move.lParam), 43);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetActiveWindow(), nullptr);

    RECT rect {};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    // GetWindowRect gives the outer rectangle with its far edges, 10 + 300 and 20 + 200.
    EXPECT_TRUE(SameRect(rect, RECT { 10, 20, 310, 220 })) << Describe(rect);
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_TRUE(SameRect(rect, RECT { 0, 0, 292, 173 })) << Describe(rect);
    POINT point { 1, 2 };
    ASSERT_TRUE(ClientToScreen(window, &point));
    // The client origin (14, 43) plus the point (1, 2).
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 45);
}

TEST_F(WindowsTest, CreateAnsweredWithMinusOneDestroysTheWindow)
{
    // The table returns -1 in place of DefWindowProcA, which is how a procedure refuses its
    // creation. The caller then gets a null window and the procedure still sees WM_DESTROY, but no
    // size or move.
    recorder.answers[WM_CREATE] = -1;
    EXPECT_EQ(CreateRecorded(), nullptr);
    EXPECT_EQ(recorder.Messages(), (std::vector<UINT> { WM_CREATE, WM_DESTROY }));
    // No window of the class is left.
    EXPECT_TRUE(UnregisterClassA("Recorder", nullptr));
}

TEST_F(WindowsTest, VisibleStyleShowsAndActivatesATopLevelWindow)
{
    HWND const window = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // Size and position are settled before the window is shown. Activation then runs from the
    // outside in: the application, the window, the focus.
    EXPECT_EQ(recorder.Messages(),
        (std::vector<UINT> { WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS }));
    EXPECT_EQ(LOWORD(recorder.Of(WM_ACTIVATE).front().wParam), WA_ACTIVE);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), window);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);
}

TEST_F(WindowsTest, DestroySendsDestroyToTheWindowThenItsChildren)
{
    HWND const parent = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND const child = CreateRecorded(WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    // The creation of both windows sent messages of its own; dropping them makes the first one
    // recorded below come from the destruction.
    recorder.Clear();
    ASSERT_TRUE(DestroyWindow(parent));
    auto const destroyed = recorder.Of(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0].window, parent);
    EXPECT_EQ(destroyed[1].window, child);
    // The active window is deactivated before it goes.
    EXPECT_EQ(recorder.Messages().front(), WM_ACTIVATE);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Cleared so that the code read below can come from the failing call alone.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // Posting to a destroyed window must fail at the call and not leave a message in the queue.
    EXPECT_FALSE(PostMessageA(parent, WM_USER, 0, 0));
}

TEST_F(WindowsTest, WindowLongsArePointerSizedSlotsWithLastErrorSemantics)
{
    // The class has 8 extra bytes, which are addressed as two slots at the indexes 0 and 4.
    HWND const window = CreateRecorded();
    int object = 0;
    auto const pointer = reinterpret_cast<LONG_PTR>(&object);

    // Success returns the previous value and leaves the last error alone, so that a
    // caller clears it first to tell a previous 0 from a failure.
    SetLastError(1234);
    EXPECT_EQ(SetWindowLongA(window, 0, pointer), 0);
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_EQ(SetWindowLongA(window, 4, 77), 0);
    // Getting the pointer back whole shows that writing slot 4 did not overwrite part of slot 0,
    // even where a pointer is wider than the 4 bytes between the indexes.
    EXPECT_EQ(SetWindowLongA(window, 0, 5), pointer);
    EXPECT_EQ(GetWindowLongA(window, 0), 5);
    EXPECT_EQ(GetWindowLongA(window, 4), 77);
    EXPECT_EQ(SetWindowLongA(window, GWL_USERDATA, pointer), 0);
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), pointer);

    struct Row {
        char const* name;
        HWND window;
        int index;
        DWORD error;
    };
    // With slots at 0 and 4, index 8 is one past the end and index 2 falls between them.
    Row const failures[] = {
        { "past the extra bytes", window, 8, ERROR_INVALID_INDEX },
        { "not on a slot", window, 2, ERROR_INVALID_INDEX },
        { "unknown negative index", window, -100, ERROR_INVALID_INDEX },
        { "unknown window", reinterpret_cast<HWND>(0x7777), 0, ERROR_INVALID_WINDOW_HANDLE },
    };
    for (auto const& row : failures) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(SetWindowLongA(row.window, row.index, 1), 0);
        EXPECT_EQ(GetLastError(), row.error);
        // Cleared again so that the read is judged by its own error and not by the one the write
        // left behind.
        SetLastError(0);
        EXPECT_EQ(GetWindowLongA(row.window, row.index), 0);
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST(FrameMetricsTest, AdjustWindowRectExAddsTheFixedFrames)
{
    plat::test::Reset();
    struct Row {
        char const* name;
        DWORD style;
        BOOL menu;
        DWORD extendedStyle;
        RECT expected;
    };
    // Around the client rectangle (100, 100, 740, 580).
    Row const rows[] = {
        { "caption: dialog frame 3 and caption 19", WS_CAPTION, FALSE, 0, { 97, 78, 743, 583 } },
        { "overlapped: sizing frame 4", WS_OVERLAPPEDWINDOW, FALSE, 0, { 96, 77, 744, 584 } },
        { "caption and menu", WS_CAPTION, TRUE, 0, { 97, 59, 743, 583 } },
        { "plain pop-up", WS_POPUP, FALSE, 0, { 100, 100, 740, 580 } },
        { "pop-up with border", WS_POPUPWINDOW, FALSE, 0, { 99, 99, 741, 581 } },
        { "modal dialog frame", WS_POPUP, FALSE, WS_EX_DLGMODALFRAME, { 97, 97, 743, 583 } },
        { "client edge", WS_POPUP, FALSE, WS_EX_CLIENTEDGE, { 98, 98, 742, 582 } },
        { "child with a menu id", WS_CHILD | WS_BORDER, TRUE, 0, { 99, 99, 741, 581 } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row because the call changes the rectangle in place.
        RECT rect { 100, 100, 740, 580 };
        ASSERT_TRUE(AdjustWindowRectEx(&rect, row.style, row.menu, row.extendedStyle));
        EXPECT_TRUE(SameRect(rect, row.expected)) << Describe(rect);
    }

    struct Metric {
        int index;
        int value;
    };
    // The metrics must agree with the frame sizes used above. The screen size is the one that
    // applies when the settings name none.
    Metric const metrics[] = {
        { SM_CXDLGFRAME, 3 },
        { SM_CYDLGFRAME, 3 },
        { SM_CXFRAME, 4 },
        { SM_CYCAPTION, 19 },
        { SM_CYMENU, 19 },
        { SM_CXICON, 32 },
        { SM_CXCURSOR, 32 },
        { SM_CXSCREEN, 1024 },
        { SM_CYSCREEN, 768 },
    };
    for (auto const& metric : metrics) {
        SCOPED_TRACE(metric.index);
        EXPECT_EQ(GetSystemMetrics(metric.index), metric.value);
    }
}

TEST_F(WindowsTest, GeometryQueriesSetTheLastErrorOnEveryFailure)
{
    HWND const window = CreateRecorded(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_NE(window, nullptr);
    HWND const unknown = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FF0));
    RECT rect {};
    POINT point {};
    struct Row {
        char const* name;
        HWND window;
        // One signature for the different queries, so that lambdas without captures fit in the
        // table; a row leaves the arguments it does not use unnamed.
        BOOL (*query)(HWND, RECT*, POINT*);
        DWORD error;
    };
    Row const rows[] = {
        { "GetWindowRect, no rectangle", window, [](HWND w, RECT*, POINT*) { return GetWindowRect(w, nullptr); }, ERROR_INVALID_PARAMETER },
        { "GetClientRect, no rectangle", window, [](HWND w, RECT*, POINT*) { return GetClientRect(w, nullptr); }, ERROR_INVALID_PARAMETER },
        { "ClientToScreen, no point", window, [](HWND w, RECT*, POINT*) { return ClientToScreen(w, nullptr); }, ERROR_INVALID_PARAMETER },
        { "ScreenToClient, no point", window, [](HWND w, RECT*, POINT*) { return ScreenToClient(w, nullptr); }, ERROR_INVALID_PARAMETER },
        { "GetWindowRect, unknown window", unknown, [](HWND w, RECT* r, POINT*) { return GetWindowRect(w, r); }, ERROR_INVALID_WINDOW_HANDLE },
        { "ClientToScreen, unknown window", unknown, [](HWND w, RECT*, POINT* p) { return ClientToScreen(w, p); }, ERROR_INVALID_WINDOW_HANDLE },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, since the error of the row before could otherwise pass for this
        // one.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(row.query(row.window, &rect, &point));
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST_F(WindowsTest, DesktopComesFromTheSettingsAndKeepsClientAreasOnIt)
{
    // SetUp has already started the recorder; starting it again replaces the settings and
    // registers the class in the new layer.
    WindowRecorder::Current().Start(0, "[display]\ndesktop = 800x600x16\n");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    RECT rect {};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &rect));
    EXPECT_TRUE(SameRect(rect, RECT { 0, 0, 800, 600 }));
    // A client area that would reach past the desktop is moved back onto it.
    HWND const window = CreateRecorded(WS_CAPTION, 700, 500, 206, 222);
    ASSERT_TRUE(GetWindowRect(window, &rect));
    // A caption frame is 3 wide, so the client area may end at 800 and 600 while the frame ends at
    // 803 and 603. Less the size of 206 by 222 this puts the corner at 597 and 381. The frame
    // itself may reach past the desktop.
    EXPECT_TRUE(SameRect(rect, RECT { 597, 381, 803, 603 })) << Describe(rect);
}

TEST_F(WindowsTest, PaintComesOnlyWhileTheWindowHasAnInvalidArea)
{
    HWND const window = CreateRecorded(WS_OVERLAPPEDWINDOW);
    recorder.Pump();
    EXPECT_TRUE(recorder.Of(WM_PAINT).empty()) << "a hidden window is not painted";

    ShowWindow(window, SW_SHOW);
    recorder.Clear();
    // DefWindowProcA validates, so the pump empties after one paint, which erases first.
    recorder.Pump();
    // The erase follows the paint because it is sent from within the default painting.
    EXPECT_EQ(recorder.Messages(), (std::vector<UINT> { WM_PAINT, WM_ERASEBKGND }));
    RECT update {};
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));

    RECT const part { 10, 10, 20, 30 };
    // Two invalid areas are added and then validated as a whole, so nothing may be left to paint.
    InvalidateRect(window, &part, FALSE);
    InvalidateRect(window, nullptr, FALSE);
    ValidateRect(window, nullptr);
    recorder.Clear();
    recorder.Pump();
    EXPECT_TRUE(recorder.Of(WM_PAINT).empty());

    InvalidateRect(window, &part, FALSE);
    PAINTSTRUCT paint {};
    recorder.answers[WM_PAINT] = 0;
    MSG message {};
    // The message is taken with PM_REMOVE but not dispatched, so nothing validates the window.
    // WM_PAINT stems from the invalid area and not from a queue entry, so removing it does not use
    // it up.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    // A window that does not validate keeps getting WM_PAINT, as on Windows.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    ASSERT_NE(BeginPaint(window, &paint), nullptr);
    // BeginPaint reports the invalid part and validates it. Erasing was not asked for when the
    // part was invalidated, so fErase stays false.
    EXPECT_TRUE(SameRect(paint.rcPaint, part)) << Describe(paint.rcPaint);
    EXPECT_FALSE(paint.fErase);
    EndPaint(window, &paint);
    // With the area validated, no further paint may be waiting.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

// A child that is hidden leaves its place to its parent, which paints there again.
TEST_F(WindowsTest, AHiddenChildLeavesItsRectangleToBePaintedAgain)
{
    HWND const parent = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND const child = CreateRecorded(WS_CHILD | WS_VISIBLE, 5, 7, 50, 20, parent);
    // Both windows are painted first, so that the area found later can stem from the hiding alone.
    recorder.Pump();
    RECT update {};
    ASSERT_FALSE(GetUpdateRect(parent, &update, FALSE));
    ShowWindow(child, SW_HIDE);
    ASSERT_TRUE(GetUpdateRect(parent, &update, FALSE));
    // The child's place in the parent's client coordinates: from (5, 7) to 5 + 50 and 7 + 20.
    EXPECT_TRUE(SameRect(update, RECT { 5, 7, 55, 27 })) << Describe(update);
}

TEST_F(WindowsTest, OneWindowIsActiveAndTheDesktopDeactivatesIt)
{
    HWND const first = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND const second = CreateRecorded(WS_OVERLAPPEDWINDOW);
    // SW_SHOWNA shows a window without activating it. The result is FALSE because ShowWindow
    // reports whether the window was visible before.
    EXPECT_EQ(ShowWindow(second, SW_SHOWNA), FALSE);
    EXPECT_EQ(GetActiveWindow(), first);

    recorder.Clear();
    ASSERT_TRUE(SetForegroundWindow(second));
    EXPECT_EQ(GetActiveWindow(), second);
    auto const activations = recorder.Of(WM_ACTIVATE);
    // One message goes to the window that loses the activation and then one to the window that
    // gains it; the first names the other window in lParam.
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].window, first);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(activations[0].lParam, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(activations[1].window, second);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
    EXPECT_TRUE(recorder.Of(WM_ACTIVATEAPP).empty()) << "the process stays active";
    EXPECT_EQ(recorder.Of(WM_KILLFOCUS).front().window, first);

    recorder.Clear();
    ASSERT_TRUE(SetForegroundWindow(GetDesktopWindow()));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // No window of the program takes over, so the loss is the one WM_ACTIVATE sent.
    EXPECT_EQ(recorder.Of(WM_ACTIVATE).size(), 1u);
    EXPECT_EQ(recorder.Of(WM_ACTIVATEAPP).size(), 2u) << "every top-level window hears that the process lost the activation";
    EXPECT_EQ(recorder.Of(WM_ACTIVATEAPP).front().wParam, static_cast<WPARAM>(FALSE));

    // SetActiveWindow returns the window that was active before, and after the switch to the
    // desktop there was none.
    EXPECT_EQ(SetActiveWindow(first), nullptr);
    EXPECT_EQ(GetActiveWindow(), first);
}

TEST_F(WindowsTest, TheDesktopTakesTheForegroundFromAFullScreenAndRestoringRaises)
{
    HWND const window = CreateRecorded(WS_POPUP | WS_VISIBLE);
    HWND const other = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    auto& display = plat::display::Display::Current();
    // Makes window the full screen. The later call with null pointers gives this up again, which
    // the last part of the test depends on.
    display.SetExclusive(this, window);
    ASSERT_TRUE(SetForegroundWindow(GetDesktopWindow()));
    // Taking the foreground minimises the full-screen window but leaves the ordinary one as it is.
    EXPECT_TRUE(IsIconic(window));
    EXPECT_FALSE(IsIconic(other));
    EXPECT_EQ(GetActiveWindow(), nullptr);

    ShowWindow(window, SW_RESTORE);
    // This window was not minimised, but SW_RESTORE still raises and activates it. Being restored
    // last, it ends up active.
    ShowWindow(other, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetActiveWindow(), other);
    display.SetExclusive(nullptr, nullptr);
    // Without a full screen the desktop only deactivates.
    ASSERT_TRUE(SetForegroundWindow(GetDesktopWindow()));
    EXPECT_FALSE(IsIconic(window));
    using Call = std::pair<std::string, HWND>;
    // One minimise from the switch to the desktop and one raise for each restore, in that order.
    // The last switch, made without a full screen, must add no call.
    std::vector<Call> const expected = { { "Minimise", window }, { "Raise", window }, { "Raise", other } };
    EXPECT_EQ(plat::test::WindowSystemCalls(), expected);
}

TEST_F(WindowsTest, MinimisingDeactivatesAndActivationRestores)
{
    HWND const window = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    recorder.Clear();
    // TRUE because the window was visible before; minimising does not count as hiding.
    EXPECT_EQ(ShowWindow(window, SW_MINIMIZE), TRUE);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ASSERT_FALSE(recorder.Of(WM_SIZE).empty());
    EXPECT_EQ(recorder.Of(WM_SIZE).front().wParam, SIZE_MINIMIZED);
    recorder.Pump();
    EXPECT_TRUE(recorder.Of(WM_PAINT).empty()) << "a minimised window is not painted";

    recorder.Clear();
    // Activating a minimised window restores it first, and the result is null because nothing was
    // active.
    EXPECT_EQ(SetActiveWindow(window), nullptr);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetActiveWindow(), window);
    ASSERT_FALSE(recorder.Of(WM_SIZE).empty());
    EXPECT_EQ(recorder.Of(WM_SIZE).front().wParam, SIZE_RESTORED);
    // The high word of wParam in WM_ACTIVATE tells whether the window is minimised; the last such
    // message must already see it restored.
    EXPECT_EQ(HIWORD(recorder.Of(WM_ACTIVATE).back().wParam), 0) << "no longer minimised when activated";

    recorder.Clear();
    EXPECT_EQ(ShowWindow(window, SW_HIDE), TRUE);
    // Hiding a hidden window returns FALSE and sends no second WM_SHOWWINDOW, hence the count of
    // one below.
    EXPECT_EQ(ShowWindow(window, SW_HIDE), FALSE);
    EXPECT_EQ(recorder.Of(WM_SHOWWINDOW).size(), 1u);
    EXPECT_EQ(recorder.Of(WM_SHOWWINDOW).front().wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowsTest, DefaultProcessingClosesAndDestroys)
{
    struct Row {
        char const* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool destroyed;
    };
    // The low four bits of a system command are reserved for the system, so SC_CLOSE | 0x2 must
    // still count as SC_CLOSE. Bit 29 of lParam says that Alt is held, and F4 closes the window
    // with that bit alone.
    Row const rows[] = {
        { "close", WM_CLOSE, 0, 0, true },
        { "system close command", WM_SYSCOMMAND, SC_CLOSE | 0x2, 0, true },
        { "Alt+F4", WM_SYSKEYDOWN, VK_F4, LPARAM(1) << 29, true },
        { "F4 without Alt", WM_SYSKEYDOWN, VK_F4, 0, false },
        { "another message", WM_USER + 5, 1, 2, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        recorder.Clear();
        HWND const window = CreateRecorded();
        // Sent and not posted, so the outcome can be checked without a pump.
        EXPECT_EQ(SendMessageA(window, row.message, row.wParam, row.lParam), 0);
        EXPECT_EQ(IsWindow(window) == FALSE, row.destroyed);
        EXPECT_EQ(recorder.Of(WM_DESTROY).size(), row.destroyed ? 1u : 0u);
        // Removes the window in the rows that leave it open; in the others the handle is already
        // gone and the call returns FALSE. The next row clears the WM_DESTROY this records.
        DestroyWindow(window);
    }
}

TEST_F(WindowsTest, SendMessageCallsTheProcedureAtOnce)
{
    HWND const window = CreateRecorded();
    recorder.answers[WM_USER + 1] = 42;
    // Drops the messages of the creation, so that the one counted below is the message sent.
    recorder.Clear();
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 7, 8), 42);
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0].wParam, 7u);
    // The message went straight to the procedure and must not have passed through the queue.
    EXPECT_EQ(plat::test::PostedMessageCount(), 0u);
    SetLastError(0);
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x4444), WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowsTest, ClassesAreFoundWithoutRegardToCase)
{
    WNDCLASSEXA description {};
    description.cbSize = sizeof description;
    description.lpfnWndProc = DefWindowProcA;
    // Differs in case alone from the class that Start registered, so the registration must be
    // refused.
    description.lpszClassName = "RECORDER";
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&description), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    description.lpszClassName = "Other";
    // A structure size other than the real one is refused; with the right size the same
    // description registers.
    description.cbSize = 40;
    EXPECT_EQ(RegisterClassExA(&description), 0);
    description.cbSize = sizeof description;
    ATOM const atom = RegisterClassExA(&description);
    EXPECT_NE(atom, 0);

    // This window of the class "Recorder" is not destroyed in the test, and it is what makes the
    // first UnregisterClassA below fail.
    EXPECT_NE(CreateWindowExA(0, "recorder", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The atom returned by the registration can stand in for the class name.
    HWND const byAtom = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(byAtom, nullptr);
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "Missing", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    SetLastError(0);
    // A child window needs a parent, and CreateRecorded passes none by default.
    EXPECT_EQ(CreateRecorded(WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);

    EXPECT_FALSE(UnregisterClassA("Recorder", nullptr)) << "a window of the class exists";
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    // The window has to go before its class can be unregistered. The second attempt then fails
    // because the class no longer exists.
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassA("OTHER", nullptr));
    EXPECT_FALSE(UnregisterClassA("Other", nullptr));
}

TEST_F(WindowsTest, TitlesAndFindWindow)
{
    HWND const window = CreateRecorded();
    ASSERT_TRUE(SetWindowTextA(window, "Vorlund"));
    char title[16];
    EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 7);
    EXPECT_STREQ(title, "Vorlund");
    // A buffer of 4 takes three characters and the terminating zero; the result counts the
    // characters copied, not the length of the title.
    EXPECT_EQ(GetWindowTextA(window, title, 4), 3);
    EXPECT_STREQ(title, "Vor");
    // Class and title are both compared without regard to case, and a null argument matches
    // whatever is there.
    EXPECT_EQ(FindWindowA("RECORDER", "vorlund"), window);
    EXPECT_EQ(FindWindowA(nullptr, "Vorlund"), window);
    EXPECT_EQ(FindWindowA("Recorder", "Other"), nullptr);
    EXPECT_EQ(FindWindowA("Missing", nullptr), nullptr);
}

// Records like the window procedure but follows the dialog convention: FALSE means not handled and
// leaves the message to the default dialog processing. The close test relies on that.
INT_PTR CALLBACK RecordingDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecorder::Current().received.push_back({ window, message, wParam, lParam });
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(WindowsTest, DialogsGetInitDialogAndTurnACloseIntoCancel)
{
    HWND const dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(101), nullptr, RecordingDialogProcedure, 55);
    ASSERT_NE(dialog, nullptr);
    auto const initialised = recorder.Of(WM_INITDIALOG);
    ASSERT_EQ(initialised.size(), 1u);
    // The last argument of CreateDialogParamA reaches the procedure as the lParam of
    // WM_INITDIALOG.
    EXPECT_EQ(initialised[0].lParam, 55);
    EXPECT_FALSE(IsWindowVisible(dialog));

    SetLastError(0);
    // DWL_USER is a slot that dialogs have; the clear last error shows that the 0 returned is the
    // previous value and not a failure.
    EXPECT_EQ(SetWindowLongA(dialog, DWL_USER, 99), 0);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(GetWindowLongA(dialog, DWL_USER), 99);

    recorder.Clear();
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    // The default dialog processing answers a close with a cancel command and leaves the dialog
    // alive, so whoever handles IDCANCEL has to destroy it.
    EXPECT_TRUE(IsWindow(dialog));
    ASSERT_EQ(recorder.Of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(recorder.Of(WM_COMMAND).front().wParam), IDCANCEL);
    EXPECT_TRUE(DestroyWindow(dialog));
}

}

TEST_F(WindowsTest, MaximisedStateLastsUntilRestoredOrMinimised)
{
    HWND const window = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_FALSE(IsZoomed(window));
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(window));
    ShowWindow(window, SW_SHOW);
    // SW_SHOW on a maximised window shows it as it is and does not bring back the normal size.
    EXPECT_TRUE(IsZoomed(window));
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_FALSE(IsZoomed(window));
    // Maximising straight from the minimised state must end that state as well.
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_FALSE(IsIconic(window));
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_FALSE(IsZoomed(nullptr));
}

TEST_F(WindowsTest, UpdateWindowPaintsAtOnceOnlyAVisibleInvalidWindow)
{
    HWND const window = CreateRecorded(WS_OVERLAPPEDWINDOW);
    recorder.Clear();
    InvalidateRect(window, nullptr, FALSE);
    // A hidden window is not painted, yet the call succeeds; FALSE is the answer to a null window,
    // as the end of the test shows.
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_TRUE(recorder.Of(WM_PAINT).empty()) << "hidden";
    ShowWindow(window, SW_SHOW);
    recorder.Clear();
    EXPECT_TRUE(UpdateWindow(window));
    // The paint is recorded without a pump, so UpdateWindow sends it directly.
    EXPECT_EQ(recorder.Of(WM_PAINT).size(), 1u);
    recorder.Clear();
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_TRUE(recorder.Of(WM_PAINT).empty()) << "validated by the default painting";
    EXPECT_FALSE(UpdateWindow(nullptr));
}

TEST_F(WindowsTest, AFrameChangeFitsTheFrameToNewStylesAndKeepsTheOuterRectangle)
{
    HWND const window = CreateRecorded(WS_POPUP, 10, 20, 300, 200);
    RECT before {};
    GetWindowRect(window, &before);
    // Writing the style does not move the client area by itself: a pop-up has no frame, so the
    // client width is still the full 300.
    SetWindowLongA(window, GWL_STYLE, WS_OVERLAPPEDWINDOW);
    RECT client {};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300) << "the frame waits for SWP_FRAMECHANGED";
    // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE;
    // SWP_FRAMECHANGED makes the layer work out the frame again.
    EXPECT_TRUE(SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE));
    RECT after {};
    GetWindowRect(window, &after);
    EXPECT_TRUE(SameRect(before, after)) << Describe(after);
    GetClientRect(window, &client);
    RECT frame { 0, 0, 0, 0 };
    // Adjusting an empty rectangle gives the frame alone, (-4, -23, 4, 4). It is 8 wide and 27
    // high, which leaves a client area of 292 by 173 inside the unchanged outer rectangle.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(client.right, 300 - (frame.right - frame.left));
    EXPECT_EQ(client.bottom, 200 - (frame.bottom - frame.top));
}

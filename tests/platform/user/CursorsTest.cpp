// Pointers, class pointers, the mouse capture and the display's settings.

#include "WindowRecorder.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::CreateRecorded;
using test::WindowRecorder;

// 32 by 32 planes: 4 bytes a row.
std::vector<BYTE> Plane(BYTE value)
{
    return std::vector<BYTE>(32 * 4, value);
}

// A 1 in the AND plane keeps the screen's pixel and a 0 in the XOR plane does not invert it, so
// this pointer draws nothing.
HCURSOR BlankCursor()
{
    auto const andPlane = Plane(0xFF);
    auto const xorPlane = Plane(0x00);
    return CreateCursor(nullptr, 0, 0, 32, 32, andPlane.data(), xorPlane.data());
}

HCURSOR ArrowCursor()
{
    auto andPlane = Plane(0xFF);
    auto xorPlane = Plane(0x00);
    // 0x7F clears the highest bit of the first byte, which is the top left pixel. With AND 0 and
    // XOR 0 that pixel is black, enough for the pointer to count as visible.
    andPlane[0] = 0x7F;
    return CreateCursor(nullptr, 0, 0, 32, 32, andPlane.data(), xorPlane.data());
}

TEST(CursorsTest, ABlankPointerHidesTheSystemsPointer)
{
    plat::test::Reset();
    HCURSOR const blank = BlankCursor();
    HCURSOR const arrow = ArrowCursor();
    ASSERT_NE(blank, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(plat::test::CursorVisible());
    // SetCursor returns the pointer shown before, so each call also checks the one ahead of it.
    EXPECT_EQ(SetCursor(blank), nullptr);
    EXPECT_FALSE(plat::test::CursorVisible());
    EXPECT_EQ(SetCursor(arrow), blank);
    EXPECT_TRUE(plat::test::CursorVisible());
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_FALSE(plat::test::CursorVisible());
    // The arrow has to be the current pointer again, so that destroying it shows what becomes of a
    // pointer in use.
    SetCursor(arrow);
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_EQ(GetCursor(), nullptr) << "a destroyed pointer is not shown";
    EXPECT_FALSE(DestroyCursor(arrow));
    // Null is also the ordinary answer when no pointer was shown; the last error tells that this
    // call was refused.
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    auto const plane = Plane(0);
    // A width of zero and a missing plane both give no pointer.
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 32, plane.data(), plane.data()), nullptr);
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 32, 32, nullptr, plane.data()), nullptr);

    HICON const icon = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_NE(icon, nullptr);
    // A system icon is shared: loading it again gives the same handle, while an icon number of a
    // module gives another.
    EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), icon);
    EXPECT_NE(LoadIconA(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCEA(128)), icon);
    EXPECT_EQ(LoadIconA(nullptr, nullptr), nullptr);
}

TEST(CursorsTest, TheClassPointerIsShownOverTheClientArea)
{
    WindowRecorder::Current().Start();
    HCURSOR const blank = BlankCursor();
    WNDCLASSEXA description {};
    description.cbSize = sizeof description;
    description.lpfnWndProc = DefWindowProcA;
    description.hCursor = blank;
    description.lpszClassName = "Pointed";
    ASSERT_NE(RegisterClassExA(&description), 0);
    HWND const window = CreateWindowExA(0, "Pointed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The move only takes effect when the messages are pumped; the window is then asked for its
    // pointer and DefWindowProcA sets the one of the class.
    plat::test::MouseMove(window, 10, 10);
    WindowRecorder::Current().Pump();
    EXPECT_EQ(GetCursor(), blank);
    EXPECT_FALSE(plat::test::CursorVisible());
    // Sent directly, the message is answered with TRUE, which says that a pointer has been set.
    EXPECT_EQ(SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);

    // A child's parent decides first: here it answers that it set a pointer itself.
    HWND const parent = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    WindowRecorder::Current().answers[WM_SETCURSOR] = TRUE;
    HWND const child = CreateWindowExA(0, "Pointed", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
    // Starts from no pointer, so the child's blank class pointer would be noticed if it were set
    // in spite of the parent's answer.
    SetCursor(nullptr);
    plat::test::MouseMove(child, 5, 5);
    WindowRecorder::Current().Pump();
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(WindowRecorder::Current().Of(WM_SETCURSOR).size(), 1u);
}

TEST(CursorsTest, TheCaptureChangesInOrder)
{
    auto& recorder = WindowRecorder::Current();
    recorder.Start();
    HWND const first = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND const second = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 300, 200);
    // Drops the messages of creating the windows, so that the checks see only what the capture
    // causes.
    recorder.Clear();
    // Returns pairs of the window that lost the capture and the window that gets it, or null.
    // Reading also empties the recorder, so each check covers only the changes since the one
    // before.
    auto const changes = [&] {
        std::vector<std::pair<HWND, HWND>> seen;
        for (auto const& each : recorder.Of(WM_CAPTURECHANGED))
            seen.emplace_back(each.window, reinterpret_cast<HWND>(each.lParam));
        recorder.Clear();
        return seen;
    };
    using Changes = std::vector<std::pair<HWND, HWND>>;

    EXPECT_EQ(SetCapture(first), nullptr);
    EXPECT_TRUE(plat::test::MouseCaptured());
    EXPECT_EQ(changes(), Changes {});
    EXPECT_EQ(SetCapture(second), first);
    EXPECT_EQ(changes(), (Changes { { first, second } }));
    EXPECT_EQ(GetCapture(), second);

    // The pointer's messages go to the capture, in its client units.
    plat::test::MouseMove(first, 10, 20);
    recorder.Pump();
    auto const moves = recorder.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, second);
    // The windows stand at x 0 and 400, so client x 10 of the first is 10 - 400 = -390 in the
    // second. LOWORD is unsigned, and without the cast to SHORT it would read as 65146.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(moves[0].lParam)), 10 - 400);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(moves[0].lParam)), 20);
    recorder.Clear();

    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(changes(), (Changes { { second, nullptr } }));
    EXPECT_FALSE(plat::test::MouseCaptured());
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing when nothing is captured still succeeds and sends no message.
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(changes(), Changes {});

    // Lost with the focus.
    SetCapture(first);
    plat::test::Focus(first, false);
    recorder.Pump();
    EXPECT_EQ(changes(), (Changes { { first, nullptr } }));
    EXPECT_FALSE(plat::test::MouseCaptured());

    // A window that goes gives its capture back before its WM_DESTROY.
    SetCapture(second);
    recorder.Clear();
    DestroyWindow(second);
    auto const messages = recorder.Messages();
    auto const changed = std::find(messages.begin(), messages.end(), WM_CAPTURECHANGED);
    // The message must have been found before its position is compared with that of WM_DESTROY.
    ASSERT_NE(changed, messages.end());
    EXPECT_LT(changed - messages.begin(), std::find(messages.begin(), messages.end(), WM_DESTROY) - messages.begin());
    EXPECT_EQ(GetCapture(), nullptr);
    // A handle that belongs to no window does not get the capture.
    EXPECT_EQ(SetCapture(reinterpret_cast<HWND>(0x999990)), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(DisplaySettingsTest, TheCurrentModeWithItsStoredBits)
{
    plat::test::Reset("[display]\ndesktop = 800x600x32\nrefresh = 75\n");
    struct Row {
        int depth;
        DWORD bits;
    };
    // Depth 0 means that no change is simulated, so the 32 bits set for the desktop are read. That
    // row has to come first, since a simulated depth would replace them. Depth 15 is reported as
    // 16, the bits a pixel takes in storage.
    for (Row const row : { Row { 0, 32 }, Row { 16, 16 }, Row { 15, 16 }, Row { 24, 24 }, Row { 32, 32 } }) {
        SCOPED_TRACE(row.depth);
        if (row.depth != 0)
            plat::test::SimulateDisplayChange(row.depth);
        DEVMODEA mode {};
        mode.dmSize = sizeof mode;
        ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
        EXPECT_EQ(mode.dmBitsPerPel, row.bits);
        EXPECT_EQ(mode.dmPelsWidth, 800u);
        EXPECT_EQ(mode.dmPelsHeight, 600u);
        EXPECT_EQ(mode.dmDisplayFrequency, 75u);
        EXPECT_EQ(mode.dmSize, sizeof mode);
        EXPECT_EQ(mode.dmFields & (DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT), DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT);
    }
    DEVMODEA mode {};
    mode.dmSize = sizeof mode;
    // Only the current mode of the default display is answered: the mode with index 0, a second
    // display and a structure whose size is too small are all refused.
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, &mode));
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    mode.dmSize = 10;
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
}

}

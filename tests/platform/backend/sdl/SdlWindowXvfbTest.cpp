// Runs under Xvfb: a real native window opens, the window system's close request
// reaches the window procedure as it would on Windows, and the window goes.

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

std::vector<UINT> s_received;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND || message == WM_CLOSE || message == WM_DESTROY)
        s_received.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches messages until the condition holds; false after five seconds.
bool PumpUntil(std::function<bool()> const& condition)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        MSG message {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

TEST(SdlWindowXvfbTest, RealWindowOpensReceivesACloseRequestAndIsDestroyed)
{
    plat::test::Reset("[display]\nbackend = sdl\n");
    ASSERT_EQ(plat::test::BackendName(), "sdl");

    WNDCLASSEXA description {};
    description.cbSize = sizeof description;
    description.lpfnWndProc = Procedure;
    description.lpszClassName = "Xvfb Test";
    ASSERT_NE(RegisterClassExA(&description), 0);
    HWND const window = CreateWindowExA(0, "Xvfb Test", "Vorlund under Xvfb", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 40,
        646, 505, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    auto const native = static_cast<::Window>(plat::test::NativeWindowId(window));
    ASSERT_NE(native, 0u) << "no native window";

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreErrors);
    auto const mapped = [&] {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(display, native, &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.width == 640 && attributes.height == 480;
    };
    EXPECT_TRUE(PumpUntil(mapped)) << "the native window is not shown with the client size";

    // What a window manager sends when the user closes a window.
    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = native;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, native, False, NoEventMask, &close);
    XFlush(display);

    EXPECT_TRUE(PumpUntil([&] { return IsWindow(window) == FALSE; })) << "the close request did not destroy the window";
    EXPECT_EQ(s_received, (std::vector<UINT> { WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY }));
    XSync(display, False);
    XWindowAttributes attributes {};
    EXPECT_EQ(XGetWindowAttributes(display, native, &attributes), 0) << "the native window is still there";
    XCloseDisplay(display);
    plat::test::Reset();
}

}

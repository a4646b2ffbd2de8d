// Runs under Xvfb: a real native window opens, the window system's close request
// reaches the window procedure as it would on Windows, and the window goes; a presented
// image reaches the native window; the audio sink pulls sound from its device.

#include "backend/Backend.h"
#include "tests/support/WindowMessages.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Ravo::Omk::PumpUntil;

// Filled by Procedure in order of arrival and compared as a whole, so a missing, doubled or
// misplaced message fails the test.
std::vector<UINT> s_received;

// Records a message before handling it, then passes it on. The default procedure turns the system
// command into WM_CLOSE and answers that by destroying the window, so swallowing either would
// leave the window open.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND || message == WM_CLOSE || message == WM_DESTROY)
        s_received.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Xlib's default error handler ends the process. The tests ask about windows that may be gone or
// not yet readable, and with this handler such a call simply reports failure.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

TEST(SdlWindowXvfbTest, RealWindowOpensReceivesACloseRequestAndIsDestroyed)
{
    // The reset chooses the backend. The check after it ends the test early if another one is in
    // use, as the native window and X calls would make no sense there.
    plat::test::Reset("[display]\nbackend = sdl\n");
    ASSERT_EQ(plat::test::BackendName(), "sdl");

    WNDCLASSEXA description {};
    description.cbSize = sizeof description;
    description.lpfnWndProc = Procedure;
    description.lpszClassName = "Xvfb Test";
    ASSERT_NE(RegisterClassExA(&description), 0);
    // The size given is that of the whole window; caption and borders take 6 by 25, which leaves
    // the 640 by 480 client area checked below.
    HWND const window = CreateWindowExA(0, "Xvfb Test", "Vorlund under Xvfb", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 40,
        646, 505, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    auto const native = static_cast<::Window>(plat::test::NativeWindowId(window));
    ASSERT_NE(native, 0u) << "no native window";

    // A connection of the test's own, so that it sees what the X server holds and not what the
    // backend believes.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreErrors);
    // Mapping and sizing happen asynchronously in the server, so this is asked again and again
    // while messages are pumped.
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
    // Format 32 means the values are passed in data.l, whose elements are longs even where a long
    // has 64 bits.
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the backend's connection.
    XSendEvent(display, native, False, NoEventMask, &close);
    // Xlib buffers requests. Without the flush the event could stay on this side while the pump
    // below waits for its effect.
    XFlush(display);

    EXPECT_TRUE(PumpUntil([&] { return IsWindow(window) == FALSE; })) << "the close request did not destroy the window";
    EXPECT_EQ(s_received, (std::vector<UINT> { WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY }));
    XSync(display, False);
    XWindowAttributes attributes {};
    // Zero means the query failed, which is the wanted result: the native window went along with
    // the Win32 one.
    EXPECT_EQ(XGetWindowAttributes(display, native, &attributes), 0) << "the native window is still there";
    XCloseDisplay(display);
    plat::test::Reset();
}

TEST(SdlWindowXvfbTest, APresentedImageReachesTheNativeWindow)
{
    plat::test::Reset("[display]\nbackend = sdl\n");
    ASSERT_EQ(plat::test::BackendName(), "sdl");
    WNDCLASSEXA description {};
    description.cbSize = sizeof description;
    description.lpfnWndProc = DefWindowProcA;
    description.lpszClassName = "Xvfb Present";
    ASSERT_NE(RegisterClassExA(&description), 0);
    int const width = 64;
    int const height = 48;
    // A popup has neither caption nor border, so the client area has the full 64 by 48 pixels of
    // the image.
    HWND const window = CreateWindowExA(0, "Xvfb Present", "Present", WS_POPUP | WS_VISIBLE, 30, 30, width, height, nullptr,
        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    // The left half red, the right half blue.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    plat::backend::ClientImage const image { plat::backend::PixelLayout::Argb8888, width, height,
        static_cast<std::size_t>(width) * 4, pixels.data() };
    // The first present makes the window's renderer, which may give it a new native window.
    plat::backend::Current().Present(window, image, {});
    auto const native = static_cast<::Window>(plat::test::NativeWindowId(window));
    ASSERT_NE(native, 0u);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreErrors);
    // The pixel of the native window as 0xRRGGBB, or none while it cannot be read.
    auto const pixelAt = [&](int x, int y) -> long {
        // Yields null when the server reports an error, for instance while the window is not
        // viewable. That becomes -1, which no masked colour can equal.
        XImage* read = XGetImage(display, native, x, y, 1, 1, AllPlanes, ZPixmap);
        if (read == nullptr)
            return -1;
        // Drops the bits above the 24 of colour, which may hold anything in a 32-bit pixel.
        long const value = static_cast<long>(XGetPixel(read, 0, 0) & 0xFFFFFF);
        XDestroyImage(read);
        return value;
    };
    bool const shown = PumpUntil([&] {
        // Presents anew on each try, since an image sent before the window is on the screen may be
        // lost.
        plat::backend::Current().Present(window, image, {});
        XSync(display, False);
        // The points (5, 5) and (59, 43) lie well inside the red and the blue half, so both
        // colours and their sides are checked.
        return pixelAt(5, 5) == 0xFF0000 && pixelAt(width - 5, height - 5) == 0x0000FF;
    });
    EXPECT_TRUE(shown) << "read back " << std::hex << pixelAt(5, 5) << " and " << pixelAt(width - 5, height - 5);
    XCloseDisplay(display);
    DestroyWindow(window);
    plat::test::Reset();
}

TEST(SdlWindowXvfbTest, TheAudioSinkPullsFromItsDevice)
{
    plat::test::Reset("[display]\nbackend = sdl\n");
    ASSERT_EQ(plat::test::BackendName(), "sdl");
    auto& backend = plat::backend::Current();
    // Atomic, because the device may call the producer from a thread of its own while the test
    // reads the count.
    std::atomic<std::size_t> pulled { 0 };
    ASSERT_TRUE(backend.OpenAudio({ 22050, plat::backend::SampleFormat::S16, 2 },
        [&pulled](std::uint8_t*, std::size_t bytes) { pulled += bytes; }));
    EXPECT_FALSE(backend.OpenAudio({ 22050, plat::backend::SampleFormat::S16, 2 }, [](std::uint8_t*, std::size_t) { }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pulled.load(), 0u) << "pulled while paused";
    backend.PauseAudio(false);
    EXPECT_TRUE(PumpUntil([&] { return pulled.load() > 0; })) << "no pull from the device";
    backend.CloseAudio();
    // Taken once CloseAudio has returned. From then on the callback must not run again, as it
    // refers to a local variable of this test.
    std::size_t const afterClose = pulled.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pulled.load(), afterClose) << "pulled after close";
    plat::test::Reset();
}

}

// The display object and surfaces in the order the graphic engine uses them: modes,
// levels, the primary and its clipper, losses and restores, flip chains, locks, caller
// memory, the vertical blank, the call log and the presented frames.

#include "tests/support/DirectDrawFixture.h"

#include <win32/gdi.h>
#include <win32/mmsystem.h>
#include <win32/user.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using namespace test;

// One message as the window procedure received it, kept so that a test can look at its parameters
// after the call that caused it has returned.
struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by the whole file because a window procedure is a plain function and cannot reach the
// fixture. SetUp empties it, so the counts a test checks are its own.
std::vector<Recorded> s_messages;

LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Other messages, such as those from creating a window, are left out so that the size of the
    // list counts mode changes. All windows made by the fixture share this procedure, so a change
    // sent to two of them would add two entries; the tests that count make one window.
    if (message == WM_DISPLAYCHANGE)
        s_messages.push_back({ message, wParam, lParam });
    return DefWindowProcA(window, message, wParam, lParam);
}

class DirectDrawTest : public DirectDrawFixture {
protected:
    void SetUp() override
    {
        // The base class starts the display first and the list is emptied after it, so a message
        // sent while starting up does not count towards the test.
        DirectDrawFixture::SetUp();
        s_messages.clear();
    }

    // Makes a window whose messages go to Recording. A class name can be registered once, so the
    // counter gives each window its own class and a test may ask for several windows with
    // different backgrounds. The window comes back unchecked: a test that depends on it has to
    // compare it with null.
    HWND Window(DWORD style, int x, int y, int width, int height, HBRUSH background = nullptr)
    {
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Recording;
        windowClass.hbrBackground = background;
        std::string const name = "Surface test " + std::to_string(++m_classes);
        windowClass.lpszClassName = name.c_str();
        EXPECT_NE(RegisterClassExA(&windowClass), 0);
        return CreateWindowExA(0, name.c_str(), "", style, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
    }

    // Fills by a colour blit. The value is a raw pixel in the surface's own format and is not
    // converted, so red is 0xF800 on a 565 surface and 0xFF0000 on a 32-bit one. A null rectangle
    // means the whole surface. The result is returned and not checked, because some tests expect
    // the fill to fail.
    static HRESULT Fill(IDirectDrawSurface4* surface, RECT* rect, DWORD value)
    {
        DDBLTFX effects {};
        effects.dwSize = sizeof effects;
        effects.dwFillColor = value;
        return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
    }

    // Reads the pixel at 0, 0 through a lock of the whole surface. The surface must not be lost,
    // because the pointer that Lock fills in is read straight after.
    static std::uint32_t FirstPixel(IDirectDrawSurface4* surface)
    {
        DDSURFACEDESC2 description = Description();
        EXPECT_EQ(surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
        // Starting from zero matters for 16-bit surfaces: 16 / 8 = 2 bytes are copied and the
        // upper half of the result stays 0, so a test can compare with 0xF800 directly.
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, description.lpSurface, description.ddpfPixelFormat.dwRGBBitCount / 8);
        EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
        return pixel;
    }

private:
    // Starts at 0 for each test, since GoogleTest builds a new fixture object every time; the
    // names are distinct within one test.
    int m_classes = 0;
};

// Passed through EnumDisplayModes as its untyped context, and filled by ListMode in the order the
// modes are reported.
struct Listed {
    std::vector<std::string> modes;
};

// Turns a mode into one line of text, so that a whole list can be compared at once and a mismatch
// is readable. A 640 by 480 mode of 16 bits at 75 Hz with 565 masks gives "640x480x16@75
// F800/7E0/1F", the masks being red, green and blue in hexadecimal.
HRESULT WINAPI ListMode(LPDDSURFACEDESC2 mode, LPVOID context)
{
    char text[96];
    std::snprintf(text, sizeof text, "%lux%lux%lu@%lu %lX/%lX/%lX", static_cast<unsigned long>(mode->dwWidth),
        static_cast<unsigned long>(mode->dwHeight), static_cast<unsigned long>(mode->ddpfPixelFormat.dwRGBBitCount),
        static_cast<unsigned long>(mode->dwRefreshRate), static_cast<unsigned long>(mode->ddpfPixelFormat.dwRBitMask),
        static_cast<unsigned long>(mode->ddpfPixelFormat.dwGBitMask), static_cast<unsigned long>(mode->ddpfPixelFormat.dwBBitMask));
    static_cast<Listed*>(context)->modes.push_back(text);
    // Any other answer than this one would end the enumeration early and leave the list short.
    return DDENUMRET_OK;
}

TEST_F(DirectDrawTest, ListsTheConfiguredModesAndTheDesktopWithTheirMasks)
{
    // SetUp has already started a display with the default settings, so it is taken down before
    // one with its own settings is started.
    TearDown();
    // The modes may be separated by commas or blanks. Of the four written here the 8-bit one is
    // not offered, and the 15-bit one is reported as 16 bits with the 555 masks 7C00/3E0/1F. The
    // 320x240x32 desktop is not in the text but closes the list, at the configured refresh rate.
    Start("modes = 640x480x16, 800x600x32 640x480x8 1024x768x15\nrefresh = 75\n");
    Listed listed;
    ASSERT_EQ(directDraw->EnumDisplayModes(0, nullptr, &listed, ListMode), DD_OK);
    EXPECT_EQ(listed.modes, (std::vector<std::string> { "640x480x16@75 F800/7E0/1F", "800x600x32@75 FF0000/FF00/FF",
                                "1024x768x16@75 7C00/3E0/1F", "320x240x32@75 FF0000/FF00/FF" }));

    DDSURFACEDESC2 mode = Description();
    // No mode has been set yet, so the current one is the desktop and not the first mode of the
    // list.
    ASSERT_EQ(directDraw->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.dwWidth, 320u);
    EXPECT_EQ(mode.dwHeight, 240u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwSize, 32u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwFlags & DDPF_RGB, DDPF_RGB);
}

TEST_F(DirectDrawTest, OffersTheUsualModesAtSixteenAndThirtyTwoBitsByDefault)
{
    Listed listed;
    ASSERT_EQ(directDraw->EnumDisplayModes(0, nullptr, &listed, ListMode), DD_OK);
    // Three sizes, each at 16 and then 32 bits, followed by the desktop, make seven entries. The
    // comparison fixes their order too.
    EXPECT_EQ(listed.modes, (std::vector<std::string> { "640x480x16@60 F800/7E0/1F", "640x480x32@60 FF0000/FF00/FF",
                                "800x600x16@60 F800/7E0/1F", "800x600x32@60 FF0000/FF00/FF", "1024x768x16@60 F800/7E0/1F",
                                "1024x768x32@60 FF0000/FF00/FF", "320x240x32@60 FF0000/FF00/FF" }));
}

TEST_F(DirectDrawTest, ChangesOnlyTheEmulatedModeAndTellsTheWindows)
{
    // The window is never shown, yet it has to receive the display change: the message does not
    // depend on visibility.
    HWND const hidden = Window(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(hidden, nullptr);
    // At this point no exclusive level is held, so even a listed mode is refused.
    EXPECT_EQ(directDraw->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(directDraw->SetCooperativeLevel(hidden, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE), DD_OK);
    // Size and depth must both match a listed mode: 640x400 fails on its height and 640x480x8 on
    // its depth. Neither attempt may send a message, which the count of one after the good call
    // confirms.
    EXPECT_EQ(directDraw->SetDisplayMode(640, 400, 16, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(directDraw->SetDisplayMode(640, 480, 8, 0, 0), DDERR_INVALIDMODE);
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(s_messages.size(), 1u);
    // WM_DISPLAYCHANGE carries the bit depth in wParam and packs the size into lParam, width in
    // the low word and height in the high word.
    EXPECT_EQ(s_messages[0].wParam, 16u);
    EXPECT_EQ(LOWORD(s_messages[0].lParam), 640);
    EXPECT_EQ(HIWORD(s_messages[0].lParam), 480);
    DDSURFACEDESC2 mode = Description();
    ASSERT_EQ(directDraw->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.dwWidth, 640u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRBitMask, 0xF800u);
    // The window system's own desktop does not move.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);

    // Going back to the desktop counts as a change as well, so a second message arrives, this time
    // with the desktop's depth of 32.
    ASSERT_EQ(directDraw->RestoreDisplayMode(), DD_OK);
    ASSERT_EQ(s_messages.size(), 2u);
    EXPECT_EQ(s_messages[1].wParam, 32u);
    ASSERT_EQ(directDraw->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.dwWidth, 320u);
}

TEST_F(DirectDrawTest, GivesTheExclusiveLevelToOneObjectAtATime)
{
    HWND const window = Window(WS_POPUP, 0, 0, 10, 10);
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, 0x13), DD_OK);
    IDirectDraw* other = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);
    IDirectDraw4* second = nullptr;
    // The query adds a reference of its own, so the object lives on when the older interface is
    // released on the next line.
    ASSERT_EQ(other->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&second)), S_OK);
    other->Release();
    EXPECT_EQ(second->SetCooperativeLevel(window, 0x13), DDERR_EXCLUSIVEMODEALREADYSET);
    // The normal level needs no window and can be taken while another object holds the exclusive
    // one.
    EXPECT_EQ(second->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    // The first object still holds the level here, but the answer concerns the missing window: the
    // parameters are judged before the question of who holds the level.
    EXPECT_EQ(second->SetCooperativeLevel(nullptr, 0x13), DDERR_INVALIDPARAMS);
    // Releasing the holder gives the level and the desktop mode back.
    ASSERT_EQ(directDraw->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
    directDraw->Release();
    // The fixture's pointer moves to the surviving object, so that later uses of it do not reach
    // the one just released.
    directDraw = second;
    DDSURFACEDESC2 mode = Description();
    ASSERT_EQ(directDraw->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.dwWidth, 320u);
    EXPECT_EQ(directDraw->SetCooperativeLevel(window, 0x13), DD_OK);
}

TEST_F(DirectDrawTest, PrimaryIsTheScreenAndItsClipperShowsTheWindowsPart)
{
    HWND const window = Window(WS_POPUP | WS_VISIBLE, 40, 30, 64, 48);
    IDirectDrawSurface4* primary = Primary();
    DDSURFACEDESC2 description = Description();
    ASSERT_EQ(primary->GetSurfaceDesc(&description), DD_OK);
    EXPECT_EQ(description.dwWidth, 320u);
    EXPECT_EQ(description.dwHeight, 240u);
    EXPECT_EQ(description.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE, DDSCAPS_PRIMARYSURFACE);
    IDirectDrawSurface* old = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&old)), S_OK);
    // Both interface versions are served by the same address, so a caller may compare the pointers
    // to tell whether two surfaces are one.
    EXPECT_EQ(static_cast<void*>(old), static_cast<void*>(primary));
    old->Release();

    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(directDraw->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    // The surface keeps its own reference to the clipper, so the test can give up its own at once.
    clipper->Release();
    // The rectangle is null and would cover the whole 320x240 screen; the clipper is what confines
    // the fill to the window.
    ASSERT_EQ(Fill(primary, nullptr, 0x00FF8000), DD_OK);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);

    plat::test::PresentedFrame const frame = Presented(window);
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 48);
    // The fill value has 0 in its top byte, while the presented frame reports opaque pixels, hence
    // FF in front of FF8000.
    EXPECT_EQ(frame.At(0, 0), 0xFFFF8000u);
    EXPECT_EQ(frame.At(63, 47), 0xFFFF8000u);
    plat::test::PresentedFrame const screen = plat::test::PrimaryPixels();
    // The window covers x from 40 to 103 and y from 30 to 77. The points 39, 29 and 104, 78 lie
    // one pixel outside opposite corners and must stay black, which catches a clip that is one
    // pixel too large.
    EXPECT_EQ(screen.At(39, 29), 0xFF000000u);
    EXPECT_EQ(screen.At(40, 30), 0xFFFF8000u);
    EXPECT_EQ(screen.At(104, 78), 0xFF000000u);

    std::string const path = "primary-window.png";
    ASSERT_TRUE(plat::test::CaptureWindow(window, path));
    std::ifstream png(path, std::ios::binary);
    char signature[8] {};
    png.read(signature, 8);
    // A PNG file starts with an eight-byte signature in which the letters follow one leading byte,
    // so the comparison starts at index 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(DirectDrawTest, ASixteenBitDesktopGivesA565PrimaryAndFrames)
{
    TearDown();
    // The second argument sets the depth of the desktop, and the primary takes its format from
    // that.
    Start("", 16);
    HWND const window = Window(WS_POPUP | WS_VISIBLE, 8, 8, 16, 16);
    IDirectDrawSurface4* primary = Primary();
    DDSURFACEDESC2 description = Description();
    ASSERT_EQ(primary->GetSurfaceDesc(&description), DD_OK);
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(description.ddpfPixelFormat.dwGBitMask, 0x7E0u);
    EXPECT_EQ(description.lPitch % 16, 0);
    ASSERT_EQ(Fill(primary, nullptr, 0xF81F), DD_OK);
    // 0xF81F has all five red bits and all five blue bits set and no green. Full five-bit channels
    // widen to FF, not F8, which gives FFFF00FF.
    EXPECT_EQ(Presented(window).At(5, 5), 0xFFFF00FFu);
    HDC const screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    ReleaseDC(nullptr, screen);
}

TEST_F(DirectDrawTest, AFrameCopiedToThePrimaryReachesTheWindowInTheSamePass)
{
    HWND const window = Window(WS_POPUP | WS_VISIBLE, 20, 10, 32, 24);
    IDirectDrawSurface4* primary = Primary();
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(directDraw->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    clipper->Release();
    IDirectDrawSurface4* back = Offscreen(32, 24, kXrgb8888);
    // The count is taken before the drawing, so that the checks below measure what this test's
    // copy adds, whatever showing the window has presented already.
    std::size_t const before = plat::test::Frame(window).presents;

    // The copy of the back picture, as a viewport presents by copy: no pump in between.
    ASSERT_EQ(Fill(back, nullptr, 0x00336699), DD_OK);
    // Blits to the primary use screen coordinates: the window's corner at 20, 10 plus its size of
    // 32 by 24 gives 52, 34.
    RECT client { 20, 10, 52, 34 };
    ASSERT_EQ(primary->Blt(&client, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    plat::test::PresentedFrame const frame = plat::test::Frame(window);
    ASSERT_EQ(frame.width, 32);
    EXPECT_EQ(frame.At(0, 0), 0xFF336699u);
    EXPECT_EQ(frame.At(31, 23), 0xFF336699u);
    // Filling the back surface presents nothing and the copy to the primary presents once, so the
    // count rises by exactly one.
    EXPECT_EQ(frame.presents, before + 1);
    // The pump that follows has nothing more to show.
    EXPECT_EQ(Presented(window).presents, before + 1);
}

// A picture to look at: a 565 gradient stretched onto the screen, and a keyed ring
// stretched over it, both clipped to the window; written beside the test.
TEST_F(DirectDrawTest, DrawsAKeyedSpriteOverAStretchedGradient)
{
    HWND const window = Window(WS_POPUP | WS_VISIBLE, 10, 10, 200, 150);
    IDirectDrawSurface4* primary = Primary();
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(directDraw->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    clipper->Release();

    IDirectDrawSurface4* gradient = Offscreen(32, 32, kRgb565);
    ModelPicture picture = Read(gradient, kRgb565.layout);
    // Red rises with x from 0 to 31 and blue falls from 31 to 0. Green has six bits in 565, so y
    // is doubled to span 0 to 62.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            picture.At(x, y) = static_cast<std::uint32_t>(x << 11 | (y * 2) << 5 | (31 - x));
    }
    Write(gradient, picture);
    IDirectDrawSurface4* sprite = Offscreen(16, 16, kXrgb8888);
    ModelPicture ring = Read(sprite, kXrgb8888.layout);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The centre of a 16 pixel square lies between pixels, at 7.5. Doubling the
            // coordinates keeps the arithmetic in whole numbers: the limits 100 and 220 stand for
            // radii of 5 and about 7.4 pixels.
            int const distance = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
            ring.At(x, y) = distance > 100 && distance < 220 ? 0xFFFF40 : 0xFF00FF;
        }
    }
    Write(sprite, ring);
    // A colour key is a range with a low and a high end; equal ends make a single colour
    // transparent.
    DDCOLORKEY key { 0xFF00FF, 0xFF00FF };
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

    RECT client { 10, 10, 210, 160 };
    ASSERT_EQ(primary->Blt(&client, gradient, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The 16 pixel sprite is stretched to 160, ten screen pixels for each of its own. The
    // rectangle reaches 220, 195 and so passes the window's right edge at 210 and its bottom at
    // 160, leaving the clipper to cut it.
    RECT over { 60, 35, 220, 195 };
    ASSERT_EQ(primary->Blt(&over, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    plat::test::PresentedFrame const frame = Presented(window);
    ASSERT_TRUE(plat::test::CaptureWindow(window, "ddraw-keyed-sprite.png"));
    // The ring's centre keeps the gradient; its band is yellow; right of the window nothing.
    EXPECT_EQ(frame.At(130, 105), 0xFF000000u | ModelToArgb(kRgb565.layout, picture.At(20, 22)));
    // Frame points count from the window's corner, so 65, 100 is 75, 110 on the screen and sprite
    // pixel 1, 7, with a distance of 169 + 1 = 170, inside the band. The point 130, 105 checked
    // before it falls on sprite pixel 8, 8, whose distance is 2, so the key lets the gradient
    // through there.
    EXPECT_EQ(frame.At(65, 100), 0xFFFFFF40u);
    EXPECT_EQ(plat::test::PrimaryPixels().At(215, 100), 0xFF000000u);
}

TEST_F(DirectDrawTest, LosesVideoSurfacesAndRestoresThemZeroed)
{
    IDirectDrawSurface4* primary = Primary();
    IDirectDrawSurface4* video = Offscreen(8, 8, kXrgb8888);
    // The counterpart to the video surface: the same size and format, but in system memory, which
    // a loss does not touch.
    IDirectDrawSurface4* system = Offscreen(8, 8, kXrgb8888, DDSCAPS_SYSTEMMEMORY);
    ASSERT_EQ(Fill(video, nullptr, 0x123456), DD_OK);
    ASSERT_EQ(Fill(system, nullptr, 0x654321), DD_OK);

    plat::test::SimulateSurfaceLoss();
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->IsLost(), DD_OK);
    DDSURFACEDESC2 description = Description();
    EXPECT_EQ(video->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(Fill(video, nullptr, 1), DDERR_SURFACELOST);
    // The source is intact here; a lost destination is enough to make the copy fail.
    EXPECT_EQ(video->Blt(nullptr, system, nullptr, 0, nullptr), DDERR_SURFACELOST);

    EXPECT_EQ(video->Restore(), DD_OK);
    EXPECT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(video->IsLost(), DD_OK);
    // Restore gives the memory back but not the picture: 0x123456 is gone and the pixel reads 0.
    // Whoever restores a video surface has to draw it again.
    EXPECT_EQ(FirstPixel(video), 0u);
    EXPECT_EQ(FirstPixel(system), 0x654321u);
}

TEST_F(DirectDrawTest, AFormatChangeMakesRestoreAnswerWrongMode)
{
    // There only to receive the display change message; nothing is drawn in it.
    HWND const window = Window(WS_POPUP, 0, 0, 10, 10);
    IDirectDrawSurface4* primary = Primary();
    IDirectDrawSurface4* video = Offscreen(8, 8, kXrgb8888);
    plat::test::SimulateDisplayChange(16);
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0].wParam, 16u);
    (void)window;
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Restore(), DDERR_WRONGMODE);
    // This surface was created with a format of its own, yet it cannot be restored either. After a
    // change of format the surfaces have to be created anew.
    EXPECT_EQ(video->Restore(), DDERR_WRONGMODE);
    // Made again, the primary has the new format.
    IDirectDrawSurface4* again = Primary();
    DDSURFACEDESC2 description = Description();
    ASSERT_EQ(again->GetSurfaceDesc(&description), DD_OK);
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(description.ddpfPixelFormat.dwRBitMask, 0xF800u);
}

TEST_F(DirectDrawTest, FlipChainRotatesMemoryAmongTheSameSurfaces)
{
    HWND const window = Window(WS_POPUP | WS_VISIBLE, 0, 0, 32, 32);
    DDSURFACEDESC2 description = Description();
    // The flags say which fields of the description count; without DDSD_BACKBUFFERCOUNT the number
    // of back buffers set below would not be read.
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    IDirectDrawSurface4* front = nullptr;
    // A flipping primary needs the exclusive level. The same description is used again below and
    // succeeds once the level is held.
    EXPECT_EQ(directDraw->CreateSurface(&description, &front, nullptr), DDERR_NOEXCLUSIVEMODE);

    ASSERT_EQ(directDraw->SetCooperativeLevel(window, 0x13), DD_OK);
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(directDraw->CreateSurface(&description, &front, nullptr), DD_OK);
    surfaces.push_back(front);
    DDSCAPS2 caps { DDSCAPS_FLIP, 0, 0, 0 };
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    surfaces.push_back(back);
    IDirectDrawSurface4* wrapped = nullptr;
    // With one back buffer the chain is a ring of two, so asking the back surface for its
    // neighbour leads to the front again. The query adds a reference, which is why wrapped is
    // released although it is the same object.
    ASSERT_EQ(back->GetAttachedSurface(&caps, &wrapped), DD_OK);
    EXPECT_EQ(wrapped, front);
    wrapped->Release();

    ASSERT_EQ(Fill(back, nullptr, 0xF800), DD_OK);
    // The interface pointers keep their roles and the memory behind them changes places. The front
    // now reads the 0xF800 drawn into the back, and the back reads the zeros that were in front.
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_NOVSYNC), DD_OK);
    EXPECT_EQ(FirstPixel(front), 0xF800u);
    EXPECT_EQ(FirstPixel(back), 0u);
    // The exclusive window shows the whole front, full screen at the mode's size.
    plat::test::PresentedFrame const frame = Presented(window);
    // The window was created 32 pixels square, but the frame has the size of the display mode.
    ASSERT_EQ(frame.width, 640);
    EXPECT_EQ(frame.At(639, 479), 0xFFFF0000u);
    EXPECT_TRUE(frame.fullScreen);
    EXPECT_EQ(frame.logicalWidth, 640);
    EXPECT_EQ(frame.logicalHeight, 480);

    // Leaving the level loses the chain, and only the level brings it back.
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
    // Restore names the missing level as the reason, while Flip below reports the loss itself.
    EXPECT_EQ(front->Restore(), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_FALSE(plat::test::Frame(window).fullScreen);
}

// The graphic engine's road: a windowed viewport, then full screen with a flip chain on
// the hidden main window, a loss while full screen, and back to the window.
TEST_F(DirectDrawTest, CarriesTheViewportThroughFullScreenAndBack)
{
    HWND const main = Window(WS_POPUP, 0, 0, 10, 10);
    HWND const viewport = Window(WS_POPUP | WS_VISIBLE, 20, 10, 64, 48);
    // Creates a primary with a clipper for the given window, and returns it with one reference
    // that the caller has to release. A count of 0 back buffers gives the windowed primary; any
    // other count also sets the flag that makes the field valid.
    auto const makeFront = [&](DWORD caps, DWORD backBuffers, HWND clipTo) {
        DDSURFACEDESC2 description = Description();
        description.dwFlags = DDSD_CAPS | (backBuffers != 0 ? DDSD_BACKBUFFERCOUNT : 0);
        description.ddsCaps.dwCaps = caps;
        description.dwBackBufferCount = backBuffers;
        IDirectDrawSurface4* front = nullptr;
        EXPECT_EQ(directDraw->CreateSurface(&description, &front, nullptr), DD_OK);
        IDirectDrawSurface* old = nullptr;
        EXPECT_EQ(front->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&old)), S_OK);
        old->Release();
        IDirectDrawClipper* clipper = nullptr;
        EXPECT_EQ(directDraw->CreateClipper(0, &clipper, nullptr), DD_OK);
        EXPECT_EQ(clipper->SetHWnd(0, clipTo), DD_OK);
        EXPECT_EQ(front->SetClipper(clipper), DD_OK);
        clipper->Release();
        return front;
    };
    ASSERT_EQ(directDraw->SetCooperativeLevel(main, DDSCL_NORMAL), DD_OK);
    IDirectDrawSurface4* front = makeFront(DDSCAPS_PRIMARYSURFACE, 0, viewport);
    IDirectDrawSurface4* back = Offscreen(64, 48, kXrgb8888);
    // Screen coordinates of the viewport: 20 + 64 = 84 and 10 + 48 = 58.
    RECT client { 20, 10, 84, 58 };
    ASSERT_EQ(Fill(back, nullptr, 0x00336699), DD_OK);
    ASSERT_EQ(front->Blt(&client, back, nullptr, DDBLT_WAIT | DDBLT_ASYNC, nullptr), DD_OK);
    EXPECT_EQ(Presented(viewport).At(63, 47), 0xFF336699u);

    // Full screen: the surfaces go before the mode changes.
    ASSERT_EQ(front->SetClipper(nullptr), DD_OK);
    // The front is released before the level and mode change, while the off-screen back surface is
    // kept on purpose: its state is checked after the return to the window.
    front->Release();
    ASSERT_EQ(directDraw->SetCooperativeLevel(main, 0x13), DD_OK);
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    front = makeFront(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1, main);
    DDSCAPS2 caps { DDSCAPS_FLIP, 0, 0, 0 };
    IDirectDrawSurface4* chained = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &chained), DD_OK);
    RECT whole { 0, 0, 640, 480 };
    ASSERT_EQ(Fill(chained, &whole, 0x001F), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);

    plat::test::SimulateSurfaceLoss();
    EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(chained->IsLost(), DDERR_SURFACELOST);
    // Restoring the front restores the whole chain, so the attached surface is usable again
    // without a call of its own.
    ASSERT_EQ(front->Restore(), DD_OK);
    EXPECT_EQ(chained->IsLost(), DD_OK);
    // The blue that was flipped to the front does not survive the loss.
    EXPECT_EQ(FirstPixel(front), 0u);

    // Back to the window: mode, level, then a windowed front again.
    chained->Release();
    front->Release();
    // The mode goes back while the exclusive level is still held, and the level is given up after
    // it.
    ASSERT_EQ(directDraw->RestoreDisplayMode(), DD_OK);
    ASSERT_EQ(directDraw->SetCooperativeLevel(main, DDSCL_NORMAL), DD_OK);
    front = makeFront(DDSCAPS_PRIMARYSURFACE, 0, viewport);
    surfaces.push_back(front);
    DDSURFACEDESC2 description = Description();
    ASSERT_EQ(front->GetSurfaceDesc(&description), DD_OK);
    EXPECT_EQ(description.dwWidth, 320u);
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 32u);
    // The surface lived through the whole trip to full screen and was lost on the way. With the
    // 32-bit desktop back it can be restored in place, unlike after a lasting change of format.
    EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(back->Restore(), DD_OK);

    // The log also holds creations, blits and locks, so it is filtered down to the calls that
    // change level or mode, in the order they were made.
    std::vector<std::string> operations;
    for (auto const& call : plat::test::DirectDrawCalls()) {
        if (call.operation == "SetCooperativeLevel" || call.operation == "SetDisplayMode" || call.operation == "RestoreDisplayMode")
            operations.push_back(call.operation + " " + std::to_string(call.flags));
    }
    // Flags are written in decimal, so 0x13 appears as 19. The first entry was made before the
    // test body ran, since the body asks for the normal level once before it goes exclusive.
    EXPECT_EQ(operations, (std::vector<std::string> { "SetCooperativeLevel 8", "SetCooperativeLevel 8", "SetCooperativeLevel 19",
                              "SetDisplayMode 0", "RestoreDisplayMode 0", "SetCooperativeLevel 8" }));
}

TEST_F(DirectDrawTest, VerticalBlankFollowsTheVirtualClock)
{
    plat::test::UseVirtualClock();
    // 3 ms is well before the blank, which starts at 95% of 16.67 ms, about 15.83 ms.
    plat::test::AdvanceClock(std::chrono::milliseconds(3));
    BOOL inBlank = TRUE;
    ASSERT_EQ(directDraw->GetVerticalBlankStatus(&inBlank), DD_OK);
    EXPECT_FALSE(inBlank);
    // 60 Hz: the blank is the last 5% of each 16.67 ms.
    auto const before = std::chrono::steady_clock::now();
    // Waiting moves the virtual clock to the start of the blank, which is why the status read next
    // is inside it without any time passing in between.
    ASSERT_EQ(directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    ASSERT_EQ(directDraw->GetVerticalBlankStatus(&inBlank), DD_OK);
    EXPECT_TRUE(inBlank);
    ASSERT_EQ(directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKEND, nullptr), DD_OK);
    ASSERT_EQ(directDraw->GetVerticalBlankStatus(&inBlank), DD_OK);
    EXPECT_FALSE(inBlank);
    // The end of the first period is at 16.67 ms, which reads as 16 in whole milliseconds. The
    // remainder drops any whole seconds the clock may have started from.
    EXPECT_EQ(timeGetTime() % 1000, 16u);
    // Measured on the real clock: the two waits must return at once and not sleep through the
    // period.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(10));
    EXPECT_EQ(directDraw->WaitForVerticalBlank(2, nullptr), DDERR_UNSUPPORTED);
}

TEST_F(DirectDrawTest, LocksNestPerThreadAndMakeOtherThreadsWait)
{
    IDirectDrawSurface4* surface = Offscreen(4, 4, kRgb565);
    DDSURFACEDESC2 description = Description();
    ASSERT_EQ(surface->Lock(nullptr, &description, 0x801, nullptr), DD_OK);
    EXPECT_EQ(description.lPitch % 16, 0);
    // A second lock by the same thread succeeds and adds to the first, and the device context
    // taken below adds a third hold. All three have to be given back before another thread gets
    // in.
    ASSERT_EQ(surface->Lock(nullptr, &description, 0x801, nullptr), DD_OK);
    HDC context = nullptr;
    ASSERT_EQ(surface->GetDC(&context), DD_OK);

    // Atomic because the test thread reads it while the other thread may be writing it.
    std::atomic<bool> locked { false };
    std::thread other([&] {
        DDSURFACEDESC2 theirs = Description();
        EXPECT_EQ(surface->Lock(nullptr, &theirs, 0x801, nullptr), DD_OK);
        locked = true;
        EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    });
    // Gives the other thread time to reach its Lock. Without the pause the check below could pass
    // merely because the thread had not started yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(locked);
    EXPECT_EQ(surface->ReleaseDC(context), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    // Two of the three holds are gone at this point and the surface must still be closed to the
    // other thread.
    EXPECT_FALSE(locked);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    // The join comes before the flag is read, so the other thread has certainly finished its lock
    // and unlock.
    other.join();
    EXPECT_TRUE(locked);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
}

TEST_F(DirectDrawTest, CallerMemoryStaysTheCallersAndMayRunBottomUp)
{
    // Rows of 8 pixels of 16 bits, stored bottom-up: row 0 is the last in memory.
    std::vector<std::uint16_t> memory(8 * 4, 0);
    DDSURFACEDESC2 description = Description();
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_LPSURFACE | DDSD_PITCH;
    description.dwWidth = 8;
    description.dwHeight = 4;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    description.ddpfPixelFormat = kRgb565.record;
    // The pitch is 8 pixels of 2 bytes, negative because each following row lies lower in memory.
    // The surface pointer addresses row 0, so row y starts at element 24 - 8 * y and row 3 ends up
    // at element 0.
    description.lPitch = -16;
    description.lpSurface = memory.data() + 3 * 8;
    IDirectDrawSurface4* surface = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
    surfaces.push_back(surface);
    RECT firstRow { 0, 0, 8, 1 };
    ASSERT_EQ(Fill(surface, &firstRow, 0xABCD), DD_OK);
    EXPECT_EQ(memory[3 * 8], 0xABCD);
    EXPECT_EQ(memory[0], 0);
    // Memory owned by the caller cannot be taken away by a loss, so there is nothing to restore.
    plat::test::SimulateSurfaceLoss();
    EXPECT_EQ(surface->IsLost(), DD_OK);

    // Repointed at other memory, top-down this time.
    std::vector<std::uint32_t> other(4 * 2, 0);
    // Created as 2 by 2 in 565 so that size, pitch, format and memory all differ from what
    // SetSurfaceDesc gives it below.
    IDirectDrawSurface4* plain = Offscreen(2, 2, kRgb565, DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC2 repoint = Description();
    repoint.dwFlags = 0x180E;
    repoint.dwWidth = 4;
    repoint.dwHeight = 2;
    repoint.lPitch = 16;
    repoint.lpSurface = other.data();
    repoint.ddpfPixelFormat = kXrgb8888.record;
    ASSERT_EQ(plain->SetSurfaceDesc(&repoint, 0), DD_OK);
    // The pixel at 3, 1 is the last of the 4 by 2 picture: 1 * 4 + 3 = 7, the index checked below.
    RECT lastPixel { 3, 1, 4, 2 };
    ASSERT_EQ(Fill(plain, &lastPixel, 0x11223344), DD_OK);
    EXPECT_EQ(other[7], 0x11223344u);
    DDSURFACEDESC2 locked = Description();
    ASSERT_EQ(plain->Lock(nullptr, &locked, 0x801, nullptr), DD_OK);
    // The lock hands out the caller's own address, which shows that no copy stands between.
    EXPECT_EQ(locked.lpSurface, other.data());
    EXPECT_EQ(locked.dwWidth, 4u);
    ASSERT_EQ(plain->Unlock(nullptr), DD_OK);
}

TEST_F(DirectDrawTest, EchoesTheMemoryKindAskedFor)
{
    // The memory flags given at creation and those the surface reports afterwards. Asking for
    // nothing is answered with local video memory; the two explicit requests come back unchanged.
    struct Row {
        DWORD asked;
        DWORD reported;
    };
    Row const rows[] = {
        { 0, DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM },
        { DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM, DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM },
        { DDSCAPS_SYSTEMMEMORY, DDSCAPS_SYSTEMMEMORY },
    };
    for (Row const& row : rows) {
        IDirectDrawSurface4* surface = Offscreen(4, 4, kRgb565, row.asked);
        DDSURFACEDESC2 description = Description();
        ASSERT_EQ(surface->GetSurfaceDesc(&description), DD_OK);
        // Picks out the memory flags, so that others, such as the one for an off-screen surface,
        // do not disturb the comparison.
        DWORD const memory = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM | DDSCAPS_SYSTEMMEMORY;
        EXPECT_EQ(description.ddsCaps.dwCaps & memory, row.reported);
    }
    // Without a pixel format an off-screen surface takes the display's.
    DDSURFACEDESC2 description = Description();
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.dwWidth = description.dwHeight = 4;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface4* surface = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
    surfaces.push_back(surface);
    ASSERT_EQ(surface->GetSurfaceDesc(&description), DD_OK);
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 32u);
    // YUV and four-character codes are refused.
    description.dwFlags |= DDSD_PIXELFORMAT;
    // The description was filled in by GetSurfaceDesc above, so its format is replaced as a whole.
    // The YUV flag alone leads to the refusal, as the four-character code is left at 0.
    description.ddpfPixelFormat = DDPIXELFORMAT { 32, DDPF_YUV, 0, 16, 0, 0, 0, { 0 } };
    EXPECT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DDERR_INVALIDPIXELFORMAT);
}

TEST_F(DirectDrawTest, LogsEveryCallAndAnswersPlantedFaults)
{
    IDirectDrawSurface4* surface = Offscreen(4, 4, kRgb565);
    // Creating the surface has been logged already; clearing here makes the first fill below entry
    // 0.
    plat::test::ClearDirectDrawCalls();
    // The count makes the next two blits fail and lets the third through.
    plat::test::FailDirectDrawCall("Blt", DDERR_NOBLTHW, 2);
    plat::test::FailDirectDrawCall("DirectDrawCreate", DDERR_NODIRECTDRAWHW);
    RECT rect { 1, 1, 3, 3 };
    EXPECT_EQ(Fill(surface, &rect, 5), DDERR_NOBLTHW);
    EXPECT_EQ(Fill(surface, &rect, 5), DDERR_NOBLTHW);
    EXPECT_EQ(Fill(surface, &rect, 5), DD_OK);
    // The rectangle starts at 1, 1, so the pixel at 0, 0 stays zero even after the fill that
    // succeeded.
    EXPECT_EQ(FirstPixel(surface), 0u);
    IDirectDraw* another = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &another, nullptr), DDERR_NODIRECTDRAWHW);

    auto const calls = plat::test::DirectDrawCalls();
    // Stops the test before the entries are indexed. The bound is a minimum, because reading the
    // pixel may add entries between the blits and the creation; that is also why the creation is
    // looked up from the end.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].operation, "Blt");
    EXPECT_EQ(calls[0].flags, DDBLT_COLORFILL | DDBLT_WAIT);
    EXPECT_EQ(calls[0].destination.right, 3);
    // A planted fault is logged like a real call, with its flags, its rectangle and the result it
    // gave.
    EXPECT_EQ(calls[0].result, DDERR_NOBLTHW);
    EXPECT_EQ(calls[2].result, DD_OK);
    EXPECT_EQ(calls.back().operation, "DirectDrawCreate");
}

TEST_F(DirectDrawTest, ResultCodesKeepTheirValues)
{
    // HRESULT is signed and error codes are negative, so they are cast to DWORD to compare with
    // the hexadecimal form. The low 16 bits hold the code: 0x1C2 is 450.
    EXPECT_EQ(static_cast<DWORD>(DDERR_SURFACELOST), 0x887601C2u);
    EXPECT_EQ(static_cast<DWORD>(DDERR_OUTOFVIDEOMEMORY), 0x8876017Cu);
    EXPECT_EQ(static_cast<DWORD>(DDERR_NODIRECTDRAWHW), 0x88760233u);
    EXPECT_EQ(static_cast<DWORD>(DDERR_NOEMULATION), 0x88760235u);
    EXPECT_EQ(static_cast<DWORD>(E_OUTOFMEMORY), 0x8007000Eu);
    EXPECT_EQ(DDERR_UNSUPPORTED, E_NOTIMPL);
    EXPECT_EQ(DDERR_INVALIDPARAMS, E_INVALIDARG);
    // Callers write these sizes into dwSize, so a field added or widened in the declarations would
    // show up here.
    EXPECT_EQ(sizeof(DDPIXELFORMAT), 32u);
    EXPECT_EQ(sizeof(DDBLTFX), 100u);
}

}

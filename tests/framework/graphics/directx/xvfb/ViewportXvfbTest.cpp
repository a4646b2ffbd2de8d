// Runs under Xvfb with the SDL backend: a pattern drawn into a viewport's back graphic and
// copied to the screen reaches the viewport's native window, read back through X.

#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/directx/DXViewport.h"
#include "tests/support/DirectXFixture.h"
#include "tests/support/WindowMessages.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace Ravo::Omk;

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The DirectX set-up of the other viewport tests, on the SDL backend.
class ViewportXvfbTest : public DirectXTest {
protected:
    ViewportXvfbTest()
        : DirectXTest("backend = sdl\n")
    {
    }
};

TEST_F(ViewportXvfbTest, APatternCopiedToTheScreenReachesTheNativeWindow)
{
    ASSERT_EQ(plat::test::BackendName(), "sdl");
    constexpr std::int32_t kWidth = 256;
    constexpr std::int32_t kHeight = 192;
    DXViewport viewport;
    ViewportSettings const settings(String("Xvfb Viewport"), Point(8, 8), true, Point(kWidth, kHeight), true, false,
        true, true, false, 0, kRGBColourModel, 1, 1, false, false);
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    Graphic back;
    ASSERT_TRUE(back.Open(&viewport, 1, false));

    // Four quarters (red, green, blue, white) and a yellow square across their corner.
    struct Area {
        Rect rect;
        Colour colour;
    };
    Area const areas[] = {
        { Rect(0, 0, kWidth / 2, kHeight / 2), Colour::FromRGB(255, 0, 0) },
        { Rect(kWidth / 2, 0, kWidth, kHeight / 2), Colour::FromRGB(0, 255, 0) },
        { Rect(0, kHeight / 2, kWidth / 2, kHeight), Colour::FromRGB(0, 0, 255) },
        { Rect(kWidth / 2, kHeight / 2, kWidth, kHeight), Colour::FromRGB(255, 255, 255) },
        { Rect(kWidth / 2 - 16, kHeight / 2 - 16, kWidth / 2 + 16, kHeight / 2 + 16), Colour::FromRGB(255, 255, 0) },
    };
    for (Area const& area : areas)
        ASSERT_TRUE(back.DrawRectangle(&area.rect, &area.colour, true, kRasterOpCopy));

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreErrors);
    // The window's pixels as 0xRRGGBB rows, or empty while they cannot be read.
    auto const readBack = [&]() -> std::vector<std::uint32_t> {
        auto const native = static_cast<::Window>(plat::test::NativeWindowId(viewport.GetWindowHandle()));
        if (native == 0)
            return {};
        XSync(display, False);
        XImage* image = XGetImage(display, native, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        std::vector<std::uint32_t> pixels(std::size_t(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                pixels[std::size_t(y * kWidth + x)] = std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        }
        XDestroyImage(image);
        return pixels;
    };
    struct Probe {
        Point at;
        std::uint32_t rgb;
    };
    Probe const probes[] = {
        { Point(4, 4), 0xFF0000 },
        { Point(kWidth - 5, 4), 0x00FF00 },
        { Point(4, kHeight - 5), 0x0000FF },
        { Point(kWidth - 5, kHeight - 5), 0xFFFFFF },
        { Point(kWidth / 2, kHeight / 2), 0xFFFF00 },
        { Point(kWidth / 2 - 17, kHeight / 2 - 17), 0xFF0000 },
        { Point(kWidth / 2 + 16, kHeight / 2 + 16), 0xFFFFFF },
    };
    std::vector<std::uint32_t> shown;
    bool const matches = PumpUntil(
        [&] {
            shown = readBack();
            if (shown.empty())
                return false;
            for (Probe const& probe : probes) {
                if (shown[std::size_t(probe.at.y * kWidth + probe.at.x)] != probe.rgb)
                    return false;
            }
            return true;
        },
        [&] { viewport.CopyToScreen(1, false); });
    EXPECT_TRUE(matches) << "the native window does not show the pattern";
    XCloseDisplay(display);

    // What X showed, to look at.
    if (!shown.empty()) {
        std::ofstream ppm("viewport-xvfb.ppm", std::ios::binary);
        ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        for (std::uint32_t rgb : shown) {
            char const bytes[] = { char(rgb >> 16), char(rgb >> 8), char(rgb) };
            ppm.write(bytes, 3);
        }
        ppm.close();
        EXPECT_EQ(std::system("convert viewport-xvfb.ppm viewport-xvfb.png"), 0);
        std::remove("viewport-xvfb.ppm");
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}

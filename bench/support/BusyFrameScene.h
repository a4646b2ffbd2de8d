#pragma once
// A 640 by 480 viewport window without vertical sync on the display the platform settings
// give, and the busy frame of the presentation benchmarks: a full fill, twenty keyed 64
// by 64 sprites, then the present (CopyToScreen of graphic 1 and the pass of the message
// pump that shows the window).

#include "bench/support/BenchDirectXServices.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/Viewport.h"
#include "framework/graphics/ViewportSettings.h"

#include <win32/user.h>

namespace Ravo::Omk {

struct BusyFrameScene {
    static constexpr std::int32_t kWidth = 640;
    static constexpr std::int32_t kHeight = 480;
    static constexpr int kSprites = 20;

    BenchDirectXServices services;
    Viewport viewport;
    Graphic back;
    Graphic sprite;
    // Whether the viewport and the sprite were made.
    bool ready = false;

    BusyFrameScene()
    {
        ViewportSettings const settings(String("Bench"), Point(0, 0), true, Point(kWidth, kHeight), true, false, true,
            true, false, 0, 1, 1, 1, false, false);
        if (!viewport.Open(&settings, DirectX6GraphicEngine::kId) || !back.Open(&viewport, 1, false))
            return;
        PixelFormat const* format = viewport.GetPixelFormat();
        if (!sprite.Create(64, 64, format, GraphicSystem::Hardware, kRGBColourModel, DirectX6GraphicEngine::kId))
            return;
        Rect const whole(0, 0, 64, 64);
        Rect const inner(8, 8, 56, 56);
        sprite.DrawRectangle(&whole, std::uint32_t(0), true, kRasterOpCopy);
        Colour const orange(0x4080FF);
        sprite.DrawRectangle(&inner, &orange, true, kRasterOpCopy);
        sprite.ColourKeyPixel(0);
        sprite.ColourKeyEnabled(true);
        ready = true;
    }

    void Present()
    {
        viewport.CopyToScreen(1, false);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }

    // Draws the frame of that turn into graphic 1.
    void Draw(int turn)
    {
        Rect const whole(0, 0, kWidth, kHeight);
        back.DrawRectangle(&whole, std::uint32_t(turn & 0xFF), true, kRasterOpCopy);
        for (int i = 0; i < kSprites; ++i) {
            Point const at((i * 29 + turn) % (kWidth - 64), (i * 23) % (kHeight - 64));
            back.Blit(&at, &sprite, kRasterOpCopy);
        }
    }

    void Frame(int turn)
    {
        Draw(turn);
        Present();
    }
};

}

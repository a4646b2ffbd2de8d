// Graphic::Blit between DirectDraw pictures (front object, clipping, routing, the
// DirectDraw Blt) against the layer's Blt called directly on the same surfaces with the
// same flags: a 64 by 64 keyed sprite and a 640 by 480 copy. The counter "ratio" is the
// front object's time over the direct call's, both measured in the same iterations.
#include "bench/support/BenchDirectXServices.h"
#include "bench/support/Ratio.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectX6GraphicHandle.h"

#include <directx/ddraw.h>
#include <win32/user.h>

#include <benchmark/benchmark.h>

using namespace Ravo::Omk;

namespace {

constexpr int kSpritesPerCall = 16;

// Returns what Create reports. The callers stop on false, before SurfaceOf touches the handle.
bool Make(Graphic& graphic, std::int32_t width, std::int32_t height)
{
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    return graphic.Create(std::uint32_t(width), std::uint32_t(height), &format, GraphicSystem::Hardware,
        kRGBColourModel, DirectX6GraphicEngine::kId);
}

// The cast is unchecked: it holds because Make asks for the DirectX6 engine's pictures, so pass
// only a Graphic that Make has created. The callers use the surface without releasing it.
IDirectDrawSurface4* SurfaceOf(Graphic& graphic)
{
    return static_cast<DirectX6GraphicHandle*>(graphic.GetGraphicHandle())->GetSurface();
}

void KeyedSprite(benchmark::State& state)
{
    // Declared before the pictures and so destroyed after them.
    BenchDirectXServices services;
    Graphic sprite;
    Graphic target;
    if (!Make(sprite, 64, 64) || !Make(target, 640, 480)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
            Point const at(x, y);
            // Diagonal stripes of the key colour, about a fifth of the pixels: x = 3, y = 2 gives
            // 5 and is keyed, x = 3, y = 3 gives 6 and gets a colour.
            sprite.Pixel((x + y) % 5 == 0 ? 0xFF00FFu : std::uint32_t(x * 0x30405 + y * 0x10203) & 0xFFFFFF, &at);
        }
    // The key has to be in place before the measurement, since DDBLT_KEYSRC takes it from the
    // source surface.
    sprite.ColourKeyPixel(0xFF00FF);
    sprite.ColourKeyEnabled(true);
    IDirectDrawSurface4* from = SurfaceOf(sprite);
    IDirectDrawSurface4* to = SurfaceOf(target);
    MeasureRatio(
        state,
        [&] {
            for (int n = 0; n < kSpritesPerCall; ++n) {
                // Right and bottom are exclusive, so each rectangle is 64 by 64 and nothing is
                // stretched. The last, n = 15, spans 220, 110 to 284, 174, well inside the 640 by
                // 480 target.
                RECT destination { 100 + n * 8, 50 + n * 4, 164 + n * 8, 114 + n * 4 };
                RECT source { 0, 0, 64, 64 };
                to->Blt(&destination, from, &source, DDBLT_WAIT | DDBLT_ASYNC | DDBLT_KEYSRC, nullptr);
            }
        },
        [&] {
            for (int n = 0; n < kSpritesPerCall; ++n) {
                // The same top left corners as the direct call's rectangles; the size comes from
                // the sprite.
                Point const at(100 + n * 8, 50 + n * 4);
                target.Blit(&at, &sprite, 3);
            }
        });
}

void FullCopy(benchmark::State& state)
{
    BenchDirectXServices services;
    Graphic source;
    Graphic target;
    if (!Make(source, 640, 480) || !Make(target, 640, 480)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    IDirectDrawSurface4* from = SurfaceOf(source);
    IDirectDrawSurface4* to = SurfaceOf(target);
    MeasureRatio(
        state,
        [&] {
            // Both rectangles cover the whole surface, and the key flag is left out because the
            // source has no key set.
            RECT destination { 0, 0, 640, 480 };
            RECT whole { 0, 0, 640, 480 };
            to->Blt(&destination, from, &whole, DDBLT_WAIT | DDBLT_ASYNC, nullptr);
        },
        [&] {
            Point const origin(0, 0);
            target.Blit(&origin, &source, 3);
        });
}

}

BENCHMARK(KeyedSprite);
BENCHMARK(FullCopy);

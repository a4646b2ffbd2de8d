// A 640 by 480 viewport window on the headless display, without vertical sync. The
// present (CopyToScreen of graphic 1 and the pass of the message pump that shows the
// window) and a busy frame (a full fill, twenty keyed 64 by 64 sprites, then the
// present) against memcpy of one frame of the display's pixels. The counter "ratio" is
// the viewport's time over memcpy's, both measured in the same iterations.
#include "bench/support/BenchDirectXServices.h"
#include "bench/support/Ratio.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/Viewport.h"
#include "framework/graphics/ViewportSettings.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Ravo::Omk;

namespace {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr int kSprites = 20;

struct PresentScene {
    BenchDirectXServices services;
    Viewport viewport;
    Graphic back;
    Graphic sprite;
    std::vector<std::uint8_t> from;
    std::vector<std::uint8_t> to;
    bool ready = false;

    PresentScene()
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
        std::size_t const bytes = std::size_t(kWidth) * std::size_t(kHeight) * BytesPerPixel(format->depthCode);
        from.assign(bytes, 0x5A);
        to.assign(bytes, 0);
        ready = true;
    }

    void Present()
    {
        viewport.CopyToScreen(1, false);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }

    void Frame(int turn)
    {
        Rect const whole(0, 0, kWidth, kHeight);
        back.DrawRectangle(&whole, std::uint32_t(turn & 0xFF), true, kRasterOpCopy);
        for (int i = 0; i < kSprites; ++i) {
            Point const at((i * 29 + turn) % (kWidth - 64), (i * 23) % (kHeight - 64));
            back.Blit(&at, &sprite, kRasterOpCopy);
        }
        Present();
    }

    void CopyFrame()
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
};

void HeadlessPresent(benchmark::State& state)
{
    PresentScene scene;
    if (!scene.ready) {
        state.SkipWithError("no viewport");
        return;
    }
    MeasureRatio(state, [&] { scene.CopyFrame(); }, [&] { scene.Present(); });
}

void BusyFrame(benchmark::State& state)
{
    PresentScene scene;
    if (!scene.ready) {
        state.SkipWithError("no viewport");
        return;
    }
    int turn = 0;
    MeasureRatio(state, [&] { scene.CopyFrame(); }, [&] { scene.Frame(++turn); });
}

}

BENCHMARK(HeadlessPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BusyFrame)->Unit(benchmark::kMicrosecond);

// The busy frame (a full fill, twenty keyed 64 by 64 sprites, CopyToScreen and the pump
// pass that presents it) on a real window of the SDL backend, against the smallest SDL2
// loop that uploads and presents the same 640 by 480 frame in a window of its own, both in
// the same run on the same X server. The counter "ratio" is the viewport's frame time
// over the loop's; "rate" is its inverse, the share of the loop's frame rate the
// viewport reaches. Needs an X display (tools/bench runs this program under Xvfb); without
// one it is skipped.
#include "bench/support/BusyFrameScene.h"
#include "bench/support/Ratio.h"
#include "bench/support/SdlPresentLoop.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Ravo::Omk;

namespace {

// The pixels of the back graphic as packed ARGB rows; empty unless it holds 32-bit pixels.
std::vector<std::uint32_t> FramePixels(Graphic& back)
{
    std::vector<std::uint32_t> pixels;
    if (back.GetDepth() != DepthFromBitsPerPixel(32) || !back.Lock())
        return pixels;
    pixels.resize(std::size_t(BusyFrameScene::kWidth) * BusyFrameScene::kHeight);
    for (int y = 0; y < BusyFrameScene::kHeight; ++y) {
        std::memcpy(&pixels[std::size_t(y) * BusyFrameScene::kWidth], back.GetBits() + std::ptrdiff_t(y) * back.GetPitch(),
            std::size_t(BusyFrameScene::kWidth) * 4);
    }
    back.Unlock();
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    return pixels;
}

void BusyFrameOnAWindow(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("skipped: no X display (tools/bench runs this program under Xvfb)");
        return;
    }
    plat::test::Reset("[display]\nbackend = sdl\n");
    if (plat::test::BackendName() != "sdl") {
        state.SkipWithError("skipped: the SDL backend cannot open the display");
        return;
    }
    {
        auto scene = std::make_unique<BusyFrameScene>();
        if (!scene->ready) {
            state.SkipWithError("no viewport");
            return;
        }
        scene->Frame(0);
        std::vector<std::uint32_t> const pixels = FramePixels(scene->back);
        SdlPresentLoop loop(BusyFrameScene::kWidth, BusyFrameScene::kHeight);
        if (pixels.empty() || !loop.Ready()) {
            state.SkipWithError(pixels.empty() ? "the display is not a 32-bit one" : "no SDL2 window");
            return;
        }
        int turn = 0;
        MeasureRatio(state, [&] { loop.Frame(pixels); }, [&] { scene->Frame(++turn); });
        state.counters["rate"] = 1.0 / state.counters["ratio"];
    }
    plat::test::Reset();
}

}

BENCHMARK(BusyFrameOnAWindow)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

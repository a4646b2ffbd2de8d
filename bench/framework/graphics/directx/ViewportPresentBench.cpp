// A 640 by 480 viewport window on the headless display, without vertical sync. The
// present (CopyToScreen of graphic 1 and the pass of the message pump that shows the
// window) and a busy frame (a full fill, twenty keyed 64 by 64 sprites, then the
// present) against memcpy of one frame of the display's pixels. The counter "ratio" is
// the viewport's time over memcpy's, both measured in the same iterations.
#include "bench/support/BusyFrameScene.h"
#include "bench/support/Ratio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Ravo::Omk;

namespace {

// memcpy of one frame of the display's pixels.
struct FrameCopy {
    std::vector<std::uint8_t> from;
    std::vector<std::uint8_t> to;

    explicit FrameCopy(Viewport& viewport)
    {
        std::size_t const bytes = std::size_t(BusyFrameScene::kWidth) * std::size_t(BusyFrameScene::kHeight)
            * BytesPerPixel(viewport.GetPixelFormat()->depthCode);
        from.assign(bytes, 0x5A);
        to.assign(bytes, 0);
    }

    void operator()()
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
};

void HeadlessPresent(benchmark::State& state)
{
    BusyFrameScene scene;
    if (!scene.ready) {
        state.SkipWithError("no viewport");
        return;
    }
    FrameCopy copy(scene.viewport);
    MeasureRatio(state, copy, [&] { scene.Present(); });
}

void BusyFrame(benchmark::State& state)
{
    BusyFrameScene scene;
    if (!scene.ready) {
        state.SkipWithError("no viewport");
        return;
    }
    FrameCopy copy(scene.viewport);
    int turn = 0;
    MeasureRatio(state, copy, [&] { scene.Frame(++turn); });
}

}

BENCHMARK(HeadlessPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BusyFrame)->Unit(benchmark::kMicrosecond);

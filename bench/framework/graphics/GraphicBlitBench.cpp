// Graphic::Blit of a 64 by 64 sprite to a memory picture, through the front object and the
// handle (clip, lock, dispatch), against memcpy of the same rows. The counter "ratio" is
// the blit's time over memcpy's, both measured in the same iterations.
#include "bench/support/BenchGraphicServices.h"
#include "bench/support/Ratio.h"
#include "framework/core/ApplicationServices.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicSystem.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace Ravo::Omk;

namespace {

constexpr std::int32_t kSprite = 64;
constexpr std::int32_t kTarget = 256;
// Blits per timed call, so that the clock's own cost stays small beside the work.
constexpr int kBlitsPerCall = 64;

void BlitSprite(benchmark::State& state, std::uint32_t formatId)
{
    BenchGraphicServices services;
    PixelFormat format;
    format.SetFormat(formatId);
    Graphic sprite;
    Graphic target;
    if (!sprite.Create(kSprite, kSprite, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId)
        || !target.Create(kTarget, kTarget, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    auto* from = static_cast<MemoryGraphicHandle*>(sprite.GetGraphicHandle());
    auto* to = static_cast<MemoryGraphicHandle*>(target.GetGraphicHandle());
    to->SetRecording(false);
    for (std::int32_t y = 0; y < kSprite; ++y)
        for (std::int32_t x = 0; x < kSprite; ++x)
            from->SetPixelAt(x, y, std::uint32_t(x * 31 + y));
    std::size_t const rowBytes = std::size_t(kSprite) * BytesPerPixel(format.depthCode);
    std::size_t const bytesPerPixel = BytesPerPixel(format.depthCode);
    Point const at(100, 50);

    MeasureRatio(
        state,
        [&] {
            for (int blit = 0; blit < kBlitsPerCall; ++blit) {
                std::uint8_t* destination = to->Row(at.y) + at.x * bytesPerPixel;
                std::uint8_t const* source = from->Row(0);
                for (std::int32_t row = 0; row < kSprite; ++row) {
                    std::memcpy(destination, source, rowBytes);
                    destination += to->RowPitch();
                    source += from->RowPitch();
                }
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int blit = 0; blit < kBlitsPerCall; ++blit) {
                target.Blit(&at, &sprite, kRasterOpCopy);
                benchmark::ClobberMemory();
            }
        });
}

void Blit16(benchmark::State& state)
{
    BlitSprite(state, PixelFormat::kRGB565);
}
BENCHMARK(Blit16);

void Blit32(benchmark::State& state)
{
    BlitSprite(state, PixelFormat::kXRGB8888);
}
BENCHMARK(Blit32);

}

// The software drawing at 640 by 480, each as a ratio to an anchor measured in the same
// iterations (counter "ratio"): a 5-6-5 copy against memcpy of the same rows; a keyed
// 5-6-5 blit and an 8-bit indexed to 5-6-5 blit against SDL_BlitSurface doing the same;
// the keyed 5-6-5 blit against a plain keyed loop on 16-bit words (checked to give the
// same pixels);
// the cross-fade against a plain per-channel blend loop, and the 24- and 32-bit fades
// against the memory floor (a loop that reads both pictures and writes one, or'ing their
// bytes), with its time a frame ("ms").
#include "bench/support/BenchGraphicServices.h"
#include "bench/support/KeyedCopyAnchor.h"
#include "bench/support/Ratio.h"
#include "framework/graphics/CrossFadeEffect.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicHandle.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>

using namespace Ravo::Omk;

namespace {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

// A 640 by 480 Graphic of the format on the memory engine, its pixels random; one in four
// pixels is the key value when one is given.
struct Picture {
    Picture(std::uint32_t formatId, std::uint32_t seed, std::int64_t key = -1)
    {
        PixelFormat format;
        format.SetFormat(formatId);
        if (!graphic.Create(kWidth, kHeight, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId))
            return;
        handle = static_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
        handle->SetRecording(false);
        std::mt19937 random(seed);
        std::uint32_t const bits = BitsPerPixelFromDepth(format.depthCode);
        std::uint32_t const mask = bits >= 32 ? 0xFFFFFFFF : (1u << bits) - 1;
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x)
                handle->SetPixelAt(x, y, key >= 0 && random() % 4 == 0 ? std::uint32_t(key) : random() & mask);
        for (std::uint32_t i = 0; format.IsPaletted() && i < 256; ++i) {
            std::uint32_t const entry = random() & 0xFFFFFF;
            handle->SetPaletteEntry(&entry, i);
        }
    }

    Graphic graphic;
    MemoryGraphicHandle* handle = nullptr;
};

// An SDL surface with the picture's pixels (and palette).
std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> SurfaceOf(MemoryGraphicHandle& picture, Uint32 format)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 0, format);
    if (surface) {
        for (std::int32_t y = 0; y < kHeight; ++y)
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch,
                picture.Row(y), std::size_t(kWidth) * surface->format->BytesPerPixel);
        if (surface->format->palette) {
            SDL_Color colours[256];
            for (std::uint32_t i = 0; i < 256; ++i) {
                std::uint32_t const entry = picture.GetPaletteEntry(i);
                colours[i] = SDL_Color { Uint8(entry), Uint8(entry >> 8), Uint8(entry >> 16), 255 };
            }
            SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
        }
    }
    return { surface, &SDL_FreeSurface };
}

void Copy565(benchmark::State& state)
{
    BenchGraphicServices services;
    Picture source(PixelFormat::kRGB565, 1);
    Picture target(PixelFormat::kRGB565, 2);
    if (!source.handle || !target.handle)
        return state.SkipWithError("the pictures could not be made");
    Point const origin(0, 0);
    std::size_t const rowBytes = std::size_t(kWidth) * 2;
    MeasureRatio(
        state,
        [&] {
            for (std::int32_t y = 0; y < kHeight; ++y)
                std::memcpy(target.handle->Row(y), source.handle->Row(y), rowBytes);
            benchmark::ClobberMemory();
        },
        [&] {
            target.graphic.Blit(&origin, &source.graphic, kRasterOpCopy);
            benchmark::ClobberMemory();
        });
    for (std::int32_t y = 0; y < kHeight; ++y)
        if (std::memcmp(target.handle->Row(y), source.handle->Row(y), rowBytes) != 0)
            return state.SkipWithError("the copy differs from its source");
}
BENCHMARK(Copy565)->Unit(benchmark::kMicrosecond);

// The same blit by SDL_BlitSurface and by the Graphic.
void AgainstSdl(benchmark::State& state, std::uint32_t sourceFormat, Uint32 sdlSourceFormat, bool keyed)
{
    BenchGraphicServices services;
    std::uint32_t const key = 0x1234;
    Picture source(sourceFormat, 1, keyed ? std::int64_t(key) : -1);
    Picture target(PixelFormat::kRGB565, 2);
    if (!source.handle || !target.handle)
        return state.SkipWithError("the pictures could not be made");
    auto sdlSource = SurfaceOf(*source.handle, sdlSourceFormat);
    auto sdlTarget = SurfaceOf(*target.handle, SDL_PIXELFORMAT_RGB565);
    if (!sdlSource || !sdlTarget)
        return state.SkipWithError(SDL_GetError());
    if (keyed) {
        source.handle->SetColourKeyPixel(key);
        source.handle->SetColourKeyEnabled(true);
        SDL_SetColorKey(sdlSource.get(), SDL_TRUE, key);
    }
    Point const origin(0, 0);
    MeasureRatio(
        state,
        [&] {
            SDL_BlitSurface(sdlSource.get(), nullptr, sdlTarget.get(), nullptr);
            benchmark::ClobberMemory();
        },
        [&] {
            target.graphic.Blit(&origin, &source.graphic, kRasterOpCopy);
            benchmark::ClobberMemory();
        });
    // Both started from the same pixels and drew the same blits.
    for (std::int32_t y = 0; y < kHeight; ++y) {
        if (std::memcmp(target.handle->Row(y), static_cast<std::uint8_t*>(sdlTarget->pixels) + std::ptrdiff_t(y) * sdlTarget->pitch,
                std::size_t(kWidth) * 2)
            != 0)
            return state.SkipWithError("the blit differs from SDL's");
    }
}

void Keyed565(benchmark::State& state)
{
    AgainstSdl(state, PixelFormat::kRGB565, SDL_PIXELFORMAT_RGB565, true);
}
BENCHMARK(Keyed565)->Unit(benchmark::kMicrosecond);

void Keyed565AgainstLoop(benchmark::State& state)
{
    BenchGraphicServices services;
    std::uint16_t const key = 0x1234;
    Picture source(PixelFormat::kRGB565, 1, key);
    Picture target(PixelFormat::kRGB565, 2);
    Picture anchorTarget(PixelFormat::kRGB565, 2);
    if (!source.handle || !target.handle || !anchorTarget.handle)
        return state.SkipWithError("the pictures could not be made");
    source.handle->SetColourKeyPixel(key);
    source.handle->SetColourKeyEnabled(true);
    Point const origin(0, 0);
    auto const anchor = [&](MemoryGraphicHandle& to) {
        KeyedCopyRows<std::uint16_t>(
            to.Row(0), to.RowPitch(), source.handle->Row(0), source.handle->RowPitch(), kWidth, kHeight, key);
    };
    anchor(*anchorTarget.handle);
    target.graphic.Blit(&origin, &source.graphic, kRasterOpCopy);
    for (std::int32_t y = 0; y < kHeight; ++y)
        if (std::memcmp(target.handle->Row(y), anchorTarget.handle->Row(y), std::size_t(kWidth) * 2) != 0)
            return state.SkipWithError("the blit differs from the keyed loop");
    // Both draw on the same target, so that neither gains by where its memory lies.
    MeasureRatio(
        state,
        [&] {
            anchor(*target.handle);
            benchmark::ClobberMemory();
        },
        [&] {
            target.graphic.Blit(&origin, &source.graphic, kRasterOpCopy);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(Keyed565AgainstLoop)->Unit(benchmark::kMicrosecond);

void Indexed8To565(benchmark::State& state)
{
    AgainstSdl(state, PixelFormat::kIndexed8, SDL_PIXELFORMAT_INDEX8, false);
}
BENCHMARK(Indexed8To565)->Unit(benchmark::kMicrosecond);

// The plain loop: each channel (a * (256 - level) + b * level) >> 8.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t level)
{
    return (a * (256 - level) + b * level) >> 8;
}

void PlainBlend(std::uint32_t formatId, MemoryGraphicHandle& to, MemoryGraphicHandle& a, MemoryGraphicHandle& b,
    std::uint32_t level)
{
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint8_t* d = to.Row(y);
        std::uint8_t const* pa = a.Row(y);
        std::uint8_t const* pb = b.Row(y);
        if (formatId == PixelFormat::kRGB565) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                std::uint16_t va, vb;
                std::memcpy(&va, pa + 2 * x, 2);
                std::memcpy(&vb, pb + 2 * x, 2);
                auto const v = std::uint16_t(Mix(va >> 11, vb >> 11, level) << 11
                    | Mix((va >> 5) & 63, (vb >> 5) & 63, level) << 5 | Mix(va & 31, vb & 31, level));
                std::memcpy(d + 2 * x, &v, 2);
            }
        } else {
            std::int32_t const bytes = kWidth * (formatId == PixelFormat::kRGB888 ? 3 : 4);
            for (std::int32_t k = 0; k < bytes; ++k)
                d[k] = std::uint8_t(Mix(pa[k], pb[k], level));
        }
    }
}

// The bytes a fade moves, with no work on them: both pictures read, one written.
void MemoryFloor(std::uint32_t formatId, MemoryGraphicHandle& to, MemoryGraphicHandle& a, MemoryGraphicHandle& b)
{
    std::size_t const bytes = std::size_t(kWidth) * (formatId == PixelFormat::kRGB888 ? 3 : 4);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint8_t* d = to.Row(y);
        std::uint8_t const* pa = a.Row(y);
        std::uint8_t const* pb = b.Row(y);
        for (std::size_t k = 0; k < bytes; ++k)
            d[k] = std::uint8_t(pa[k] | pb[k]);
    }
}

// The fade through every level against the anchor, which is called with the level.
template <class Anchor>
void CrossFade(benchmark::State& state, std::uint32_t formatId, Anchor&& anchor)
{
    BenchGraphicServices services;
    Picture a(formatId, 1);
    Picture b(formatId, 2);
    Picture target(formatId, 3);
    if (!a.handle || !b.handle || !target.handle)
        return state.SkipWithError("the pictures could not be made");
    std::uint32_t level = 0;
    std::chrono::steady_clock::duration fading {};
    std::int64_t fades = 0;
    MeasureRatio(
        state,
        [&] {
            anchor(*target.handle, *a.handle, *b.handle, level);
            benchmark::ClobberMemory();
        },
        [&] {
            auto const start = std::chrono::steady_clock::now();
            CrossFadeEffect effect(&target.graphic, &a.graphic, &b.graphic);
            effect.Init(level, Point(0, 0), Point(0, 0), Point(0, 0), Point(kWidth, kHeight), 1);
            effect.Draw();
            benchmark::ClobberMemory();
            fading += std::chrono::steady_clock::now() - start;
            ++fades;
            // Every level but the halving ones, as a fade goes through them.
            level = (level + 37) % 256;
            if (level == 127 || level == 128)
                level = 129;
        });
    state.counters["ms"] = std::chrono::duration<double, std::milli>(fading).count() / double(fades ? fades : 1);
}

// The fade against the plain blend loop, or against the memory floor.
void CrossFade(benchmark::State& state, std::uint32_t formatId)
{
    CrossFade(state, formatId, [formatId](auto& to, auto& a, auto& b, std::uint32_t level) {
        PlainBlend(formatId, to, a, b, level);
    });
}

void CrossFadeAgainstFloor(benchmark::State& state, std::uint32_t formatId)
{
    CrossFade(state, formatId, [formatId](auto& to, auto& a, auto& b, std::uint32_t) { MemoryFloor(formatId, to, a, b); });
}

void CrossFade565(benchmark::State& state)
{
    CrossFade(state, PixelFormat::kRGB565);
}
BENCHMARK(CrossFade565)->Unit(benchmark::kMicrosecond);

void CrossFade888(benchmark::State& state)
{
    CrossFade(state, PixelFormat::kRGB888);
}
BENCHMARK(CrossFade888)->Unit(benchmark::kMicrosecond);

void CrossFadeX8888(benchmark::State& state)
{
    CrossFade(state, PixelFormat::kXRGB8888);
}
BENCHMARK(CrossFadeX8888)->Unit(benchmark::kMicrosecond);

void CrossFade888AgainstFloor(benchmark::State& state)
{
    CrossFadeAgainstFloor(state, PixelFormat::kRGB888);
}
BENCHMARK(CrossFade888AgainstFloor)->Unit(benchmark::kMicrosecond);

void CrossFadeX8888AgainstFloor(benchmark::State& state)
{
    CrossFadeAgainstFloor(state, PixelFormat::kXRGB8888);
}
BENCHMARK(CrossFadeX8888AgainstFloor)->Unit(benchmark::kMicrosecond);

}

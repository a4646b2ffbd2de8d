// Loading a 640 by 480 24-bit BMP from memory through the image system (image, container,
// decode) into a 5-6-5 graphic, with and without error diffusion, and into a 32-bit one,
// against SDL's loader converting to the same format, and against reading the file into
// memory; and the diffused load against a plain Floyd-Steinberg loop over the same rows
// (checked to give the same pixels). The counter "ratio" is the load's time over the
// anchor's, both measured in the same iterations.
#include "bench/support/BenchImageServices.h"
#include "bench/support/FloydSteinbergAnchor.h"
#include "bench/support/Ratio.h"
#include "tests/support/BmpWriter.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace Ravo::Omk;

namespace {

std::vector<std::uint8_t> Picture()
{
    return BmpFile::Stored(24, DetailedRows(640, 480)).Bytes();
}

void LoadWithSdl(std::vector<std::uint8_t> const& bytes, Uint32 format)
{
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    SDL_Surface* converted = loaded ? SDL_ConvertSurfaceFormat(loaded, format, 0) : nullptr;
    if (!converted)
        std::abort();
    benchmark::DoNotOptimize(converted->pixels);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(loaded);
}

void ReadFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(std::size_t(in.tellg()));
    in.seekg(0);
    if (bytes.empty() || !in.read(bytes.data(), std::streamsize(bytes.size())))
        std::abort();
    benchmark::DoNotOptimize(bytes.data());
}

struct Target {
    std::uint32_t formatId;
    Uint32 sdlFormat;
    bool dither;
};

Target const kTargets[] = {
    {PixelFormat::kRGB565, SDL_PIXELFORMAT_RGB565, false},
    {PixelFormat::kRGB565, SDL_PIXELFORMAT_RGB565, true},
    {PixelFormat::kXRGB8888, SDL_PIXELFORMAT_RGB888, false},
};

void AgainstSdl(benchmark::State& state)
{
    BenchImageServices services;
    std::vector<std::uint8_t> const bytes = Picture();
    Target const& target = kTargets[state.range(0)];
    PixelFormat format;
    format.SetFormat(target.formatId);
    MeasureRatio(state, [&] { LoadWithSdl(bytes, target.sdlFormat); }, [&] { LoadPicture(bytes, format, target.dither); });
}

void AgainstFileRead(benchmark::State& state)
{
    BenchImageServices services;
    std::vector<std::uint8_t> const bytes = Picture();
    std::filesystem::path const path = std::filesystem::temp_directory_path() / "vorlund-bench-640x480.bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    Target const& target = kTargets[state.range(0)];
    PixelFormat format;
    format.SetFormat(target.formatId);
    MeasureRatio(state, [&] { ReadFile(path); }, [&] { LoadPicture(bytes, format, target.dither); });
    std::filesystem::remove(path);
}

void DiffusedAgainstLoop(benchmark::State& state)
{
    BenchImageServices services;
    std::vector<std::uint8_t> const bytes = Picture();
    PixelFormat format;
    format.SetFormat(PixelFormat::kRGB565);
    std::vector<std::uint16_t> const diffused = DiffuseBmp24To565(bytes);
    if (LoadedPixels(bytes, format, true) != std::vector<std::uint32_t>(diffused.begin(), diffused.end())) {
        state.SkipWithError("the diffusion loop's pixels differ from the load's");
        return;
    }
    MeasureRatio(
        state, [&] { benchmark::DoNotOptimize(DiffuseBmp24To565(bytes).data()); },
        [&] { LoadPicture(bytes, format, true); });
}

}

// Arguments: 0 a 5-6-5 graphic, 1 the same with error diffusion, 2 a 32-bit graphic.
BENCHMARK(AgainstSdl)->DenseRange(0, 2);
BENCHMARK(AgainstFileRead)->DenseRange(0, 2);
BENCHMARK(DiffusedAgainstLoop);

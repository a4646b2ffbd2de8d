// Loading a 640 by 480 24-bit BMP from memory through the image system (image, container,
// decode) into a 5-6-5 graphic, with and without error diffusion, and into a 32-bit one,
// against SDL's loader converting to the same format, and against reading the file into
// memory. The counter "ratio" is the load's time over the anchor's, both measured in the
// same iterations.
#include "bench/support/Ratio.h"
#include "framework/core/ApplicationServices.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageContainer.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace Ravo::Omk;

namespace {

// The graphic system with the memory engine and the image system with the standard
// engine, reached as the application's; no error system.
class ImageServices : public ApplicationServices {
public:
    ImageServices()
    {
        m_graphics = CreateGraphicSystem(nullptr);
        m_graphics->AddEngine(CreateGraphicEngine(new MemoryGraphicEngine));
        m_images = CreateImageSystem(nullptr);
        m_images->AddEngine(CreateStandardImageEngine(nullptr));
        m_previous = Install(this);
    }
    ~ImageServices() override
    {
        Install(m_previous);
        DestroyResourceSystem(m_images);
        DestroyResourceSystem(m_graphics);
    }

    GraphicSystem* GetGraphicSystem() override { return m_graphics; }
    ImageSystem* GetImageSystem() override { return m_images; }

private:
    GraphicSystem* m_graphics;
    ImageSystem* m_images;
    ApplicationServices* m_previous = nullptr;
};

// A picture with detail in every channel, so that no run of equal pixels is cheap.
std::vector<std::uint8_t> Picture()
{
    std::vector<std::vector<std::uint32_t>> rows(480, std::vector<std::uint32_t>(640));
    for (std::uint32_t y = 0; y < 480; ++y) {
        for (std::uint32_t x = 0; x < 640; ++x)
            rows[y][x] = (x * 255 / 639) << 16 | (y * 255 / 479) << 8 | ((x * 7 + y * 13) & 0xFF);
    }
    return BmpFile::Stored(24, rows).Bytes();
}

void Load(std::vector<std::uint8_t> const& bytes, PixelFormat const& format, bool dither)
{
    Image image;
    ImageContainer container;
    bool const loaded = image.Open(bytes.data(), std::uint32_t(bytes.size()))
        && container.Create(image, &format, GraphicSystem::System) && container.SetDecodeOptions(dither, nullptr)
        && container.SetImage(image) && container.Reload();
    if (!loaded)
        std::abort();
    benchmark::DoNotOptimize(container.GetContainerHandle());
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
    ImageServices services;
    std::vector<std::uint8_t> const bytes = Picture();
    Target const& target = kTargets[state.range(0)];
    PixelFormat format;
    format.SetFormat(target.formatId);
    MeasureRatio(state, [&] { LoadWithSdl(bytes, target.sdlFormat); }, [&] { Load(bytes, format, target.dither); });
}

void AgainstFileRead(benchmark::State& state)
{
    ImageServices services;
    std::vector<std::uint8_t> const bytes = Picture();
    std::filesystem::path const path = std::filesystem::temp_directory_path() / "vorlund-bench-640x480.bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    Target const& target = kTargets[state.range(0)];
    PixelFormat format;
    format.SetFormat(target.formatId);
    MeasureRatio(state, [&] { ReadFile(path); }, [&] { Load(bytes, format, target.dither); });
    std::filesystem::remove(path);
}

}

// Arguments: 0 a 5-6-5 graphic, 1 the same with error diffusion, 2 a 32-bit graphic.
BENCHMARK(AgainstSdl)->DenseRange(0, 2);
BENCHMARK(AgainstFileRead)->DenseRange(0, 2);

#pragma once
// The application's services for a picture benchmark: the graphic system with the memory
// engine of the tests and the image system with the standard engine, reached as the
// application's; no error system. And the load of a picture from memory through them.

#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageContainer.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestSystems.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

class BenchImageServices : public Ravo::Omk::TestSystems {
public:
    BenchImageServices()
    {
        AddMemoryGraphics();
        AddImages();
    }
};

// The file's picture loaded as a program does: an image on the bytes, a container of its
// size in the format, the decode. Aborts when it does not load.
inline void LoadPicture(std::vector<std::uint8_t> const& bytes, Ravo::Omk::PixelFormat const& format, bool dither)
{
    Ravo::Omk::Image image;
    Ravo::Omk::ImageContainer container;
    bool const loaded = image.Open(bytes.data(), std::uint32_t(bytes.size()))
        && container.Create(image, &format, Ravo::Omk::GraphicSystem::System)
        && container.SetDecodeOptions(dither, nullptr) && container.SetImage(image) && container.Reload();
    if (!loaded)
        std::abort();
    benchmark::DoNotOptimize(container.GetContainerHandle());
}

// The raw pixels (row by row, the top row first) of the file's picture loaded into a
// graphic of the format as LoadPicture loads it, to check an anchor's output against;
// empty when it does not load.
inline std::vector<std::uint32_t> LoadedPixels(std::vector<std::uint8_t> const& bytes,
    Ravo::Omk::PixelFormat const& format, bool dither)
{
    Ravo::Omk::Image image;
    Ravo::Omk::ImageContainer container;
    Ravo::Omk::Graphic graphic;
    if (!image.Open(bytes.data(), std::uint32_t(bytes.size()))
        || !container.Create(image, &format, Ravo::Omk::GraphicSystem::System)
        || !container.SetDecodeOptions(dither, nullptr) || !container.SetImage(image) || !container.Reload()
        || !container.GetGraphic(graphic))
        return {};
    auto const* memory = dynamic_cast<Ravo::Omk::MemoryGraphicHandle*>(graphic.GetGraphicHandle());
    if (!memory)
        return {};
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < graphic.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < graphic.GetWidth(); ++x)
            pixels.push_back(memory->PixelAt(std::int32_t(x), std::int32_t(y)));
    return pixels;
}

// 0xRRGGBB pixels of a picture with detail in every channel, so that no run of equal
// pixels is cheap; the top row first.
inline std::vector<std::vector<std::uint32_t>> DetailedRows(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::vector<std::uint32_t>> rows(height, std::vector<std::uint32_t>(width));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            rows[y][x] = (x * 255 / (width - 1)) << 16 | (y * 255 / (height - 1)) << 8 | ((x * 7 + y * 13) & 0xFF);
    }
    return rows;
}

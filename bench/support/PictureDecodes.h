#pragma once
// Pictures decoded as the image controls decode them, each file through the image system into
// the display's format: the anchor of a screen's entry.

#include "framework/graphics/Graphic.h"
#include "framework/graphics/images/ImageContainer.h"
#include "framework/storage/Path.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

// Decodes every picture; throws when one does not decode.
inline void DecodePictures(std::vector<Ravo::Omk::Path> const& paths, Ravo::Omk::PixelFormat const& format)
{
    for (Ravo::Omk::Path const& path : paths) {
        Ravo::Omk::ImageContainer container;
        Ravo::Omk::Graphic graphic;
        if (!container.Open(path, &format, Ravo::Omk::GraphicSystem::NoMemory, false, nullptr) || !container.GetGraphic(graphic))
            throw std::runtime_error("a picture does not decode");
        benchmark::DoNotOptimize(graphic.GetWidth());
    }
}

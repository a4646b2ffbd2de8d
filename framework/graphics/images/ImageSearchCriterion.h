#pragma once

#include "framework/core/ResourceSearchCriterion.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class GraphicSystemResource;
class ImageHandle;
class Path;

// What an Image or an ImageContainer asks the image system for. Every pointer points at
// a value of the caller's and is null when the value is not given.
class ImageSearchCriterion : public ResourceSearchCriterion {
public:
    // Kinds.
    static constexpr std::uint32_t kImage = 1;
    static constexpr std::uint32_t kContainer = 2;

    // Kind image, contents read, nothing given.
    ImageSearchCriterion(std::uint32_t systemId, std::uint32_t searchMode);

    std::uint32_t kind = kImage;
    // True: the codec is chosen from the bytes; false: from the extension of path (a
    // new file to be written).
    bool readContents = true;
    // A whole image file in memory and its length.
    void const* data = nullptr;
    std::uint32_t const* dataLength = nullptr;
    // An open file that holds the image.
    File* file = nullptr;
    Path const* path = nullptr;
    // Handed to File::Create when an image file is made for writing.
    bool const* replaceExisting = nullptr;
    // The container's graphic.
    std::uint32_t const* width = nullptr;
    std::uint32_t const* height = nullptr;
    PixelFormat::AlphaInfo const* alphaInfo = nullptr;
    GraphicSystem::Memory const* memory = nullptr;
    // An open Graphic or Viewport that the container's graphic is made like.
    GraphicSystemResource const* source = nullptr;
    // The caller's pixel memory for the container's graphic, and its row pitch.
    void* const* bits = nullptr;
    std::int32_t const* pitch = nullptr;
    // The engine that makes the container's graphic; the graphic family's id when null.
    std::uint32_t const* graphicEngine = nullptr;
    // An open image that a new container's graphic is shaped after.
    ImageHandle* image = nullptr;
    // Decode options of a container.
    bool const* dither = nullptr;
    Colour const* keyColour = nullptr;
    // An image: the depth code of a new file; a container: the graphic's depth code.
    std::uint32_t const* depth = nullptr;
    // The pixel format of a new image file or of a container's graphic.
    PixelFormat const* pixelFormat = nullptr;
    std::uint32_t const* colourModel = nullptr;
};

}

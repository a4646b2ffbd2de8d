#pragma once
// What the picture fuzz targets share: the graphic and image systems, and the decode of
// outside bytes, when their header passes, into a memory graphic of the picture's size
// (at most 1024 by 1024) in a format, with the decode options, that the last byte
// chooses. Nothing may read or write outside the bytes, the rows or the graphic,
// whatever the file says.

#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageContainer.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestSystems.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace Ravo::Omk::fuzz {

// The graphic and image systems, without an error system: reports go nowhere.
class ImageFuzzServices : public TestSystems {
public:
    ImageFuzzServices()
    {
        AddMemoryGraphics();
        AddImages();
    }
};

// Opens the bytes as an image and decodes it twice (a second decode reuses what the
// first made).
inline void DecodeFuzzedPicture(std::uint8_t const* data, std::size_t size)
{
    // Made once and kept to the end: the systems outlive every decode.
    [[maybe_unused]] static ImageFuzzServices& services = *new ImageFuzzServices;
    constexpr std::int32_t kMaxSide = 1024;
    static std::uint32_t const kFormats[] = {PixelFormat::kIndexed4, PixelFormat::kIndexed8, PixelFormat::kXRGB1555,
        PixelFormat::kRGB565, PixelFormat::kRGB888, PixelFormat::kBGR888, PixelFormat::kXRGB8888,
        PixelFormat::kXBGR8888, PixelFormat::kARGB8888, PixelFormat::kIndexed1};
    if (size == 0 || size > (1u << 20))
        return;
    Image image;
    if (!image.Open(data, std::uint32_t(size)))
        return;
    if (image.GetWidth() > kMaxSide || image.GetHeight() > kMaxSide)
        return;
    std::uint8_t const choice = data[size - 1];
    PixelFormat format;
    format.SetFormat(kFormats[choice % std::size(kFormats)]);
    ImageContainer container;
    if (!container.Create(image, &format, GraphicSystem::System) || !container.SetImage(image))
        return;
    Colour const key(0x00FF00FF);
    container.SetDecodeOptions((choice & 0x10) != 0, (choice & 0x20) ? &key : nullptr);
    container.Reload();
    container.Reload();
}

}

// Opens outside bytes as a BMP image through the image system and, when the header
// passes, decodes it into a memory graphic of the picture's size (at most 1024 by 1024)
// in a format, with the decode options, that the last byte chooses: nothing may read or
// write outside the bytes, the rows or the graphic, whatever the file says.

#include "framework/core/ApplicationServices.h"
#include "framework/graphics/images/BmpCodec.h"
#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageContainer.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <cstddef>
#include <cstdint>

using namespace Ravo::Omk;

namespace {

constexpr std::int32_t kMaxSide = 1024;

std::uint32_t const kFormats[] = {PixelFormat::kIndexed4, PixelFormat::kIndexed8, PixelFormat::kXRGB1555,
    PixelFormat::kRGB565, PixelFormat::kRGB888, PixelFormat::kBGR888, PixelFormat::kXRGB8888, PixelFormat::kXBGR8888,
    PixelFormat::kARGB8888, PixelFormat::kIndexed1};

// The graphic and image systems, without an error system: reports go nowhere.
class FuzzServices : public ApplicationServices {
public:
    FuzzServices()
    {
        m_graphics = CreateGraphicSystem(nullptr);
        m_graphics->AddEngine(CreateGraphicEngine(new MemoryGraphicEngine));
        m_images = CreateImageSystem(nullptr);
        m_images->AddEngine(CreateStandardImageEngine(nullptr));
        Install(this);
    }

    GraphicSystem* GetGraphicSystem() override { return m_graphics; }
    ImageSystem* GetImageSystem() override { return m_images; }

private:
    GraphicSystem* m_graphics;
    ImageSystem* m_images;
};

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static FuzzServices services;
    if (size == 0 || size > (1u << 20))
        return 0;
    std::uint32_t const length = std::uint32_t(size);
    String const extension("bmp");
    BMPStandardImageCodec(nullptr).Accept(data, length, size, nullptr, &extension);

    Image image;
    if (!image.Open(data, length))
        return 0;
    if (image.GetWidth() > kMaxSide || image.GetHeight() > kMaxSide)
        return 0;
    std::uint8_t const choice = data[size - 1];
    PixelFormat format;
    format.SetFormat(kFormats[choice % std::size(kFormats)]);
    ImageContainer container;
    if (!container.Create(image, &format, GraphicSystem::System) || !container.SetImage(image))
        return 0;
    Colour const key(0x00FF00FF);
    container.SetDecodeOptions((choice & 0x10) != 0, (choice & 0x20) ? &key : nullptr);
    container.Reload();
    // A second decode reuses the run-length rows.
    container.Reload();
    return 0;
}

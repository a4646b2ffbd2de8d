#include "tests/support/ImageFixture.h"

#include "framework/graphics/Graphic.h"

namespace Ravo::Omk {

ImageSystems::ImageSystems(TestServices& testServices)
    : services(testServices)
{
    graphicSystem = CreateGraphicSystem(nullptr);
    graphicEngine = new MemoryGraphicEngine;
    imageSystem = CreateImageSystem(nullptr);
    engine = new StandardImageEngine;
    if (!graphicSystem || !CreateGraphicEngine(graphicEngine) || !graphicSystem->AddEngine(graphicEngine)
        || !imageSystem || !CreateStandardImageEngine(engine) || !imageSystem->AddEngine(engine))
        ADD_FAILURE() << "the test's graphic and image systems could not be made";
    services.SetGraphicSystem(graphicSystem);
    services.SetImageSystem(imageSystem);
}

ImageSystems::~ImageSystems()
{
    if (imageSystem)
        DestroyResourceSystem(imageSystem);
    services.SetImageSystem(nullptr);
    if (graphicSystem)
        DestroyResourceSystem(graphicSystem);
    services.SetGraphicSystem(nullptr);
}

MemoryGraphicHandle* DecodedPicture::Memory() const
{
    return dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
}

void ImageTest::Decode(DecodedPicture& picture, std::vector<std::uint8_t> bytes, std::uint32_t formatId, bool dither,
    Colour const* keyColour)
{
    picture.bytes = std::move(bytes);
    ASSERT_TRUE(picture.image.Open(picture.bytes.data(), std::uint32_t(picture.bytes.size())));
    PixelFormat format = picture.image.GetPixelFormat();
    if (formatId != PixelFormat::kNone)
        format.SetFormat(formatId);
    ASSERT_TRUE(picture.container.Create(picture.image, &format, GraphicSystem::System));
    ASSERT_TRUE(picture.container.SetImage(picture.image));
    ASSERT_TRUE(picture.container.SetDecodeOptions(dither, keyColour));
    picture.decoded = picture.container.Reload();
    ASSERT_TRUE(picture.container.GetGraphic(picture.graphic));
}

}

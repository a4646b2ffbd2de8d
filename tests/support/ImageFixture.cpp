#include "tests/support/ImageFixture.h"

#include "framework/graphics/Graphic.h"

namespace Ravo::Omk {

ImageSystems::ImageSystems(TestServices& testServices)
    : services(testServices)
{
    graphicSystem = CreateGraphicSystem(nullptr);
    graphicEngine = new MemoryGraphicEngine;
    imageSystem = CreateImageSystem(nullptr);
    engine = new CountingImageEngine;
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

void ExpectPixelsAre(MemoryGraphicHandle const& graphic, std::vector<std::uint8_t> const& reference)
{
    if (reference.size() != std::size_t(graphic.Width()) * graphic.Height() * 3) {
        ADD_FAILURE() << "the reference holds " << reference.size() << " bytes for a " << graphic.Width() << " x "
                      << graphic.Height() << " graphic";
        return;
    }
    int differences = 0;
    for (std::uint32_t y = 0; y < graphic.Height() && differences < 5; ++y) {
        for (std::uint32_t x = 0; x < graphic.Width() && differences < 5; ++x) {
            std::uint8_t const* expected = reference.data() + (std::size_t(y) * graphic.Width() + x) * 3;
            std::uint32_t const want = std::uint32_t(expected[0]) << 16 | expected[1] << 8 | expected[2];
            std::uint32_t const got = graphic.PixelAt(std::int32_t(x), std::int32_t(y));
            if (got != want) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << want;
                ++differences;
            }
        }
    }
}

bool SaveFilledGraphic(Image& image, std::uint32_t formatId, std::uint32_t width, std::uint32_t height,
    std::function<std::uint32_t(std::uint32_t, std::uint32_t)> const& colour)
{
    PixelFormat format;
    format.SetFormat(formatId);
    ImageContainer container;
    Graphic graphic;
    if (!container.Create(width, height, &format, GraphicSystem::System, kRGBColourModel)
        || !container.GetGraphic(graphic))
        return false;
    auto* memory = dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            memory->SetPixelAt(std::int32_t(x), std::int32_t(y), format.PixelFromColourValue(colour(x, y)));
    }
    return container.SetImage(image) && container.Save(true);
}

}

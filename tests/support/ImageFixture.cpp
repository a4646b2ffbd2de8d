/*
 * Runs pictures through the image code on memory-backed graphics, so that tests can check decoded
 * or saved pixels. ImageSystems first installs both systems in the test's services. Decode then
 * takes bytes through an image and a container to a graphic, whose handle Memory returns for
 * ExpectPixelsAre, while SaveFilledGraphic goes the other way, from computed colours to a saved
 * image.
 */
#include "tests/support/ImageFixture.h"

#include "framework/graphics/Graphic.h"
#include "tests/support/PixelsEqual.h"

namespace Ravo::Omk {

ImageSystems::ImageSystems(TestServices& testServices)
    : services(testServices)
    , graphicEngine(new MemoryGraphicEngine)
    , engine(new CountingImageEngine)
{
    graphicSystem = services.AddMemoryGraphics(graphicEngine);
    imageSystem = services.AddImages(engine);
    if (!graphicSystem || !imageSystem)
        ADD_FAILURE() << "the test's graphic and image systems could not be made";
}

ImageSystems::~ImageSystems() = default;

MemoryGraphicHandle* DecodedPicture::Memory() const
{
    return dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
}

void ImageTest::Decode(DecodedPicture& picture, std::vector<std::uint8_t> bytes, std::uint32_t formatId, bool dither,
    Colour const* keyColour)
{
    // The bytes move into the picture before Open takes their address, so the memory lasts beyond
    // this call. As the first member of DecodedPicture they are also destroyed after the image.
    picture.bytes = std::move(bytes);
    // A failed assertion returns from Decode only; the calling test goes on, with decoded still
    // false on a fresh picture.
    ASSERT_TRUE(picture.image.Open(picture.bytes.data(), std::uint32_t(picture.bytes.size())));
    PixelFormat format = picture.image.GetPixelFormat();
    if (formatId != PixelFormat::kNone)
        format.SetFormat(formatId);
    ASSERT_TRUE(picture.container.Create(picture.image, &format, GraphicSystem::System));
    ASSERT_TRUE(picture.container.SetImage(picture.image));
    ASSERT_TRUE(picture.container.SetDecodeOptions(dither, keyColour));
    // A failed reload is recorded, not asserted, so a test can expect damaged data to fail.
    picture.decoded = picture.container.Reload();
    ASSERT_TRUE(picture.container.GetGraphic(picture.graphic));
}

void ExpectPixelsAre(MemoryGraphicHandle const& graphic, std::vector<std::uint8_t> const& reference)
{
    // The loop below reads three bytes for every pixel, so a 4 x 2 graphic needs exactly 24; a
    // shorter reference would be read past its end.
    if (reference.size() != std::size_t(graphic.Width()) * graphic.Height() * 3) {
        ADD_FAILURE() << "the reference holds " << reference.size() << " bytes for a " << graphic.Width() << " x "
                      << graphic.Height() << " graphic";
        return;
    }
    // Both as rows of 32-bit pixels, 0xRRGGBB, for the one comparison of pictures.
    std::size_t const count = std::size_t(graphic.Width()) * graphic.Height();
    std::vector<std::uint32_t> actual(count);
    std::vector<std::uint32_t> expected(count);
    for (std::uint32_t y = 0; y < graphic.Height(); ++y) {
        for (std::uint32_t x = 0; x < graphic.Width(); ++x) {
            std::size_t const i = std::size_t(y) * graphic.Width() + x;
            std::uint8_t const* rgb = reference.data() + i * 3;
            // Bytes FF 80 00 become 0xFF8000, with red highest. The graphic's pixel is taken
            // without conversion, so its format must lay out channels the same way.
            expected[i] = std::uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
            actual[i] = graphic.PixelAt(std::int32_t(x), std::int32_t(y));
        }
    }
    auto const rows = [&](std::vector<std::uint32_t> const& pixels) {
        return PixelRows{reinterpret_cast<std::uint8_t const*>(pixels.data()), int(graphic.Width()),
            int(graphic.Height()), 4, std::ptrdiff_t(graphic.Width()) * 4};
    };
    EXPECT_TRUE(PixelsEqual(rows(actual), rows(expected)));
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
        // The callback gives colour values, which the format turns into pixels.
        for (std::uint32_t x = 0; x < width; ++x)
            memory->SetPixelAt(std::int32_t(x), std::int32_t(y), format.PixelFromColourValue(colour(x, y)));
    }
    // Saving comes after the pixels are written, and is not tried when the image cannot be set.
    return container.SetImage(image) && container.Save(true);
}

}

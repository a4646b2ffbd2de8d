#pragma once
// The graphic system with the memory graphic engine and the image system with the
// standard image engine, installed as the application's for one test.

#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageContainer.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "tests/support/CountingImageEngine.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestServices.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Ravo::Omk {

// The graphic system on the memory engine and the image system on the counting standard
// engine, added to the services (which own and destroy them).
class ImageSystems {
public:
    explicit ImageSystems(TestServices& services);
    ~ImageSystems();

    TestServices& services;
    MemoryGraphicEngine* graphicEngine = nullptr;
    // The standard image engine, counting what it decodes.
    CountingImageEngine* engine = nullptr;
    GraphicSystem* graphicSystem = nullptr;
    ImageSystem* imageSystem = nullptr;
};

// A picture decoded through an image on a memory block and a container of a chosen
// graphic format.
struct DecodedPicture {
    std::vector<std::uint8_t> bytes;
    Image image;
    ImageContainer container;
    Graphic graphic;
    // True when the container's reload decoded the picture.
    bool decoded = false;

    // The container's graphic as a memory picture, or null.
    MemoryGraphicHandle* Memory() const;
};

// Fails the test unless the graphic's pixels are the reference's (bytes red, green, blue per
// pixel, row by row), naming the first difference as PixelsEqual does.
void ExpectPixelsAre(MemoryGraphicHandle const& graphic, std::vector<std::uint8_t> const& reference);

// Saves through the image a graphic of the format filled with the colour values of
// colour(x, y); false when the graphic cannot be made or saved.
bool SaveFilledGraphic(Image& image, std::uint32_t formatId, std::uint32_t width, std::uint32_t height,
    std::function<std::uint32_t(std::uint32_t, std::uint32_t)> const& colour);

class ImageTest : public ReportingTest {
protected:
    // Opens the bytes as an image, makes a container of its size in the format (format id
    // 0: the image's own) with the decode options, and reloads it. The test fails when the
    // image or container cannot be made.
    void Decode(DecodedPicture& picture, std::vector<std::uint8_t> bytes, std::uint32_t formatId,
        bool dither = false, Colour const* keyColour = nullptr);

    ImageSystems m_images{m_services};
};

}

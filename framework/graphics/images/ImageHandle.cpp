/*
 * Supplies the neutral answers of an image whose engine overrides nothing, and keeps the back-link
 * to its container. The container sets and clears that link; DetachContainer starts the break from
 * the image's side.
 */
#include "framework/graphics/images/ImageHandle.h"

#include "framework/graphics/images/ImageContainerHandle.h"

namespace Ravo::Omk {

ImageHandle::ImageHandle(ResourceEngine* engine)
    : ResourceHandle(engine)
{
}

ImageHandle::~ImageHandle() = default;

std::int32_t ImageHandle::GetWidth()
{
    return 0;
}

std::int32_t ImageHandle::GetHeight()
{
    return 0;
}

Point ImageHandle::GetSize()
{
    // Goes through the virtual width and height, so overriding those two is enough.
    return Point(GetWidth(), GetHeight());
}

std::uint32_t ImageHandle::GetDepth()
{
    return kNoDepth;
}

std::uint32_t ImageHandle::GetColourModel()
{
    return 0;
}

bool ImageHandle::HasPalette()
{
    return false;
}

PixelFormat ImageHandle::GetPixelFormat()
{
    return PixelFormat();
}

bool ImageHandle::Load()
{
    return false;
}

bool ImageHandle::Save(bool replaceExisting)
{
    return false;
}

void ImageHandle::Unload()
{
}

bool ImageHandle::Decode(bool dither, Colour const* keyColour)
{
    return false;
}

bool ImageHandle::Encode()
{
    return false;
}

void ImageHandle::DetachContainer()
{
    if (!m_container)
        return;
    ImageContainerHandle* container = m_container;
    container->CloseImage();
    m_container = nullptr;
}

bool ImageHandle::SetContainer(ImageContainerHandle* container, Graphic* graphic)
{
    // The graphic is not kept. ImageContainerHandle::SetImage takes false as a refusal and undoes
    // the attach, which this base never causes.
    m_container = container;
    return true;
}

bool ImageHandle::ClearContainer()
{
    m_container = nullptr;
    return true;
}

}

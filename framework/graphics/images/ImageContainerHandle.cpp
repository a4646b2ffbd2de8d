/*
 * Links one graphic to one image and moves pixels between them through the image's own coding
 * calls. SetImage tells the graphic first and the image handle second, and CloseImage undoes both.
 * A graphic must have been supplied through SetGraphic before an image can be set.
 */
#include "framework/graphics/images/ImageContainerHandle.h"

#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageHandle.h"

namespace Ravo::Omk {

ImageContainerHandle::ImageContainerHandle(ResourceEngine* engine)
    : ResourceHandle(engine)
{
}

ImageContainerHandle::~ImageContainerHandle()
{
    // A virtual call from a destructor does not reach derived overrides, so a derived class must
    // do its own part of closing in its own destructor.
    Close();
}

bool ImageContainerHandle::Reload()
{
    if (!m_graphic || !m_image)
        return false;
    if (!m_image->Load())
        return false;
    bool const wasReadOnly = m_graphic->IsReadOnly();
    if (wasReadOnly && !m_graphic->SetReadOnly(false))
        return false;
    bool const decoded = m_image->Decode(m_dither, m_keyColour.get());
    // Put back before the result is tested, so a failed decode also leaves the graphic read-only
    // as it was.
    if (wasReadOnly)
        m_graphic->SetReadOnly(true);
    if (!decoded)
        return false;
    m_image->Unload();
    return true;
}

bool ImageContainerHandle::Save(bool replaceExisting)
{
    if (!m_graphic || !m_image)
        return false;
    return m_image->Encode() && m_image->Save(replaceExisting) && m_image->Unload();
}

bool ImageContainerHandle::SetImage(Image const& image)
{
    if (!m_graphic)
        return false;
    if (m_image) {
        ImageHandle const* shown = m_image->GetImageHandle();
        ImageHandle const* given = image.GetImageHandle();
        // Ids are compared because the container's Image is a separate front object sharing the
        // handle.
        if (shown && given && shown->Id() == given->Id())
            return true;
        // The old image goes before the new one is tried, so a failure below leaves the container
        // without an image.
        CloseImage();
    }
    std::unique_ptr<Image> made(NewImage(image));
    if (!made)
        return false;
    ImageHandle* handle = made->GetImageHandle();
    if (!handle || !m_graphic->OnImageAttached(handle))
        return false;
    if (!handle->SetContainer(this, m_graphic.get())) {
        m_graphic->OnImageDetached();
        return false;
    }
    m_image = std::move(made);
    return true;
}

bool ImageContainerHandle::CloseImage()
{
    // Told even when no image is set, so the graphic must accept a detach without an attach.
    if (m_graphic)
        m_graphic->OnImageDetached();
    if (m_image) {
        // Unlinked first, so that the image's own close does not call back here.
        std::unique_ptr<Image> image = std::move(m_image);
        if (ImageHandle* handle = image->GetImageHandle())
            handle->ClearContainer();
    }
    return true;
}

bool ImageContainerHandle::GetImage(Image& out)
{
    return m_image && out.OpenShared(*m_image);
}

bool ImageContainerHandle::GetGraphic(Graphic& out)
{
    return m_graphic && out.OpenShared(m_graphic.get());
}

bool ImageContainerHandle::SetDecodeOptions(bool dither, Colour const* keyColour)
{
    m_dither = dither;
    if (keyColour) {
        if (m_keyColour)
            *m_keyColour = *keyColour;
        else
            m_keyColour = std::make_unique<Colour>(*keyColour);
    }
    return true;
}

void ImageContainerHandle::Close()
{
    if (m_image)
        CloseImage();
    m_graphic.reset();
}

Image* ImageContainerHandle::NewImage(Image const& image)
{
    if (!image.GetImageHandle())
        return nullptr;
    auto made = std::make_unique<Image>();
    if (!made->OpenShared(image))
        return nullptr;
    return made.release();
}

}

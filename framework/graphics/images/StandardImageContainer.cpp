/*
 * Ties a container to its image and its graphic: the container makes both front objects, and each
 * keeps a plain pointer back to it. When a surface is restored, the graphic calls the container to
 * reload the picture.
 */
#include "framework/graphics/images/StandardImageContainer.h"

#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "framework/graphics/images/StandardImageHandle.h"

namespace Ravo::Omk {

// Null when the image has no handle or sharing fails; otherwise the caller receives a raw pointer
// released from its unique_ptr.
Image* StandardImageContainerHandle::NewImage(Image const& image)
{
    if (!image.GetImageHandle())
        return nullptr;
    auto made = std::make_unique<StandardImageContainerImage>(this);
    if (!made->OpenShared(image))
        return nullptr;
    return made.release();
}

bool StandardImageContainerHandle::CreateGraphic(GraphicParameters const& parameters)
{
    auto graphic = std::make_unique<StandardImageContainerGraphic>(this);
    GraphicParameters const& p = parameters;
    bool created = false;
    // The first match wins: with both bits and a format set, the graphic is laid over the caller's
    // memory.
    if (p.source)
        created = graphic->Create(p.source, p.width, p.height, p.memory, p.graphicEngine);
    else if (p.bits)
        created = graphic->Create(p.bits, p.width, p.height, &p.pixelFormat, p.pitch, p.memory, p.colourModel,
            p.graphicEngine);
    else if (p.pixelFormat.Id() != PixelFormat::kNone)
        created = graphic->Create(p.width, p.height, &p.pixelFormat, p.memory, p.colourModel, p.graphicEngine);
    else
        created = graphic->Create(p.width, p.height, p.depth, p.memory, p.alphaInfo, p.colourModel, p.graphicEngine);
    if (!created)
        return false;
    // Reached only on success, so a failed creation leaves the container's present graphic alone.
    SetGraphic(std::move(graphic));
    return true;
}

void StandardImageContainerImage::Attach(ResourceHandle* handle)
{
    Image::Attach(handle);
    // Null when the handle is of another kind, so GetStandardHandle must be tested before use.
    m_standardHandle = dynamic_cast<StandardImageHandle*>(handle);
}

void StandardImageContainerGraphic::OnRestored(bool* handled)
{
    // A picture already redrawn elsewhere is not decoded a second time.
    if (!*handled)
        *handled = m_container->Reload();
}

bool StandardImageContainerGraphic::SetReadOnly(bool readOnly)
{
    GraphicHandle* handle = GetGraphicHandle();
    if (!handle)
        return ReportNoHandle();
    return handle->SetReadOnly(readOnly);
}

}

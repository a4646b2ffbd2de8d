/*
 * Forwards picture operations to an image handle that the image system supplies. Apart from the
 * sharing form, the create and open forms gather their arguments into a search criterion and pass
 * it to OpenFile, which asks for the system and lets it find a handle. Attach keeps a typed
 * pointer to the handle, and the later operations test that pointer before they use it.
 */
#include "framework/graphics/images/Image.h"

#include "framework/graphics/images/ImageHandle.h"
#include "framework/graphics/images/ImageSearchCriterion.h"

namespace Ravo::Omk {

Image::Image() = default;

Image::~Image()
{
    ReleaseHandle();
}

void Image::Attach(ResourceHandle* handle)
{
    ImageSystemResource::Attach(handle);
    // The cast gives null for a handle of another kind, so later operations report a missing
    // handle even though the base class was given one.
    m_imageHandle = dynamic_cast<ImageHandle*>(handle);
}

bool Image::OpenFile(ImageSearchCriterion& criterion, std::uint32_t engineId)
{
    ImageSystem* system = SystemToOpen();
    // SystemToOpen has made its report when it answers null, so nothing is added here.
    return system && OpenWith(system, criterion, &engineId);
}

bool Image::Create(Path const& path, PixelFormat const* format, bool replaceExisting, std::uint32_t colourModel,
    std::uint32_t engineId)
{
    ImageSearchCriterion criterion(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    // Reading is turned off because the picture gets its bytes from a later Encode.
    criterion.readContents = false;
    criterion.path = &path;
    criterion.pixelFormat = format;
    criterion.replaceExisting = &replaceExisting;
    criterion.colourModel = &colourModel;
    return OpenFile(criterion, engineId);
}

bool Image::Create(Path const& path, std::uint32_t depth, bool replaceExisting, std::uint32_t colourModel,
    std::uint32_t engineId)
{
    ImageSearchCriterion criterion(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    criterion.readContents = false;
    criterion.path = &path;
    criterion.depth = &depth;
    criterion.replaceExisting = &replaceExisting;
    criterion.colourModel = &colourModel;
    return OpenFile(criterion, engineId);
}

bool Image::Open(void const* data, std::uint32_t length, std::uint32_t engineId)
{
    // Tested ahead of OpenFile, so null data is turned down silently even when a handle is
    // attached already. A length of 0 is passed on as it is.
    if (!data)
        return false;
    ImageSearchCriterion criterion(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    criterion.data = data;
    criterion.dataLength = &length;
    return OpenFile(criterion, engineId);
}

bool Image::Open(File& file, std::uint32_t engineId)
{
    ImageSearchCriterion criterion(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    criterion.file = &file;
    return OpenFile(criterion, engineId);
}

bool Image::Open(Path const& path, std::uint32_t engineId)
{
    ImageSearchCriterion criterion(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    criterion.path = &path;
    return OpenFile(criterion, engineId);
}

bool Image::OpenShared(Image const& other)
{
    return ShareWith(other);
}

std::int32_t Image::GetWidth()
{
    // The comma expression reports first and then yields 0. The value alone does not tell a
    // missing handle from an ImageHandle whose width is 0.
    return m_imageHandle ? m_imageHandle->GetWidth() : (ReportNoHandle(), 0);
}

std::int32_t Image::GetHeight()
{
    return m_imageHandle ? m_imageHandle->GetHeight() : (ReportNoHandle(), 0);
}

Point Image::GetSize()
{
    return m_imageHandle ? m_imageHandle->GetSize() : (ReportNoHandle(), Point());
}

std::uint32_t Image::GetDepth()
{
    return m_imageHandle ? m_imageHandle->GetDepth() : (ReportNoHandle(), 0);
}

std::uint32_t Image::GetColourModel()
{
    return m_imageHandle ? m_imageHandle->GetColourModel() : (ReportNoHandle(), 0);
}

bool Image::HasPalette()
{
    return m_imageHandle ? m_imageHandle->HasPalette() : ReportNoHandle();
}

PixelFormat Image::GetPixelFormat()
{
    return m_imageHandle ? m_imageHandle->GetPixelFormat() : (ReportNoHandle(), PixelFormat());
}

bool Image::Load()
{
    return m_imageHandle ? m_imageHandle->Load() : ReportNoHandle();
}

bool Image::Save(bool replaceExisting)
{
    return m_imageHandle ? m_imageHandle->Save(replaceExisting) : ReportNoHandle();
}

bool Image::Unload()
{
    // The handle's Unload returns nothing, so true says only that there was a handle.
    // ImageContainerHandle::Save relies on this to end its chain of conditions.
    if (!m_imageHandle)
        return ReportNoHandle();
    m_imageHandle->Unload();
    return true;
}

bool Image::Decode(bool dither, Colour const* keyColour)
{
    return m_imageHandle ? m_imageHandle->Decode(dither, keyColour) : ReportNoHandle();
}

bool Image::Encode()
{
    return m_imageHandle ? m_imageHandle->Encode() : ReportNoHandle();
}

}

/*
 * Builds the search criteria for a graphic and its image, has the image system open a container
 * handle for them, and forwards later calls to that handle. The forms that start from an Image
 * pass through CreateFrom and those that start from a path through OpenPath; the forms with engine
 * ids call OpenWith themselves. Criteria hold addresses of the arguments, so each is built and
 * used within one call.
 */
#include "framework/graphics/images/ImageContainer.h"

#include "framework/core/Error.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageContainerHandle.h"
#include "framework/graphics/images/ImageHandle.h"
#include "framework/graphics/images/ImageSearchCriterion.h"

namespace Ravo::Omk {

namespace {

// A container criterion; its contents are always read.
ImageSearchCriterion ContainerCriterion()
{
    ImageSearchCriterion criterion(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    // Image's own forms leave the kind at its default, so this setting is what asks for a
    // container. readContents is not touched here, whereas Image's create forms turn it off.
    criterion.kind = ImageSearchCriterion::kContainer;
    return criterion;
}

}

ImageContainer::ImageContainer() = default;

ImageContainer::~ImageContainer()
{
    ReleaseHandle();
}

void ImageContainer::Attach(ResourceHandle* handle)
{
    ImageSystemResource::Attach(handle);
    // Null for a handle of another kind; the forwarding calls below test this pointer, not the
    // base class's handle.
    m_containerHandle = dynamic_cast<ImageContainerHandle*>(handle);
}

bool ImageContainer::CreateFrom(Image const& source, ImageSearchCriterion& criterion)
{
    // Tested before the source, so when a handle is attached and the source has none, the one
    // report is kAlreadyOpen and not kNoHandle.
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!source.GetImageHandle())
        return ReportNoHandle();
    ImageSystem* system = SystemToOpen();
    if (!system)
        return false;
    // The criterion gets the source's handle, not the Image front object. The callers have set
    // memory and, where given, format or depth; none of them takes an engine id, hence the null
    // below.
    criterion.image = source.GetImageHandle();
    return OpenWith(system, criterion, nullptr);
}

bool ImageContainer::Create(Image const& source, GraphicSystem::Memory memory)
{
    ImageSearchCriterion criterion = ContainerCriterion();
    criterion.memory = &memory;
    return CreateFrom(source, criterion);
}

bool ImageContainer::Create(Image const& source, PixelFormat const* format, GraphicSystem::Memory memory)
{
    ImageSearchCriterion criterion = ContainerCriterion();
    criterion.memory = &memory;
    criterion.pixelFormat = format;
    return CreateFrom(source, criterion);
}

bool ImageContainer::Create(Image const& source, std::uint32_t depth, GraphicSystem::Memory memory)
{
    ImageSearchCriterion criterion = ContainerCriterion();
    criterion.memory = &memory;
    // The address is stored whatever the value, so a depth of 0 is still handed over as given.
    criterion.depth = &depth;
    return CreateFrom(source, criterion);
}

bool ImageContainer::Create(void* bits, std::uint32_t width, std::uint32_t height, PixelFormat const* format,
    std::int32_t pitch, GraphicSystem::Memory memory, std::uint32_t colourModel, std::uint32_t graphicEngineId,
    std::uint32_t engineId)
{
    // The system is asked for first, so an attached handle or a missing system is reported ahead
    // of a bad argument. The checks below stop at the first failure, which keeps to one report a
    // call.
    ImageSystem* system = SystemToOpen();
    if (!system)
        return false;
    if (width == 0)
        return ReportFailure(GraphicSystemError::kNoWidth);
    if (height == 0)
        return ReportFailure(GraphicSystemError::kNoHeight);
    if (colourModel == 0)
        return ReportFailure(GraphicSystemError::kBadColourModel);
    if (memory == GraphicSystem::NoMemory)
        return ReportFailure(GraphicSystemError::kBadMemory);
    // The pitch is turned into pixels at the format's depth. At two bytes a pixel, a pitch of 200
    // holds 100 pixels, so a width of 100 passes and 101 is refused. A pitch of 0 skips the test,
    // and a null format is measured as kNoDepth.
    if (pitch != 0 && PixelsForBytes(pitch, format ? format->depthCode : kNoDepth) < width)
        return ReportFailure(GraphicSystemError::kBadPitch);
    ImageSearchCriterion criterion = ContainerCriterion();
    // The field takes the address of the parameter, so it is set even when bits itself is null.
    criterion.bits = &bits;
    criterion.width = &width;
    criterion.height = &height;
    criterion.pixelFormat = format;
    // Set only for a real pitch, so that 0 reaches the system as not given and not as rows of zero
    // bytes.
    if (pitch != 0)
        criterion.pitch = &pitch;
    criterion.memory = &memory;
    criterion.colourModel = &colourModel;
    criterion.graphicEngine = &graphicEngineId;
    return OpenWith(system, criterion, &engineId);
}

bool ImageContainer::Create(GraphicSystemResource const& source, std::uint32_t width, std::uint32_t height,
    GraphicSystem::Memory memory, std::uint32_t graphicEngineId, std::uint32_t engineId)
{
    ImageSystem* system = SystemToOpen();
    if (!system)
        return false;
    ImageSearchCriterion criterion = ContainerCriterion();
    // No format or colour model goes in, since the new graphic is to be like the source. Width and
    // height are passed on as given, 0 included.
    criterion.source = &source;
    criterion.width = &width;
    criterion.height = &height;
    criterion.memory = &memory;
    criterion.graphicEngine = &graphicEngineId;
    return OpenWith(system, criterion, &engineId);
}

bool ImageContainer::Create(std::uint32_t width, std::uint32_t height, PixelFormat const* format,
    GraphicSystem::Memory memory, std::uint32_t colourModel, std::uint32_t graphicEngineId, std::uint32_t engineId)
{
    ImageSystem* system = SystemToOpen();
    if (!system)
        return false;
    ImageSearchCriterion criterion = ContainerCriterion();
    // The same fields as in the form on the caller's pixels, without bits and pitch.
    criterion.width = &width;
    criterion.height = &height;
    criterion.pixelFormat = format;
    criterion.memory = &memory;
    criterion.colourModel = &colourModel;
    criterion.graphicEngine = &graphicEngineId;
    return OpenWith(system, criterion, &engineId);
}

bool ImageContainer::Create(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
    GraphicSystem::Memory memory, PixelFormat::AlphaInfo alphaInfo, std::uint32_t colourModel,
    std::uint32_t graphicEngineId, std::uint32_t engineId)
{
    ImageSystem* system = SystemToOpen();
    if (!system)
        return false;
    ImageSearchCriterion criterion = ContainerCriterion();
    criterion.width = &width;
    criterion.height = &height;
    criterion.depth = &depth;
    criterion.memory = &memory;
    criterion.alphaInfo = &alphaInfo;
    criterion.colourModel = &colourModel;
    criterion.graphicEngine = &graphicEngineId;
    return OpenWith(system, criterion, &engineId);
}

bool ImageContainer::OpenPath(ImageSearchCriterion& criterion)
{
    ImageSystem* system = SystemToOpen();
    return system && OpenWith(system, criterion, nullptr);
}

bool ImageContainer::Open(Path const& path, GraphicSystem::Memory memory, bool dither, Colour const* keyColour)
{
    ImageSearchCriterion criterion = ContainerCriterion();
    criterion.path = &path;
    criterion.memory = &memory;
    // dither goes by address and so counts as given even when false; keyColour is already a
    // pointer, and null leaves it not given.
    criterion.dither = &dither;
    criterion.keyColour = keyColour;
    return OpenPath(criterion);
}

bool ImageContainer::Open(Path const& path, PixelFormat const* format, GraphicSystem::Memory memory, bool dither,
    Colour const* keyColour)
{
    ImageSearchCriterion criterion = ContainerCriterion();
    criterion.path = &path;
    criterion.pixelFormat = format;
    criterion.memory = &memory;
    criterion.dither = &dither;
    criterion.keyColour = keyColour;
    return OpenPath(criterion);
}

bool ImageContainer::Open(Path const& path, std::uint32_t depth, GraphicSystem::Memory memory, bool dither,
    Colour const* keyColour)
{
    ImageSearchCriterion criterion = ContainerCriterion();
    criterion.path = &path;
    criterion.depth = &depth;
    criterion.memory = &memory;
    criterion.dither = &dither;
    criterion.keyColour = keyColour;
    return OpenPath(criterion);
}

bool ImageContainer::OpenShared(ImageContainer const& other)
{
    return ShareWith(other);
}

bool ImageContainer::SetImage(Image const& image)
{
    // ImageContainerHandle also answers false, without a report of its own, when it has no
    // graphic, so false does not always mean a missing handle.
    return m_containerHandle ? m_containerHandle->SetImage(image) : ReportNoHandle();
}

bool ImageContainer::CloseImage()
{
    return m_containerHandle ? m_containerHandle->CloseImage() : ReportNoHandle();
}

bool ImageContainer::GetImage(Image& out)
{
    return m_containerHandle ? m_containerHandle->GetImage(out) : ReportNoHandle();
}

bool ImageContainer::Reload()
{
    return m_containerHandle ? m_containerHandle->Reload() : ReportNoHandle();
}

bool ImageContainer::Save(bool replaceExisting)
{
    return m_containerHandle ? m_containerHandle->Save(replaceExisting) : ReportNoHandle();
}

bool ImageContainer::GetGraphic(Graphic& out)
{
    return m_containerHandle ? m_containerHandle->GetGraphic(out) : ReportNoHandle();
}

bool ImageContainer::SetDecodeOptions(bool dither, Colour const* keyColour)
{
    // ImageContainerHandle only stores the options: the graphic keeps its pixels until the next
    // Reload passes them to the decode. A null key colour keeps the one stored before.
    return m_containerHandle ? m_containerHandle->SetDecodeOptions(dither, keyColour) : ReportNoHandle();
}

}

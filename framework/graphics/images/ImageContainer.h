#pragma once

#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/ImageSystemResource.h"

#include <cstdint>

namespace Ravo::Omk {

class Graphic;
class GraphicSystemResource;
class Image;
class ImageContainerHandle;
class Path;

// A graphic paired with the image it is decoded from: created or opened through the
// image system, it forwards every operation to its container handle. Without a handle
// each operation reports ResourceSystemError::kNoHandle and answers false. The destructor releases
// the handle.
class ImageContainer : public ImageSystemResource {
public:
    ImageContainer();
    ~ImageContainer() override;

    // Keeps the handle and its view as a container handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;
    ImageContainerHandle* GetContainerHandle() const { return m_containerHandle; }

    // The create and open forms answer false after one report: ResourceSystemError::kAlreadyOpen
    // when a handle is attached already (it stays), kNoSystem without an image system,
    // kOpenFailed when the system gives no handle. engineId picks the image engine and graphicEngineId the
    // graphic engine; each family's id means any.

    // A graphic shaped after an open image (ResourceSystemError::kNoHandle when it has
    // none), of its
    // format, of the given format, or of a depth code; no image is shown yet.
    virtual bool Create(Image const& source, GraphicSystem::Memory memory);
    virtual bool Create(Image const& source, PixelFormat const* format, GraphicSystem::Memory memory);
    virtual bool Create(Image const& source, std::uint32_t depth, GraphicSystem::Memory memory);
    // A graphic on the caller's pixels. GraphicSystemError::kNoWidth, kNoHeight,
    // kBadColourModel and kBadMemory for a width, height, colour model or memory of 0, and
    // kBadPitch for a pitch (0: not given) that holds fewer pixels than the width.
    virtual bool Create(void* bits, std::uint32_t width, std::uint32_t height, PixelFormat const* format,
        std::int32_t pitch, GraphicSystem::Memory memory, std::uint32_t colourModel,
        std::uint32_t graphicEngineId = GraphicSystem::kId, std::uint32_t engineId = ImageSystem::kId);
    // A graphic like an open Graphic or Viewport.
    virtual bool Create(GraphicSystemResource const& source, std::uint32_t width, std::uint32_t height,
        GraphicSystem::Memory memory, std::uint32_t graphicEngineId = GraphicSystem::kId,
        std::uint32_t engineId = ImageSystem::kId);
    // A graphic of a size and format.
    virtual bool Create(std::uint32_t width, std::uint32_t height, PixelFormat const* format,
        GraphicSystem::Memory memory, std::uint32_t colourModel, std::uint32_t graphicEngineId = GraphicSystem::kId,
        std::uint32_t engineId = ImageSystem::kId);
    // A graphic of a size and depth code.
    virtual bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t depth, GraphicSystem::Memory memory,
        PixelFormat::AlphaInfo alphaInfo, std::uint32_t colourModel, std::uint32_t graphicEngineId = GraphicSystem::kId,
        std::uint32_t engineId = ImageSystem::kId);
    // The picture file at the path decoded into a graphic of its own size: of the image's
    // format, of the given format, or of a depth code. A picture that does not decode
    // opens no container (ResourceSystemError::kOpenFailed after the codec's report).
    virtual bool Open(Path const& path, GraphicSystem::Memory memory, bool dither, Colour const* keyColour);
    virtual bool Open(Path const& path, PixelFormat const* format, GraphicSystem::Memory memory, bool dither,
        Colour const* keyColour);
    virtual bool Open(Path const& path, std::uint32_t depth, GraphicSystem::Memory memory, bool dither,
        Colour const* keyColour);
    // Shares the other's handle; ResourceSystemError::kNoHandle when it has none,
    // kReopenFailed when the share fails.
    virtual bool OpenShared(ImageContainer const& other);

    virtual bool SetImage(Image const& image);
    virtual bool CloseImage();
    virtual bool GetImage(Image& out);
    virtual bool Reload();
    virtual bool Save(bool replaceExisting);
    virtual bool GetGraphic(Graphic& out);
    virtual bool SetDecodeOptions(bool dither, Colour const* keyColour);

private:
    bool CreateFrom(Image const& source, ImageSearchCriterion& criterion);
    bool OpenPath(ImageSearchCriterion& criterion);

    ImageContainerHandle* m_containerHandle = nullptr;
};

}

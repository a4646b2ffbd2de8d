#pragma once

#include "framework/core/Point.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/ImageSystemResource.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class ImageHandle;
class Path;

// A picture file: created or opened through the image system, it forwards every
// operation to its image handle. Without a handle each operation reports
// ResourceSystemError::kNoHandle and answers 0, false or a cleared format. The destructor releases
// the handle.
class Image : public ImageSystemResource {
public:
    Image();
    ~Image() override;

    // Keeps the handle and its view as an image handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;
    ImageHandle* GetImageHandle() const { return m_imageHandle; }

    // The create and open forms answer false after one report: ResourceSystemError::kAlreadyOpen
    // when a handle is attached already (it stays), kNoSystem without an image system,
    // kOpenFailed when the system gives no handle. engineId picks the engine; the family's id means any.

    // A new file at the path for a picture of the format (null: not given), made (and
    // emptied when replaceExisting) at once; its bytes come from an encode.
    virtual bool Create(Path const& path, PixelFormat const* format, bool replaceExisting, std::uint32_t colourModel,
        std::uint32_t engineId = ImageSystem::kId);
    // The same for a depth code.
    virtual bool Create(Path const& path, std::uint32_t depth, bool replaceExisting, std::uint32_t colourModel,
        std::uint32_t engineId = ImageSystem::kId);
    // A whole image file in the caller's memory, which must stay while the image is open.
    // Null data answers false without a report.
    virtual bool Open(void const* data, std::uint32_t length, std::uint32_t engineId = ImageSystem::kId);
    virtual bool Open(File& file, std::uint32_t engineId = ImageSystem::kId);
    virtual bool Open(Path const& path, std::uint32_t engineId = ImageSystem::kId);
    // Shares the other's handle; ResourceSystemError::kNoHandle when it has none,
    // kReopenFailed when the share fails.
    virtual bool OpenShared(Image const& other);

    virtual std::int32_t GetWidth();
    virtual std::int32_t GetHeight();
    virtual Point GetSize();
    virtual std::uint32_t GetDepth();
    virtual std::uint32_t GetColourModel();
    virtual bool HasPalette();
    virtual PixelFormat GetPixelFormat();
    virtual bool Load();
    virtual bool Save(bool replaceExisting);
    // True when a handle is attached.
    virtual bool Unload();
    virtual bool Decode(bool dither, Colour const* keyColour);
    virtual bool Encode();

private:
    bool OpenFile(ImageSearchCriterion& criterion, std::uint32_t engineId);

    ImageHandle* m_imageHandle = nullptr;
};

}

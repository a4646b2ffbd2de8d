#pragma once

#include "framework/core/Point.h"
#include "framework/core/ResourceHandle.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/storage/Path.h"

#include <cstdint>

namespace Ravo::Omk {

class Graphic;
class ImageContainerHandle;

// The engine side of one picture file: its path, and the container that shows it. The
// base answers 0, false or a cleared format everywhere; engines derive the real images.
class ImageHandle : public ResourceHandle {
public:
    explicit ImageHandle(ResourceEngine* engine);
    ~ImageHandle() override;

    virtual std::int32_t GetWidth();
    virtual std::int32_t GetHeight();
    virtual Point GetSize();
    // The depth code of the image's pixel format.
    virtual std::uint32_t GetDepth();
    virtual std::uint32_t GetColourModel();
    virtual bool HasPalette();
    virtual PixelFormat GetPixelFormat();
    // Brings the file's bytes into memory and reads the header.
    virtual bool Load();
    // Writes the image's bytes to its file.
    virtual bool Save(bool replaceExisting);
    // Drops the bytes.
    virtual void Unload();
    // Decodes the loaded bytes into the graphic of the container on the back-link.
    virtual bool Decode(bool dither, Colour const* keyColour);
    // Encodes the container's graphic into the image's bytes.
    virtual bool Encode();
    // Asks the container on the back-link, if any, to close its image and forgets it.
    virtual void DetachContainer();
    // Stores the back-link; true.
    virtual bool SetContainer(ImageContainerHandle* container, Graphic* graphic);
    // Clears the back-link; true.
    virtual bool ClearContainer();

    Path const& GetPath() const { return m_path; }
    ImageContainerHandle* Container() const { return m_container; }

protected:
    Path m_path;
    ImageContainerHandle* m_container = nullptr;
};

}

#pragma once

#include "framework/core/ResourceHandle.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/Graphic.h"

#include <memory>

namespace Ravo::Omk {

class Image;
class ImageHandle;

// The graphic of an image container, which an image is decoded into.
class ImageContainerGraphic : public Graphic {
public:
    // Sets the read-only flag of the graphic's handle.
    virtual bool SetReadOnly(bool readOnly) = 0;
    // Asked before an image is linked to the container; false refuses it.
    virtual bool OnImageAttached(ImageHandle* image) = 0;
    // Told when the image is unlinked.
    virtual bool OnImageDetached() = 0;
};

// The engine side of an image container: it owns its graphic and its own Image front
// object on the image shown, and the decode options. It holds no image bytes between
// calls: Reload and Save load, use and unload them.
class ImageContainerHandle : public ResourceHandle {
public:
    explicit ImageContainerHandle(ResourceEngine* engine);
    // Closes the image and deletes the graphic when Close has not.
    ~ImageContainerHandle() override;

    // Loads the image and decodes it into the graphic (writable for the time of the
    // decode), then unloads it. False without graphic or image, or when a step failed;
    // a failed decode leaves the image loaded.
    virtual bool Reload();
    // Encodes the graphic into the image, saves and unloads it; the first failure stops.
    virtual bool Save(bool replaceExisting);
    // Shows the image: true at once when it is on the handle shown already; else the
    // current image is closed and a front object of the container's own opened on it.
    virtual bool SetImage(Image const& image);
    // Unlinks and deletes the container's image front object; true.
    virtual bool CloseImage();
    // Shares the container's image with out; false without one.
    virtual bool GetImage(Image& out);
    // Shares the container's graphic with out; false without one.
    virtual bool GetGraphic(Graphic& out);
    // Stores dither, and a copy of the key colour unless it is null; true.
    virtual bool SetDecodeOptions(bool dither, Colour const* keyColour);
    // Closes the image and deletes the graphic.
    virtual void Close();
    // A new front object of the container's own, sharing the image's handle; null when
    // the image has none or the share fails.
    virtual Image* NewImage(Image const& image);

    Image* GetImageObject() const { return m_image.get(); }
    ImageContainerGraphic* GetGraphicObject() const { return m_graphic.get(); }
    bool Dither() const { return m_dither; }
    Colour const* KeyColour() const { return m_keyColour.get(); }

protected:
    // Takes the graphic (owned).
    void SetGraphic(std::unique_ptr<ImageContainerGraphic> graphic) { m_graphic = std::move(graphic); }

private:
    std::unique_ptr<Image> m_image;
    std::unique_ptr<ImageContainerGraphic> m_graphic;
    bool m_dither = false;
    std::unique_ptr<Colour> m_keyColour;
};

}

#pragma once

#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageContainerHandle.h"

namespace Ravo::Omk {

struct GraphicParameters;
class StandardImageContainerHandle;
class StandardImageHandle;

// The container handle of the standard image engine.
class StandardImageContainerHandle : public ImageContainerHandle {
public:
    using ImageContainerHandle::ImageContainerHandle;

    // A StandardImageContainerImage of this container's, sharing the image's handle.
    Image* NewImage(Image const& image) override;
    // Makes the container's graphic by the first form that applies: like a source, on
    // caller memory, by size and format, by size and depth. False when it fails.
    virtual bool CreateGraphic(GraphicParameters const& parameters);
};

// The image front object that a standard container owns.
class StandardImageContainerImage : public Image {
public:
    explicit StandardImageContainerImage(StandardImageContainerHandle* container)
        : m_container(container)
    {
    }

    // Keeps the handle as an image handle and as a standard image handle.
    void Attach(ResourceHandle* handle) override;

    StandardImageContainerHandle* Container() const { return m_container; }
    StandardImageHandle* GetStandardHandle() const { return m_standardHandle; }

private:
    StandardImageContainerHandle* m_container;
    StandardImageHandle* m_standardHandle = nullptr;
};

// The graphic of a standard container: when its surface was restored, it decodes its
// picture again.
class StandardImageContainerGraphic : public ImageContainerGraphic {
public:
    explicit StandardImageContainerGraphic(StandardImageContainerHandle* container)
        : m_container(container)
    {
    }

    // Unless another Graphic redrew the picture, reloads the container and marks the
    // event handled when that succeeded.
    void OnRestored(bool* handled) override;
    // ResourceSystemError::kNoHandle and false without a handle.
    bool SetReadOnly(bool readOnly) override;
    bool OnImageAttached(ImageHandle* image) override { return true; }
    bool OnImageDetached() override { return true; }

    StandardImageContainerHandle* Container() const { return m_container; }

private:
    StandardImageContainerHandle* m_container;
};

}

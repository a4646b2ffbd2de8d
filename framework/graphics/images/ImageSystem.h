#pragma once

#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

// The resource system of picture files (id 0x2000000, "Image System"): images and the
// containers that pair a graphic with an image.
class ImageSystem : public ResourceSystem {
public:
    // The family's id, also the engine id that stands for any image engine.
    static constexpr std::uint32_t kId = 0x2000000;

    ImageSystem();

    // A criterion that is not an image criterion reports ImageSystemError::kNotImageCriterion;
    // a kind other
    // than image or container gets null without a report. A handle of the wrong class for
    // the kind is closed again. Null on failure.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // After the base step, a handle that nothing references any more lets go of what it
    // holds: an image its bytes and its container, a container its image and graphic.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;
};

// Initialises the given system, or a new one when given is null; null on failure
// (reported), having deleted only a system made here. The caller owns the result.
ImageSystem* CreateImageSystem(ImageSystem* given);

// The common base of the image family's engines; it keeps every engine default.
class ImageEngine : public ResourceEngine {
public:
    using ResourceEngine::ResourceEngine;
};

}

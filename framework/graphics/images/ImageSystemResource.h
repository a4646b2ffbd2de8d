#pragma once

#include "framework/core/Resource.h"

#include <cstdint>

namespace Ravo::Omk {

class ImageSearchCriterion;
class ImageSystem;

// The common base of the image system's front objects, Image and ImageContainer: the
// steps of their create, open and share operations.
class ImageSystemResource : public Resource {
protected:
    // The application's image system when this object may open: reports
    // ResourceSystemError::kAlreadyOpen when a handle is attached and kNoSystem without an
    // image system, and returns null then.
    ImageSystem* SystemToOpen() const;
    // Opens through the system with the engine filter of engineId (none for the family's
    // id) and attaches the handle; ResourceSystemError::kOpenFailed when no handle came
    // back.
    bool OpenWith(ImageSystem* system, ImageSearchCriterion& criterion, std::uint32_t const* engineId);
    // Shares the other's handle: ResourceSystemError::kAlreadyOpen when attached, kNoHandle
    // when the other has none, kNoSystem without an image system, kReopenFailed when the
    // share fails.
    bool ShareWith(ImageSystemResource const& other);
};

}

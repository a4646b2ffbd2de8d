/*
 * Holds the steps that the image front objects share when they open or share a handle.
 * SystemToOpen checks first that the object is free and a system exists; its result then goes to
 * OpenWith, or is used inside ShareWith.
 */
#include "framework/graphics/images/ImageSystemResource.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/graphics/images/ImageSearchCriterion.h"
#include "framework/graphics/images/ImageSystem.h"

namespace Ravo::Omk {

ImageSystem* ImageSystemResource::SystemToOpen() const
{
    if (Handle())
        return ReportFailureNull(ResourceSystemError::kAlreadyOpen);
    ImageSystem* system = ApplicationServices::CurrentImageSystem();
    if (!system)
        return ReportFailureNull(ResourceSystemError::kNoSystem);
    return system;
}

bool ImageSystemResource::OpenWith(ImageSystem* system, ImageSearchCriterion& criterion, std::uint32_t const* engineId)
{
    // A null engineId or the family's id leaves the criterion without an engine filter.
    if (engineId && *engineId != ImageSystem::kId)
        criterion.SetEngineFilter(engineId);
    return OpenThrough(system, criterion);
}

bool ImageSystemResource::ShareWith(ImageSystemResource const& other)
{
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!other.Handle())
        return ReportNoHandle();
    // This object is known to be free by now, so null here means there is no image system.
    ImageSystem* system = SystemToOpen();
    return system && ShareThrough(system, other.Handle());
}

}

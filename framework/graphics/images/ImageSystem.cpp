/*
 * Opens images and image containers through the base resource system, then checks that the handle
 * it got has the class the criterion's kind calls for. The base does the opening, so this code
 * only rejects bad criteria beforehand and mismatched handles afterwards. Closing adds one step,
 * taken once the last reference is gone.
 */
#include "framework/graphics/images/ImageSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/images/ImageContainerHandle.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/ImageHandle.h"
#include "framework/graphics/images/ImageSearchCriterion.h"

namespace Ravo::Omk {

ImageSystem::ImageSystem()
    : ResourceSystem(kId, String(DefaultResourceName("Image System")))
{
}

ResourceHandle* ImageSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* imageCriterion = dynamic_cast<ImageSearchCriterion const*>(&criterion);
    if (!imageCriterion)
        return ReportFailureNull(ImageSystemError::kNotImageCriterion);
    std::uint32_t const kind = imageCriterion->kind;
    // An unknown kind is turned away before the base opens anything, so there is nothing to undo.
    if (kind != ImageSearchCriterion::kImage && kind != ImageSearchCriterion::kContainer)
        return nullptr;
    ResourceHandle* handle = ResourceSystem::Open(criterion, resource);
    if (!handle)
        return nullptr;
    bool const rightClass = kind == ImageSearchCriterion::kImage ? dynamic_cast<ImageHandle*>(handle) != nullptr
                                                                 : dynamic_cast<ImageContainerHandle*>(handle) != nullptr;
    if (rightClass)
        return handle;
    // The base has already opened this handle for the resource, so it must be closed here or its
    // reference would stay behind.
    Close(handle, resource);
    return nullptr;
}

bool ImageSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    // Other users still hold the handle, so its contents must stay.
    if (handle->ReferenceCount() != 0)
        return true;
    if (auto* image = dynamic_cast<ImageHandle*>(handle)) {
        image->Unload();
        image->DetachContainer();
    } else if (auto* container = dynamic_cast<ImageContainerHandle*>(handle)) {
        container->Close();
    }
    return true;
}

ImageSystem* CreateImageSystem(ImageSystem* given)
{
    return CreateOnBase(given, [](ImageSystem* system) { return CreateResourceSystem(system) != nullptr; });
}

}

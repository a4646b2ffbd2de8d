/*
 * Lets the standard engine make the handle first and notes the path afterwards, so a request that
 * gave no handle leaves no entry, nor does a criterion of another type or kind or without a path.
 */
#include "tests/support/CountingImageEngine.h"

#include "framework/graphics/images/ImageSearchCriterion.h"
#include "framework/storage/Path.h"

namespace Ravo::Omk {

ResourceHandle* CountingImageEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    ResourceHandle* const handle = StandardImageEngine::NewHandle(criterion, resource);
    auto const* const image = dynamic_cast<ImageSearchCriterion const*>(&criterion);
    if (handle != nullptr && image != nullptr && image->kind == ImageSearchCriterion::kContainer
        && image->path != nullptr)
        decodedPaths.push_back(image->path->FullText(true, false).CStr());
    return handle;
}

}

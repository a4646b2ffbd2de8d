#pragma once

#include "framework/graphics/images/StandardImageEngine.h"

#include <string>
#include <vector>

namespace Ravo::Omk {

// The standard image engine that keeps the path of every picture file it decoded into a
// container, in order.
class CountingImageEngine : public StandardImageEngine {
public:
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;

    // The full texts of the decoded files' paths.
    std::vector<std::string> decodedPaths;
};

}

/*
 * Hands both arguments to the base class; every other field keeps its default.
 */
#include "framework/graphics/images/ImageSearchCriterion.h"

namespace Ravo::Omk {

ImageSearchCriterion::ImageSearchCriterion(std::uint32_t systemId, std::uint32_t searchMode)
    : ResourceSearchCriterion(systemId, searchMode)
{
}

}

/*
 * Fixes the system id and the plain search mode, so callers supply only the kind.
 */
#include "framework/graphics/GraphicSearchCriterion.h"

namespace Ravo::Omk {

GraphicSearchCriterion::GraphicSearchCriterion(std::uint32_t criterionKind)
    : ResourceSearchCriterion(GraphicSystem::kId, kPlainSearch)
    , kind(criterionKind)
{
}

}

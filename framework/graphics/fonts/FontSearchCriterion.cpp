/*
 * Sets up a request under FontSystem's id; for HasDescription one non-null field is enough, even
 * one pointing to 0 or false.
 */
#include "framework/graphics/fonts/FontSearchCriterion.h"

#include "framework/graphics/fonts/FontSystem.h"

namespace Ravo::Omk {

FontSearchCriterion::FontSearchCriterion(std::uint32_t criterionKind, std::uint32_t searchMode)
    : ResourceSearchCriterion(FontSystem::kId, searchMode)
    , kind(criterionKind)
{
}

bool FontSearchCriterion::HasDescription() const
{
    return face || size || width || cellHeight || sizeInPixels || style || textColour || backgroundColour;
}

}

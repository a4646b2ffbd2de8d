/*
 * Stores the target system's id and the search mode; the engine filter stays null until set.
 */
#include "framework/core/ResourceSearchCriterion.h"

namespace Ravo::Omk {

ResourceSearchCriterion::ResourceSearchCriterion(std::uint32_t systemId, std::uint32_t searchMode)
    : m_searchMode(searchMode)
    , m_systemId(systemId)
{
}

ResourceSearchCriterion::~ResourceSearchCriterion() = default;

}

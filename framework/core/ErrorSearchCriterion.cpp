/*
 * Addresses the search to the error system's id; the caller fills in the pointers afterwards.
 */
#include "framework/core/ErrorSearchCriterion.h"

#include "framework/core/ErrorSystem.h"

namespace Ravo::Omk {

ErrorSearchCriterion::ErrorSearchCriterion(bool newError)
    : ResourceSearchCriterion(ErrorSystem::kId, kPlainSearch)
    , m_newError(newError)
{
}

ErrorSearchCriterion::~ErrorSearchCriterion() = default;

}

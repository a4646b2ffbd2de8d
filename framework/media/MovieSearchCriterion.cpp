/*
 * Ties a criterion to the movie system's id and leaves the caller to fill in its pointers.
 */
#include "framework/media/MovieSearchCriterion.h"

#include "framework/media/MovieSystem.h"

namespace Ravo::Omk {

MovieSearchCriterion::MovieSearchCriterion(Kind wanted)
    : ResourceSearchCriterion(MovieSystem::kId, kPlainSearch)
    , kind(wanted)
{
}

}

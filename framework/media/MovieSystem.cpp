/*
 * Opens movies and controllers, and lets opens of the same path with the same flags share one
 * movie handle. Open checks the criterion and searches m_openMovies; what it cannot share goes on
 * to the base class. PostOpen puts movie handles in that list and PreClose takes them out, so a
 * handle can be shared only between those two steps.
 */
#include "framework/media/MovieSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/media/HandleList.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/MovieHandle.h"
#include "framework/media/MovieSearchCriterion.h"
#include "framework/storage/Path.h"

#include <optional>

namespace Ravo::Omk {

MovieSystem::MovieSystem()
    : ResourceSystem(kId, String(DefaultResourceName("Movie System")))
{
}

MovieSystem::~MovieSystem()
{
    m_openMovies.clear();
}

ResourceHandle* MovieSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* movie = dynamic_cast<MovieSearchCriterion const*>(&criterion);
    if (!movie)
        return ResourceSystem::Open(criterion, resource);
    if (movie->kind == MovieSearchCriterion::kController) {
        if (!movie->viewport && !movie->source && !movie->size)
            return ReportFailureNull(MovieSystemError::kNoControllerTarget);
        return ResourceSystem::Open(criterion, resource);
    }
    // Only the presence of the flags is tested here: a pointer to false counts as given.
    if (!movie->create || !movie->keepFileOpen || !movie->stream)
        return ReportFailureNull(MovieSystemError::kMissingFlag);
    std::optional<Path> const wanted = WantedPath(*movie, *movie->create);
    if (!wanted)
        return ReportFailureNull(MovieSystemError::kNoFileOrPath);
    // A create always makes a new movie: sharing an open one would hand its caller the
    // movie of the file instead of the new one asked for.
    if (*movie->create)
        return ResourceSystem::Open(criterion, resource);
    // A match that cannot be reopened is an error; the open does not fall back to a second handle
    // for the same file.
    if (MovieHandle* open = FindShareable(m_openMovies, *wanted, *movie->keepFileOpen, *movie->stream)) {
        if (ResourceHandle* shared = Reopen(open, resource))
            return shared;
        return ReportFailureNull(ResourceSystemError::kReopenFailed, Name());
    }
    return ResourceSystem::Open(criterion, resource);
}

bool MovieSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
    ResourceHandle* handle)
{
    // A controller handle fails the cast and stays out of the list, so no search can find it for
    // sharing.
    if (auto* movie = dynamic_cast<MovieHandle*>(handle))
        m_openMovies.push_back(movie);
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool MovieSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    // The count is read after the base step has agreed. A count still at 1 keeps the handle listed
    // for later opens to share; at 0 it must leave, or Open could hand out a handle that is being
    // closed.
    if (handle->ReferenceCount() == 0 && dynamic_cast<MovieHandle*>(handle))
        RemoveById(m_openMovies, handle);
    return true;
}

MovieSystem* CreateMovieSystem(MovieSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem);
}

}

#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class MovieHandle;

// The resource system of movies and movie controllers (id 0x2020000, "Movie System"). A
// movie opened again with the same path and the same two flags shares the handle that is
// open already; controllers are never shared. The system keeps the open movie handles in
// the order they were first opened.
class MovieSystem : public ResourceSystem {
public:
    // The family's id, also the engine id that stands for any movie engine.
    static constexpr std::uint32_t kId = 0x2020000;

    MovieSystem();
    // Empties the list; closes nothing.
    ~MovieSystem() override;

    // A controller goes to the engines once it names a viewport, a source or a size, else
    // MovieSystemError::kNoControllerTarget. A movie needs its three flags (else
    // kMissingFlag) and a file or a path unless it is created (else kNoFileOrPath). An open
    // shares the first open movie of the same path (by SamePath), keep-file-open and stream
    // flags, else is opened through the engines; a create always goes to the engines. ResourceSystemError::kReopenFailed with the
    // system's name when sharing fails. Null on failure.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Appends a new movie handle to the list, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
        ResourceHandle* handle) override;
    // The base step; once a movie handle has no user left it leaves the list.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;

    // The open movies, each once, in the order they were first opened.
    BasicList<MovieHandle*> const& OpenMovies() const { return m_openMovies; }

private:
    BasicList<MovieHandle*> m_openMovies;
};

// Initialises the given system, or a new one when given is null; null on failure
// (reported), having deleted only a system made here. The caller owns the result.
MovieSystem* CreateMovieSystem(MovieSystem* given);

}

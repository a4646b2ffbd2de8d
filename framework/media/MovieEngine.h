#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/Point.h"
#include "framework/core/ResourceEngine.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class MovieControllerHandle;
class MovieHandle;
class Path;
class Viewport;

// The base of the movie engines; their ids are 0x202xxxx. It makes the movie or the
// controller a criterion asks for through its open and create operations, which an engine
// overrides; the base's make handles that do nothing, and controllers on plain
// MovieControllerGraphics. It keeps its open movies in the order they were opened.
class MovieEngine : public ResourceEngine {
public:
    MovieEngine(std::uint32_t id, String const& name);
    // Empties the list; closes nothing.
    ~MovieEngine() override;

    // Opens or creates what a MovieSearchCriterion names. Null on failure (reported):
    // MovieEngineError::kControllerFailed, kCreateFailed or kOpenFailed when the engine
    // gives no handle, MovieSystemError::kNoFileOrPath for an open that names nothing.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Closes the movie or controller once nothing references it; false (reported as
    // MovieEngineError::kCloseMovieFailed or kCloseControllerFailed) when that fails.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    // Appends a movie handle to the list, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle) override;
    // The base step; once a movie handle has no user left it leaves the list.
    bool PreClose(ResourceHandle* handle, Resource* resource) override;

    // The open and create operations return a handle that the caller owns until it is
    // opened, or null on failure. The File forms take the file's path.
    virtual MovieHandle* OpenMovie(File const& file, bool keepFileOpen, bool stream);
    // The base makes a plain handle on a copy of the path.
    virtual MovieHandle* OpenMovie(Path const& path, bool keepFileOpen, bool stream);
    // A new empty movie; the base makes a plain handle without a path.
    virtual MovieHandle* CreateMovie();
    virtual MovieHandle* CreateMovie(File const& file);
    // A new movie file; the base makes a plain handle on a copy of the path.
    virtual MovieHandle* CreateMovie(Path const& path);
    // A controller drawing into a new off-screen graphic of the size and pixel-format id,
    // or of the size and depth code. The base's graphic is made by the graphic system
    // (MovieEngineError::kOffscreenGraphicFailed when it cannot be).
    virtual MovieControllerHandle* OpenControllerForFormat(Point const& size, std::int32_t formatId,
        std::int32_t memoryKind, std::int32_t graphicFlag);
    virtual MovieControllerHandle* OpenControllerForDepth(Point const& size, std::int32_t depthCode,
        std::int32_t memoryKind, std::int32_t graphicFlag);
    // A controller drawing into the back graphic of an open viewport
    // (MovieEngineError::kViewportGraphicFailed when it cannot be opened).
    virtual MovieControllerHandle* OpenControllerOnViewport(Viewport* viewport);
    // Releases the movie and deletes the handle; false when a step failed (the handle is
    // deleted all the same). The base deletes it; true.
    virtual bool CloseMovie(MovieHandle* handle);
    // Deletes the controller's graphic, then the handle. The base: true.
    virtual bool CloseController(MovieControllerHandle* handle);

    // The engine's open movies, in the order they were opened.
    BasicList<MovieHandle*> const& OpenMovies() const { return m_openMovies; }

private:
    BasicList<MovieHandle*> m_openMovies;
};

// Initialises the given engine, or a new plain one (0x2020000, "Movie Engine") when given
// is null; null on failure (reported), having deleted only an engine made here. The caller
// owns the result and adds it to the movie system.
MovieEngine* CreateMovieEngine(MovieEngine* given);

}

#pragma once

#include "framework/media/MovieEngine.h"

namespace Ravo::Omk {

// The movie engine of the movie services (0x2020001, "QuickTime Movie Engine"): movies
// from files or made empty, and controllers drawing into off-screen pictures whose memory
// the services write or into a viewport's window.
class QuickTimeMovieEngine : public MovieEngine {
public:
    static constexpr std::uint32_t kId = 0x2020001;

    QuickTimeMovieEngine();

    using MovieEngine::CreateMovie;
    using MovieEngine::OpenMovie;

    // QuickTimeMovieEngineError::kBadPath, kOpenFileFailed, kNewMovieFromFileFailed or
    // kMemoryFailed (everything made so far undone); null then.
    MovieHandle* OpenMovie(Path const& path, bool keepFileOpen, bool stream) override;
    // 7 when the services give no movie.
    MovieHandle* CreateMovie() override;
    // A new movie file, replacing one of the name, kept open; 2 or 6. It never streams, so
    // that no later creation or open shares it.
    MovieHandle* CreateMovie(Path const& path) override;
    MovieControllerHandle* OpenControllerForFormat(Point const& size, std::int32_t formatId, std::int32_t memoryKind,
        std::int32_t graphicFlag) override;
    MovieControllerHandle* OpenControllerForDepth(Point const& size, std::int32_t depthCode, std::int32_t memoryKind,
        std::int32_t graphicFlag) override;
    // A controller drawing into the viewport's window (graphic 0 of the alternate order);
    // MovieEngineError::kViewportGraphicFailed when the viewport gives no window with a port.
    MovieControllerHandle* OpenControllerOnViewport(Viewport* viewport) override;
    // Every step runs; false (reported, 5, 8 or 9) when one failed.
    bool CloseMovie(MovieHandle* handle) override;
};

// Initialises the given engine, or a new one when given is null; null on failure
// (reported: QuickTimeMovieEngineError::kNoHook without the QuickTime engine hook).
MovieEngine* CreateQuickTimeMovieEngine(QuickTimeMovieEngine* given);

}

/*
 * Opens, creates and closes QuickTime movies, and builds the controllers that show them. The
 * opening calls gather a movie and its file reference in a QuickTimeMovieHandle, which CloseMovie
 * later takes apart and deletes. The controller calls each set up a
 * QuickTimeMovieControllerGraphic and pass it to ControllerOn, which wraps it or reports the
 * failure. CreateQuickTimeMovieEngine refuses to make an engine until the QuickTimeEngineHook is
 * installed.
 */
#include "framework/media/QuickTimeMovieEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/QuickTimeControllers.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/media/QuickTimeMovieControllerGraphic.h"
#include "framework/media/QuickTimeMovieErrors.h"
#include "framework/media/QuickTimeMovieHandle.h"
#include "framework/storage/Path.h"

#include <memory>

namespace Ravo::Omk {

namespace {

namespace Codes = QuickTimeMovieEngineError;

using QuickTimeControllers::Abandon;

// Takes the graphic over in either case: on failure it is destroyed on return, with whatever it
// had set up, and the general code is reported after any that the graphic reported itself.
MovieControllerHandle* ControllerOn(MovieEngine* engine, std::unique_ptr<QuickTimeMovieControllerGraphic> graphic,
    bool made, ErrorId failure = MovieEngineError::kOffscreenGraphicFailed)
{
    if (!made)
        return ReportFailureNull(failure);
    return new QuickTimeMovieControllerHandle(engine, std::move(graphic));
}

}

QuickTimeMovieEngine::QuickTimeMovieEngine()
    : MovieEngine(kId, String(DefaultResourceName("QuickTime Movie Engine")))
{
}

MovieHandle* QuickTimeMovieEngine::OpenMovie(Path const& path, bool keepFileOpen, bool stream)
{
    String text;
    QT::FSSpec spec {};
    if (!QuickTimeControllers::SpecOfPath(path, text, spec, Codes::kBadPath))
        return nullptr;
    short fileRef = 0;
    QT::Movie const movie = QuickTimeControllers::OpenFileMovie(
        spec, text, fileRef, { Codes::kFileRefused, Codes::kOpenFileFailed, Codes::kNewMovieFromFileFailed });
    if (!movie)
        return nullptr;
    // Unless streamed, the whole movie, from time 0 to its end, is loaded and held in memory; if
    // that fails, the open movie and its file go to Abandon.
    if (!stream && QT::LoadMovieIntoRam(movie, 0, QT::GetMovieDuration(movie), QT::keepInRam) != QT::noErr)
        return Abandon(movie, fileRef, Codes::kMemoryFailed);
    if (!keepFileOpen) {
        QT::CloseMovieFile(fileRef);
        // CloseMovie takes 0 to mean that no file is open, so a stale reference here would be
        // closed twice.
        fileRef = 0;
    }
    // From here the handle carries the movie and the file reference; CloseMovie releases them and
    // deletes it.
    auto* handle = new QuickTimeMovieHandle(this, path);
    handle->m_movie = movie;
    handle->m_fileRef = fileRef;
    handle->m_streaming = stream;
    handle->m_pathText = text;
    return handle;
}

MovieHandle* QuickTimeMovieEngine::CreateMovie()
{
    QT::Movie const movie = QT::NewMovie(0);
    if (!movie)
        return ReportFailureNull(Codes::kNewMovieFailed);
    auto* handle = new QuickTimeMovieHandle(this, Path());
    handle->m_movie = movie;
    handle->m_streaming = true;
    return handle;
}

MovieHandle* QuickTimeMovieEngine::CreateMovie(Path const& path)
{
    String text;
    QT::FSSpec spec {};
    if (!QuickTimeControllers::SpecOfPath(path, text, spec, Codes::kBadPath))
        return nullptr;
    short fileRef = 0;
    QT::Movie movie = nullptr;
    // The flag replaces a file already at this path. On success the new file stays open, its
    // reference kept in the handle for CloseMovie.
    if (QT::CreateMovieFile(&spec, QT::FourCC("TVOD"), -2, QT::createMovieFileDeleteCurFile, &fileRef, &movie)
        != QT::noErr)
        return Abandon(movie, fileRef, Codes::kCreateFileFailed);
    auto* handle = new QuickTimeMovieHandle(this, path);
    handle->m_movie = movie;
    handle->m_fileRef = fileRef;
    handle->m_streaming = false;
    handle->m_pathText = text;
    return handle;
}

MovieControllerHandle* QuickTimeMovieEngine::OpenControllerForFormat(Point const& size, std::int32_t formatId,
    std::int32_t memoryKind, std::int32_t graphicFlag)
{
    PixelFormat format;
    format.SetFormat(static_cast<std::uint32_t>(formatId));
    auto graphic = std::make_unique<QuickTimeMovieControllerGraphic>();
    // Worked out in a statement of its own: as an argument beside std::move(graphic) it could be
    // evaluated after the pointer had been emptied.
    bool const made = graphic->CreateOffscreen(size.x, size.y, format, memoryKind, graphicFlag);
    return ControllerOn(this, std::move(graphic), made);
}

MovieControllerHandle* QuickTimeMovieEngine::OpenControllerForDepth(Point const& size, std::int32_t depthCode,
    std::int32_t memoryKind, std::int32_t graphicFlag)
{
    auto graphic = std::make_unique<QuickTimeMovieControllerGraphic>();
    bool const made
        = graphic->CreateOffscreenForDepth(size.x, size.y, depthCode, memoryKind, PixelFormat::AlphaInfo(), graphicFlag);
    return ControllerOn(this, std::move(graphic), made);
}

MovieControllerHandle* QuickTimeMovieEngine::OpenControllerOnViewport(Viewport* viewport)
{
    auto graphic = std::make_unique<QuickTimeMovieControllerGraphic>();
    bool const made = graphic->AttachToViewport(viewport, 0, true);
    return ControllerOn(this, std::move(graphic), made, MovieEngineError::kViewportGraphicFailed);
}

bool QuickTimeMovieEngine::CloseMovie(MovieHandle* handle)
{
    auto* movie = static_cast<QuickTimeMovieHandle*>(handle);
    // Gathers the outcome. A failing step is noted but does not stop the later ones, so the handle
    // is gone even when false is returned.
    bool closed = true;
    if (movie->IsPlaying())
        movie->Stop(true);
    // The call stands left of && so that it runs whatever closed holds.
    if (movie->IsLooping())
        closed = movie->SetLooping(false, false, false, true) && closed;
    // Lifts the hold that OpenMovie may have placed on the movie's memory; done for streamed
    // movies too.
    if (QT::LoadMovieIntoRam(movie->m_movie, 0, QT::GetMovieDuration(movie->m_movie), QT::unkeepInRam) != QT::noErr)
        closed = ReportFailure(Codes::kMemoryFailed);
    if (movie->m_fileRef != 0 && QT::CloseMovieFile(movie->m_fileRef) != QT::noErr)
        closed = ReportFailure(Codes::kCloseFileFailed);
    movie->m_fileRef = 0;
    QT::DisposeMovie(movie->m_movie);
    // DisposeMovie returns nothing, so its outcome is read from the services' error state straight
    // afterwards.
    if (QT::GetMoviesError() != QT::noErr)
        closed = ReportFailure(Codes::kDisposeFailed);
    delete movie;
    return closed;
}

MovieEngine* CreateQuickTimeMovieEngine(QuickTimeMovieEngine* given)
{
    // The hook starts the movie services, so it is checked before the given object is touched.
    if (!QuickTimeEngineHook::Instance())
        return ReportFailureNull(Codes::kNoHook);
    return CreateOnBase(given, CreateMovieEngine);
}

}

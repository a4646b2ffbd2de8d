/*
 * Opens, creates and closes sounds, each of them a QuickTime movie paired with an invisible
 * controller. The opening methods build the movie, file reference and controller in local
 * variables and hand them to a QuickTimeSoundHandle only once every step has succeeded; until then
 * a failure passes them to Abandon. CloseSound takes the same pieces apart and deletes the handle.
 */
#include "framework/media/QuickTimeSoundEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/media/QuickTimeControllers.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/media/QuickTimeSoundHandle.h"
#include "framework/storage/Path.h"

#include <memory>

namespace Ravo::Omk {

namespace {

namespace Codes = QuickTimeSoundEngineError;
using QuickTimeControllers::Abandon;
using QuickTimeControllers::ActionValue;

// The invisible controller of a sound: keys off, never invalidating, active.
QT::MovieController NewHiddenController(QT::Movie movie)
{
    // The box is a fixed one rather than the movie's own, since a sound need not have a picture.
    // On failure the movie is left untouched and still belongs to the caller.
    QT::MovieController const controller
        = QT::NewMovieController(movie, &QuickTimeControllers::kHiddenBox, QuickTimeControllers::kHiddenFlags);
    if (!controller)
        return nullptr;
    QT::MCDoAction(controller, QT::mcActionSetKeysEnabled, ActionValue(0));
    QT::MCDoAction(controller, QT::mcActionSetFlags, ActionValue(QT::mcFlagsDontInvalidate));
    QT::MCDoAction(controller, QT::mcActionActivate, nullptr);
    return controller;
}

}

QuickTimeSoundEngine::QuickTimeSoundEngine()
    : SoundEngine(kId, String(DefaultResourceName("QuickTime Sound Engine")))
{
}

SoundHandle* QuickTimeSoundEngine::OpenSound(Path const& path, bool keepFileOpen, bool streaming)
{
    String text;
    QT::FSSpec spec {};
    if (!QuickTimeControllers::SpecOfPath(path, text, spec, Codes::kBadPath))
        return nullptr;
    // The handle deletes itself on an early return, but it does not yet know the movie or the
    // file, so those have to go to Abandon explicitly.
    auto handle = std::make_unique<QuickTimeSoundHandle>(this, path);
    short fileRef = 0;
    QT::Movie const movie = QuickTimeControllers::OpenFileMovie(
        spec, text, fileRef, { Codes::kFileRefused, Codes::kOpenFileFailed, Codes::kNewMovieFromFileFailed });
    if (!movie)
        return nullptr;
    // A sound that does not stream is held in memory over its whole length, from 0 to its
    // duration.
    if (!streaming && QT::LoadMovieIntoRam(movie, 0, QT::GetMovieDuration(movie), QT::keepInRam) != QT::noErr)
        return Abandon(movie, fileRef, Codes::kLoadIntoMemoryFailed);
    QT::MovieController const controller = NewHiddenController(movie);
    if (!controller)
        return Abandon(movie, fileRef, Codes::kNoController);
    // Closing waits until nothing more can fail, because Abandon is given the file reference
    // above. Setting it to 0 marks the file as closed, so CloseSound does not close it a second
    // time.
    if (!keepFileOpen) {
        QT::CloseMovieFile(fileRef);
        fileRef = 0;
    }
    handle->m_movie = movie;
    handle->m_controller = controller;
    handle->m_fileRef = fileRef;
    handle->m_streaming = streaming;
    handle->m_nativePath = text;
    QT::SetMovieActive(movie, true);
    return handle.release();
}

SoundHandle* QuickTimeSoundEngine::CreateSound()
{
    auto handle = std::make_unique<QuickTimeSoundHandle>(this, Path());
    // No flags means the new movie starts inactive, which is why it is activated once the handle
    // is filled.
    QT::Movie const movie = QT::NewMovie(0);
    if (!movie)
        return Abandon(nullptr, 0, Codes::kNewMovieFailed);
    QT::MovieController const controller = NewHiddenController(movie);
    if (!controller)
        return Abandon(movie, 0, Codes::kNoController);
    handle->m_movie = movie;
    handle->m_controller = controller;
    QT::SetMovieActive(movie, true);
    return handle.release();
}

SoundHandle* QuickTimeSoundEngine::CreateSound(Path const& path)
{
    String text;
    QT::FSSpec spec {};
    if (!QuickTimeControllers::SpecOfPath(path, text, spec, Codes::kBadPath))
        return nullptr;
    auto handle = std::make_unique<QuickTimeSoundHandle>(this, path);
    // Both are preset so that Abandon gets defined values even when the creation fails before
    // writing them.
    short fileRef = 0;
    QT::Movie movie = nullptr;
    // The services replace the file without following a link at its name.
    if (QT::CreateMovieFile(&spec, QT::FourCC("TVOD"), QT::smCurrentScript, QT::createMovieFileDeleteCurFile,
            &fileRef, &movie)
        != QT::noErr)
        return Abandon(movie, fileRef, Codes::kCreateFileFailed);
    QT::MovieController const controller = NewHiddenController(movie);
    if (!controller)
        return Abandon(movie, fileRef, Codes::kNoController);
    handle->m_movie = movie;
    handle->m_controller = controller;
    // The file stays open for the life of the handle; CloseSound closes it.
    handle->m_fileRef = fileRef;
    handle->m_nativePath = text;
    QT::SetMovieActive(movie, true);
    return handle.release();
}

bool QuickTimeSoundEngine::CloseSound(SoundHandle* handle)
{
    // A null handle or one of another class fails the cast and is left to the base engine.
    auto* sound = dynamic_cast<QuickTimeSoundHandle*>(handle);
    if (!sound)
        return SoundEngine::CloseSound(handle);
    // A failed step is reported and remembered, but the later ones still run. The handle is
    // deleted even when the result is false, so the caller must not use it again or retry.
    bool result = true;
    // Playback and looping are ended while the movie and controller still exist, since both calls
    // work on them.
    if (sound->IsPlaying())
        sound->Stop(true);
    if (sound->IsLooping())
        sound->SetLooping(false, 0, 0, 1);
    // Undoes the keepInRam of OpenSound. It also runs for streamed and newly created sounds, which
    // were not loaded that way.
    if (QT::LoadMovieIntoRam(sound->m_movie, 0, QT::GetMovieDuration(sound->m_movie), QT::unkeepInRam | QT::flushFromRam)
        != QT::noErr)
        result = ReportFailure(Codes::kLoadIntoMemoryFailed);
    if (sound->m_fileRef != 0) {
        if (QT::CloseMovieFile(sound->m_fileRef) != QT::noErr)
            result = ReportFailure(Codes::kCloseFileFailed);
        sound->m_fileRef = 0;
    }
    // The controller refers to the movie, so it goes first. Neither dispose call returns a result,
    // hence the GetMoviesError check after each.
    QT::DisposeMovieController(sound->m_controller);
    if (QT::GetMoviesError() != QT::noErr)
        result = ReportFailure(Codes::kDisposeControllerFailed);
    QT::DisposeMovie(sound->m_movie);
    if (QT::GetMoviesError() != QT::noErr)
        result = ReportFailure(Codes::kDisposeMovieFailed);
    delete sound;
    return result;
}

QuickTimeSoundEngine* CreateQuickTimeSoundEngine(QuickTimeSoundEngine* given)
{
    // The hook is tested before the given engine is touched, so without it a given engine stays as
    // it was.
    if (!QuickTimeEngineHook::Instance())
        return ReportFailureNull(QuickTimeSoundEngineError::kNoHook);
    return CreateOnBase(given, CreateSoundEngine);
}

}

/*
 * Links one movie to one controller and passes playback calls on to the movie's handle. Opening
 * fills a search criterion and sends it through the current movie system, and Attach keeps a typed
 * view of the handle beside the base's own. AttachMovie joins the two handles first and then the
 * Movie and MovieController objects; DetachMovie undoes both. Playback calls reach the movie's
 * handle through Forward, while bounds go to the controller's handle. Both the controller and the
 * movie must therefore be open before AttachMovie can succeed.
 */
#include "framework/media/MovieController.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/Error.h"
#include "framework/core/String.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/MovieHandle.h"
#include "framework/media/MovieSearchCriterion.h"
#include "framework/media/MovieSystem.h"

namespace Ravo::Omk {

MovieController::MovieController() = default;

MovieController::~MovieController()
{
    // The movie goes first because DetachMovie still needs the controller handle to tell the
    // engine side to let go.
    if (m_movie)
        DetachMovie();
    // Closed here rather than by the base, so that the typed view is cleared with the handle.
    ReleaseHandle();
}

void MovieController::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // A null handle casts to null, so attaching null clears the typed view as well.
    m_controllerHandle = dynamic_cast<MovieControllerHandle*>(handle);
}

// The filter gets the address of the engineId parameter, which lives until OpenThrough has
// returned.
bool MovieController::OpenFor(MovieSearchCriterion& criterion, std::uint32_t engineId)
{
    // The family's own id stands for any movie engine.
    if (engineId != MovieSystem::kId)
        criterion.SetEngineFilter(&engineId);
    return OpenThrough(ApplicationServices::CurrentMovieSystem(), criterion);
}

bool MovieController::Open(Point const& size, std::int32_t formatId, std::int32_t memoryKind,
    std::int32_t graphicFlag, std::uint32_t engineId)
{
    MovieSearchCriterion criterion(MovieSearchCriterion::kController);
    // The criterion points at the parameters, so it is good only until this call returns.
    criterion.size = &size;
    criterion.formatId = &formatId;
    criterion.memoryKind = &memoryKind;
    criterion.graphicFlag = &graphicFlag;
    return OpenFor(criterion, engineId);
}

bool MovieController::Open(Viewport* viewport, std::uint32_t engineId)
{
    MovieSearchCriterion criterion(MovieSearchCriterion::kController);
    criterion.viewport = viewport;
    return OpenFor(criterion, engineId);
}

bool MovieController::AttachMovie(Movie* movie, bool preroll)
{
    // The old movie is let go before the new one is checked, so a refusal further down does not
    // bring it back. It also lets an open movie already shown here be attached again, since its
    // link is cleared before the kMovieHasController test.
    if (m_movie)
        DetachMovie();
    MovieHandle* movieHandle = movie ? movie->m_movieHandle : nullptr;
    // One code covers a null movie, a movie without a handle and a controller that is not open.
    if (!movieHandle || !m_controllerHandle)
        return ReportFailure(MovieSystemError::kNoMovie);
    if (movie->m_controller)
        return ReportFailure(MovieSystemError::kMovieHasController);
    if (!m_controllerHandle->AttachMovie(movieHandle))
        return ReportFailure(MovieSystemError::kControllerRefusedMovie);
    if (!movieHandle->AttachController(m_controllerHandle)) {
        ReportFailure(MovieSystemError::kMovieRefusedController);
        // The controller's handle has already taken the movie, so it must give it up again or the
        // two sides would disagree.
        m_controllerHandle->DetachMovie();
        return false;
    }
    // Both links must be set before the steps below: Preroll and Bounds look the movie up through
    // m_movie and would report kNoOpenMovie without it.
    m_movie = movie;
    movie->m_controller = this;
    if (preroll && !Preroll(true, 0))
        return ReportFailure(MovieSystemError::kPrerollFailed);
    // A box of (320, 240) gives the bounds Rect(0, 0, 320, 240). The base controller handle
    // answers false to this, so success needs one that overrides Bounds.
    Point const box = movie->GetBox();
    if (!Bounds(Rect(0, 0, box.x, box.y)))
        return ReportFailure(MovieSystemError::kBoundsFailed);
    return true;
}

bool MovieController::DetachMovie()
{
    if (!m_movie)
        return true;
    MovieHandle* movieHandle = m_movie->m_movieHandle;
    if (!movieHandle)
        return ReportFailure(MovieSystemError::kNoOpenMovie);
    if (!m_movie->m_controller)
        return ReportFailure(MovieSystemError::kBrokenLink);
    // The links are cleared before either handle is asked, so a refusal cannot leave the two
    // objects pointing at each other.
    m_movie->m_controller = nullptr;
    m_movie = nullptr;
    bool detached = true;
    if (!movieHandle->DetachController())
        detached = ReportFailure(MovieSystemError::kMovieDetachRefused);
    // Asked even when the movie's handle refused; with two refusals both codes are reported.
    if (m_controllerHandle && !m_controllerHandle->DetachMovie())
        return ReportFailure(MovieSystemError::kControllerDetachRefused);
    return detached;
}

MovieHandle* MovieController::AttachedMovieHandle() const
{
    return m_movie ? m_movie->m_movieHandle : nullptr;
}

MovieHandle* MovieController::Forward() const
{
    MovieHandle* handle = AttachedMovieHandle();
    if (!handle)
        ReportFailure(MovieSystemError::kNoOpenMovie);
    return handle;
}

bool MovieController::Play(bool forward)
{
    MovieHandle* handle = Forward();
    // Without a handle the && answers false, and Forward has already reported the error.
    return handle && handle->Play(forward);
}

bool MovieController::Pause()
{
    MovieHandle* handle = Forward();
    return handle && handle->Pause();
}

bool MovieController::Stop(bool rewind)
{
    MovieHandle* handle = Forward();
    return handle && handle->Stop(rewind);
}

bool MovieController::Resume()
{
    MovieHandle* handle = Forward();
    return handle && handle->Resume();
}

bool MovieController::StepForward()
{
    MovieHandle* handle = Forward();
    return handle && handle->StepForward();
}

bool MovieController::StepBackward()
{
    MovieHandle* handle = Forward();
    return handle && handle->StepBackward();
}

bool MovieController::Rewind()
{
    MovieHandle* handle = Forward();
    return handle && handle->Rewind();
}

bool MovieController::GoToEnd()
{
    MovieHandle* handle = Forward();
    return handle && handle->GoToEnd();
}

bool MovieController::Position(std::int32_t time, std::int32_t unit)
{
    MovieHandle* handle = Forward();
    return handle && handle->Position(time, unit);
}

std::int32_t MovieController::Position(std::int32_t unit)
{
    MovieHandle* handle = Forward();
    // A movie at its start may answer 0 too, so the value alone does not tell whether one is
    // attached.
    return handle ? handle->Position(unit) : 0;
}

std::int32_t MovieController::NextFrameTime(std::int32_t time, std::int32_t unit)
{
    MovieHandle* handle = Forward();
    return handle ? handle->NextFrameTime(time, unit) : 0;
}

std::int32_t MovieController::PreviousFrameTime(std::int32_t time, std::int32_t unit)
{
    MovieHandle* handle = Forward();
    return handle ? handle->PreviousFrameTime(time, unit) : 0;
}

bool MovieController::IsAtStart()
{
    MovieHandle* handle = Forward();
    return handle && handle->IsAtStart();
}

bool MovieController::IsAtEnd()
{
    MovieHandle* handle = Forward();
    return handle && handle->IsAtEnd();
}

bool MovieController::IsPlaying()
{
    MovieHandle* handle = Forward();
    return handle && handle->IsPlaying();
}

void MovieController::Idle()
{
    // Uses the silent lookup, so regular idling without a movie reports no errors.
    if (MovieHandle* handle = AttachedMovieHandle())
        handle->Idle();
}

bool MovieController::Preroll(bool forward, std::int32_t time)
{
    MovieHandle* handle = Forward();
    return handle && handle->Preroll(forward, time);
}

bool MovieController::SetLooping(bool loop, bool option2, bool option3, bool option4)
{
    MovieHandle* handle = Forward();
    return handle && handle->SetLooping(loop, option2, option3, option4);
}

bool MovieController::IsLooping()
{
    MovieHandle* handle = Forward();
    return handle && handle->IsLooping();
}

bool MovieController::SetActive(bool active)
{
    MovieHandle* handle = Forward();
    return handle && handle->SetActive(active);
}

bool MovieController::IsActive()
{
    MovieHandle* handle = Forward();
    return handle && handle->IsActive();
}

bool MovieController::Balance(float balance)
{
    MovieHandle* handle = Forward();
    return handle && handle->Balance(balance);
}

float MovieController::Balance()
{
    MovieHandle* handle = Forward();
    return handle ? handle->Balance() : 0.0F;
}

bool MovieController::Volume(std::uint8_t volume)
{
    MovieHandle* handle = Forward();
    return handle && handle->Volume(volume);
}

std::uint8_t MovieController::Volume()
{
    MovieHandle* handle = Forward();
    return handle ? handle->Volume() : 0;
}

MovieControllerHandle* MovieController::RequireControllerHandle() const
{
    if (!m_controllerHandle) {
        String const context("Movie");
        ReportNoHandle(&context);
    }
    return m_controllerHandle;
}

Rect MovieController::Bounds()
{
    MovieControllerHandle* controller = RequireControllerHandle();
    // The controller handle is tested first, so with neither handle only the missing controller is
    // reported. Forward serves purely as a test here.
    return controller && Forward() ? controller->Bounds() : Rect();
}

bool MovieController::Bounds(Rect const& bounds)
{
    MovieControllerHandle* controller = RequireControllerHandle();
    return controller && Forward() && controller->Bounds(bounds);
}

}

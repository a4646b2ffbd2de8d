/*
 * Drives one QuickTime movie for the framework, either directly through the movie or, while it
 * loops, through an invisible movie controller. Whether m_movieController is set is both the
 * looping state and the switch the transport, position and volume methods branch on, so it must
 * change only while the movie is paused, as SetLooping does. Times are kept in the movie's own
 * units and converted to or from milliseconds at the edges of the public methods. Frame stepping
 * and counting rest on StepTime, and the insert and append methods all end in InsertTracks, which
 * copies tracks between two stopped movies.
 */
#include "framework/media/QuickTimeMovieHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/media/QuickTimeControllers.h"
#include "framework/media/QuickTimeMovieEngine.h"
#include "framework/media/QuickTimeMovieErrors.h"

#include <cstdlib>

namespace Ravo::Omk {

namespace {

using QuickTimeControllers::ActionValue;

}

// The movie is not passed in: m_movie starts null and has to be set before the handle is used,
// because Idle is the only method that tests it.
QuickTimeMovieHandle::QuickTimeMovieHandle(QuickTimeMovieEngine* engine, Path const& path)
    : MovieHandle(engine, path)
{
}

// Releases no QuickTime object. The movie, the controller and the file reference are plain values
// here, so they have to be closed before the handle is deleted.
QuickTimeMovieHandle::~QuickTimeMovieHandle() = default;

// Starts from the current position; going backward does not first jump to the end.
bool QuickTimeMovieHandle::Play(bool forward)
{
    QT::Fixed rate = QT::GetMoviePreferredRate(m_movie);
    // The sign of the preferred rate carries the direction: a movie preferring 1.0 played backward
    // gets -1.0. It is stored back in the movie because StartMovie takes no rate of its own and
    // Resume reads it again later, so a resumed movie keeps its direction.
    if ((forward && rate < 0) || (!forward && rate > 0)) {
        rate = -rate;
        QT::SetMoviePreferredRate(m_movie, rate);
    }
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionPlay, ActionValue(rate));
    else
        QT::StartMovie(m_movie);
    m_playing = true;
    return true;
}

bool QuickTimeMovieHandle::Pause()
{
    // The controller has no separate stop action here; playing at rate 0 halts it.
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionPlay, ActionValue(0));
    else
        QT::StopMovie(m_movie);
    m_playing = false;
    return true;
}

bool QuickTimeMovieHandle::Stop(bool rewind)
{
    // Pausing comes first so that the movie rests at its start; a rewind alone would leave it
    // running on from there.
    Pause();
    if (rewind)
        Rewind();
    return true;
}

bool QuickTimeMovieHandle::Resume()
{
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionPlay, ActionValue(QT::GetMoviePreferredRate(m_movie)));
    else
        QT::StartMovie(m_movie);
    m_playing = true;
    return true;
}

QT::TimeValue QuickTimeMovieHandle::StepTime(QT::TimeValue time, bool forward)
{
    // The sign of the rate chooses the search direction. The result is preset to -1, so a search
    // that finds nothing reads as negative to the callers, which all test for that.
    QT::OSType const visual = QT::VisualMediaCharacteristic;
    QT::TimeValue next = -1;
    QT::GetMovieNextInterestingTime(m_movie, QT::nextTimeStep, 0, &visual, time, forward ? QT::fixed1 : -QT::fixed1,
        &next, nullptr);
    return next;
}

bool QuickTimeMovieHandle::StepForward()
{
    QT::TimeValue const now = QT::GetMovieTime(m_movie, nullptr);
    QT::TimeValue const next = StepTime(now, true);
    // A search without a result gives -1, which is below any current time, so this one test covers
    // both the last frame and a time past the end. At time 600 with no later frame, -1 < 600 leads
    // to GoToEnd.
    if (next > QT::GetMovieDuration(m_movie) || next < now)
        return GoToEnd();
    return Position(next, kOwnUnits);
}

bool QuickTimeMovieHandle::StepBackward()
{
    QT::TimeValue const now = QT::GetMovieTime(m_movie, nullptr);
    QT::TimeValue const previous = StepTime(now, false);
    // The mirror of StepForward: no earlier frame gives a negative time and the movie goes to its
    // start.
    if (previous < 0 || previous > now)
        return Rewind();
    return Position(previous, kOwnUnits);
}

void QuickTimeMovieHandle::GoToTime(QT::TimeValue time)
{
    // While a controller exists the jump has to go through it, so that its own idea of the
    // position follows. The action takes the address of a full time record, hence the movie's
    // scale and time base beside the value.
    if (m_movieController) {
        QT::TimeRecord record { time, QT::GetMovieTimeScale(m_movie), QT::GetMovieTimeBase(m_movie) };
        QT::MCDoAction(m_movieController, QT::mcActionGoToTime, &record);
    } else {
        QT::SetMovieTimeValue(m_movie, time);
    }
}

bool QuickTimeMovieHandle::Rewind()
{
    if (m_movieController)
        GoToTime(0);
    else
        QT::GoToBeginningOfMovie(m_movie);
    return true;
}

bool QuickTimeMovieHandle::GoToEnd()
{
    if (m_movieController)
        GoToTime(QT::GetMovieDuration(m_movie));
    else
        QT::GoToEndOfMovie(m_movie);
    return true;
}

bool QuickTimeMovieHandle::Position(std::int32_t time, std::int32_t unit)
{
    // Only kMilliseconds is converted; any other unit value is taken as the movie's own units.
    GoToTime(unit == kMilliseconds ? MillisecondsToTime(time) : time);
    return true;
}

QT::TimeValue QuickTimeMovieHandle::CurrentTime()
{
    return m_movieController ? QT::MCGetCurrentTime(m_movieController, nullptr) : QT::GetMovieTime(m_movie, nullptr);
}

std::int32_t QuickTimeMovieHandle::Position(std::int32_t unit)
{
    QT::TimeValue const time = CurrentTime();
    return unit == kMilliseconds ? TimeToMilliseconds(time) : time;
}

std::int32_t QuickTimeMovieHandle::NextFrameTime(std::int32_t time, std::int32_t unit)
{
    if (unit == kMilliseconds)
        time = MillisecondsToTime(time);
    // Answers a time without moving the movie. The clamp is done in movie units, before converting
    // back, so the -1 of a failed search never reaches the conversion. With a duration of 1800,
    // asking from 1800 gives -1 and then 1800; a time beyond the end also comes back as 1800.
    QT::TimeValue const duration = QT::GetMovieDuration(m_movie);
    QT::TimeValue next = StepTime(time, true);
    if (next > duration || next < time)
        next = duration;
    return unit == kMilliseconds ? TimeToMilliseconds(next) : next;
}

std::int32_t QuickTimeMovieHandle::PreviousFrameTime(std::int32_t time, std::int32_t unit)
{
    if (unit == kMilliseconds)
        time = MillisecondsToTime(time);
    // As in NextFrameTime, the negative result is replaced before the conversion, here by 0.
    QT::TimeValue previous = StepTime(time, false);
    if (previous < 0 || previous > time)
        previous = 0;
    return unit == kMilliseconds ? TimeToMilliseconds(previous) : previous;
}

bool QuickTimeMovieHandle::IsAtStart()
{
    return CurrentTime() == 0;
}

bool QuickTimeMovieHandle::IsAtEnd()
{
    return CurrentTime() == QT::GetMovieDuration(m_movie);
}

bool QuickTimeMovieHandle::IsPlaying()
{
    // The end is noticed only when someone asks: until this runs, m_playing stays true after the
    // movie has run out. Other methods therefore call IsPlaying instead of reading the field. With
    // a controller the movie loops and has no end to notice.
    if (!m_movieController && m_playing && QT::IsMovieDone(m_movie)) {
        QT::StopMovie(m_movie);
        m_playing = false;
    }
    return m_playing;
}

void QuickTimeMovieHandle::Idle()
{
    // Without a controller a null movie must be kept from MoviesTask, which takes null to mean all
    // active movies.
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionDraw, nullptr);
    else if (m_movie)
        QT::MoviesTask(m_movie, 0);
}

bool QuickTimeMovieHandle::Preroll(bool forward, std::int32_t time)
{
    // Takes the size of the preferred rate and gives it the wanted sign, leaving the stored rate
    // alone, unlike Play. The time is passed on unconverted, in the movie's own units.
    QT::Fixed const rate = std::abs(QT::GetMoviePreferredRate(m_movie));
    QT::PrerollMovie(m_movie, time, forward ? rate : -rate);
    return true;
}

bool QuickTimeMovieHandle::SetLooping(bool loop, bool option2, bool option3, bool)
{
    if (option2 || option3)
        return ReportFailure(ResourceSystemError::kNotSupported);
    // Already in the wanted state: a second controller is never made, and the branch below that
    // disposes of one can count on it being there.
    if (loop == (m_movieController != nullptr))
        return true;
    // Position and playing state are read before the switch, since CurrentTime asks whichever of
    // controller and movie is in charge, and Pause clears m_playing.
    QT::TimeValue const position = CurrentTime();
    bool const wasPlaying = IsPlaying();
    bool result = true;
    if (loop) {
        Point const box = GetBox();
        if (box.x <= 0 || box.y <= 0)
            return ReportFailure(QuickTimeMovieEngineError::kEmptyBox);
        // A Rect runs top, left, bottom, right, so the height comes before the width: a 320 by 240
        // movie gives 0, 0, 240, 320.
        QT::Rect const bounds { 0, 0, static_cast<short>(box.y), static_cast<short>(box.x) };
        QT::MovieController const controller
            = QT::NewMovieController(m_movie, &bounds, QuickTimeControllers::kHiddenFlags);
        if (!controller)
            return ReportFailure(QuickTimeMovieEngineError::kNoController);
        // Pausing before m_movieController is set stops the movie itself; afterwards Pause would
        // speak to the new controller only. The failures above return before this point, so
        // playback goes on as it was.
        Pause();
        m_movieController = controller;
        QT::MCDoAction(controller, QT::mcActionSetLooping, ActionValue(1));
        QT::MCDoAction(controller, QT::mcActionSetKeysEnabled, ActionValue(0));
        QT::MCDoAction(controller, QT::mcActionSetFlags, ActionValue(QT::mcFlagsDontInvalidate));
    } else {
        // Here the controller is still in place, so the pause goes through it before it is
        // disposed of.
        Pause();
        QT::MCDoAction(m_movieController, QT::mcActionSetLooping, ActionValue(0));
        QT::DisposeMovieController(m_movieController);
        m_movieController = nullptr;
        // DisposeMovieController returns nothing, so its failure is read from GetMoviesError. The
        // field is already null by then, and the movie still gets its position and playback back
        // below before false is returned.
        if (QT::GetMoviesError() != QT::noErr)
            result = ReportFailure(QuickTimeMovieEngineError::kDisposeControllerFailed);
    }
    // Both calls now act through the new state: the controller when looping was turned on, the
    // movie when it was turned off.
    GoToTime(position);
    if (wasPlaying)
        Resume();
    return result;
}

bool QuickTimeMovieHandle::IsLooping()
{
    return m_movieController != nullptr;
}

bool QuickTimeMovieHandle::SetActive(bool active)
{
    QT::SetMovieActive(m_movie, active);
    return true;
}

bool QuickTimeMovieHandle::IsActive()
{
    return QT::GetMovieActive(m_movie);
}

Point QuickTimeMovieHandle::GetBox()
{
    QT::Rect box {};
    QT::GetMovieBox(m_movie, &box);
    // Width and height are differences, so a box that does not start at the origin still gives its
    // size: left 10 and right 330 make 320.
    return Point(box.right - box.left, box.bottom - box.top);
}

bool QuickTimeMovieHandle::Balance(float)
{
    return ReportFailure(ResourceSystemError::kNotSupported);
}

float QuickTimeMovieHandle::Balance()
{
    ReportFailure(ResourceSystemError::kNotSupported);
    return 0.0F;
}

std::int32_t QuickTimeMovieHandle::GetFrameCount()
{
    // Counts by walking from step to step, so the cost grows with the length of the movie. The
    // frame at time 0 is the initial 1. With frames at 0, 200 and 400, the steps 200 and 400 raise
    // the count to 3, and the next search gives -1, which ends the walk. A step that does not
    // advance ends it too, so the loop cannot hang.
    std::int32_t count = 1;
    QT::TimeValue step = StepTime(0, true);
    if (step <= 0)
        return count;
    for (;;) {
        ++count;
        QT::TimeValue const next = StepTime(step, true);
        if (next <= step)
            return count;
        step = next;
    }
}

std::int32_t QuickTimeMovieHandle::GetDuration(std::int32_t unit)
{
    QT::TimeValue const duration = QT::GetMovieDuration(m_movie);
    return unit == kMilliseconds ? TimeToMilliseconds(duration) : duration;
}

bool QuickTimeMovieHandle::Volume(std::uint8_t volume)
{
    short quantity = QuickTimeControllers::VolumeLevel(volume);
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionSetVolume, &quantity);
    else
        QT::SetMovieVolume(m_movie, quantity);
    return true;
}

std::uint8_t QuickTimeMovieHandle::Volume()
{
    short quantity = 0;
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionGetVolume, &quantity);
    else
        quantity = QT::GetMovieVolume(m_movie);
    return QuickTimeControllers::VolumeOfLevel(quantity);
}

bool QuickTimeMovieHandle::InsertTracks(QuickTimeSegments::Tracks tracks, MovieHandle* source,
    std::int32_t destinationTime, std::int32_t sourceStart, std::int32_t sourceDuration, std::int32_t unit)
{
    using namespace QuickTimeMovieEngineError;
    // A null source ends up as kForeignSource as well. The cast is needed to reach the source's
    // private movie and its own time conversion.
    auto* from = source && source->EngineId() == QuickTimeMovieEngine::kId
        ? dynamic_cast<QuickTimeMovieHandle*>(source)
        : nullptr;
    if (!from)
        return ReportFailure(kForeignSource);
    if (IsPlaying() || from->IsPlaying())
        return ReportFailure(kPlaying);
    // Each time is converted by the movie it belongs to, because the scales may differ: half a
    // second is 300 units in a movie of 600 units a second, but 500 in one of 1000.
    if (unit == kMilliseconds) {
        destinationTime = MillisecondsToTime(destinationTime);
        sourceStart = from->MillisecondsToTime(sourceStart);
        sourceDuration = from->MillisecondsToTime(sourceDuration);
    }
    if (!QuickTimeSegments::CopyTracks(from->m_movie, m_movie, tracks, destinationTime, sourceStart, sourceDuration,
            { kNoSourceTrack, kAddTrackFailed, kInsertTrackSegmentFailed }))
        return false;
    // The controller keeps its own view of the movie, such as its length, and has to be told that
    // tracks were added.
    if (m_movieController)
        QT::MCMovieChanged(m_movieController, m_movie);
    return true;
}

bool QuickTimeMovieHandle::AppendTracks(QuickTimeSegments::Tracks tracks, MovieHandle* source)
{
    // Own units avoid any rounding through milliseconds. For a movie 1800 long and a source 600
    // long, the copy goes to 1800, from 0, for 600. A null source only gets a length of 0 here and
    // is refused by InsertTracks.
    std::int32_t const sourceDuration = source ? source->GetDuration(kOwnUnits) : 0;
    return InsertTracks(tracks, source, GetDuration(kOwnUnits), 0, sourceDuration, kOwnUnits);
}

bool QuickTimeMovieHandle::InsertSegment(MovieHandle* source, std::int32_t destinationTime, std::int32_t sourceStart,
    std::int32_t sourceDuration, std::int32_t unit)
{
    return InsertTracks(QuickTimeSegments::Tracks::All, source, destinationTime, sourceStart, sourceDuration, unit);
}

bool QuickTimeMovieHandle::InsertVisualSegment(MovieHandle* source, std::int32_t destinationTime,
    std::int32_t sourceStart, std::int32_t sourceDuration, std::int32_t unit)
{
    return InsertTracks(QuickTimeSegments::Tracks::Visual, source, destinationTime, sourceStart, sourceDuration, unit);
}

bool QuickTimeMovieHandle::InsertAudioSegment(MovieHandle* source, std::int32_t destinationTime,
    std::int32_t sourceStart, std::int32_t sourceDuration, std::int32_t unit)
{
    return InsertTracks(QuickTimeSegments::Tracks::Audible, source, destinationTime, sourceStart, sourceDuration, unit);
}

bool QuickTimeMovieHandle::AppendSegment(MovieHandle* source)
{
    return AppendTracks(QuickTimeSegments::Tracks::All, source);
}

bool QuickTimeMovieHandle::AppendVisualSegment(MovieHandle* source)
{
    return AppendTracks(QuickTimeSegments::Tracks::Visual, source);
}

bool QuickTimeMovieHandle::AppendAudioSegment(MovieHandle* source)
{
    return AppendTracks(QuickTimeSegments::Tracks::Audible, source);
}

bool QuickTimeMovieHandle::IsStreaming()
{
    return m_streaming;
}

bool QuickTimeMovieHandle::IsFileOpen()
{
    return m_fileRef != 0;
}

bool QuickTimeMovieHandle::AttachController(MovieControllerHandle* controller)
{
    MovieHandle::AttachController(controller);
    // The movie is made active before its loop controller; DetachController undoes this in the
    // reverse order.
    QT::SetMovieActive(m_movie, true);
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionActivate, nullptr);
    return true;
}

bool QuickTimeMovieHandle::DetachController()
{
    if (m_movieController)
        QT::MCDoAction(m_movieController, QT::mcActionDeactivate, nullptr);
    QT::SetMovieActive(m_movie, false);
    return MovieHandle::DetachController();
}

std::int32_t QuickTimeMovieHandle::TimeToMilliseconds(std::int32_t time)
{
    // The conversion works on unsigned values, so a negative time would turn into a huge one: -1
    // goes in as 4294967295. Callers replace a failed search result first.
    return static_cast<std::int32_t>(
        QuickTimeControllers::TimeToMilliseconds(m_movie, static_cast<std::uint32_t>(time)));
}

std::int32_t QuickTimeMovieHandle::MillisecondsToTime(std::int32_t milliseconds)
{
    return static_cast<std::int32_t>(
        QuickTimeControllers::MillisecondsToTime(m_movie, static_cast<std::uint32_t>(milliseconds)));
}

}

/*
 * Runs one sound as a QuickTime movie: playback, seeking, looping and volume go to the movie
 * controller, while duration, end, frames and active state are asked of the movie itself. The
 * constructor leaves movie and controller null, so the engine must set both before an operation is
 * called. Seeks end in GoToTime, which takes the movie's own units; callers' milliseconds are
 * converted on the way in and out. Playing and looping are remembered in flags here, and IsPlaying
 * corrects the playing flag once the movie has run out, which InsertSegment relies on before it
 * edits.
 */
#include "framework/media/QuickTimeSoundHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/media/QuickTimeControllers.h"
#include "framework/media/QuickTimeSegments.h"
#include "framework/media/QuickTimeSoundEngine.h"

namespace Ravo::Omk {

namespace {

namespace Codes = QuickTimeSoundEngineError;
using QuickTimeControllers::ActionValue;

}

QuickTimeSoundHandle::QuickTimeSoundHandle(QuickTimeSoundEngine* engine, Path const& path)
    : SoundHandle(engine, path)
{
}

QuickTimeSoundHandle::~QuickTimeSoundHandle() = default;

QT::TimeValue QuickTimeSoundHandle::CurrentTime() const
{
    return QT::MCGetCurrentTime(m_controller, nullptr);
}

// The record carries the movie's own scale and base, so the value is read in movie units: at a
// scale of 600, GoToTime(300) seeks to half a second.
void QuickTimeSoundHandle::GoToTime(QT::TimeValue time)
{
    // The time goes in the low 32 bits of the record's value, unsigned.
    QT::TimeRecord record { static_cast<std::int64_t>(static_cast<std::uint32_t>(time)),
        QT::GetMovieTimeScale(m_movie), QT::GetMovieTimeBase(m_movie) };
    QT::MCDoAction(m_controller, QT::mcActionGoToTime, &record);
}

bool QuickTimeSoundHandle::Play()
{
    // The rate travels in the pointer argument itself, hence ActionValue.
    QT::MCDoAction(m_controller, QT::mcActionPlay, ActionValue(QT::GetMoviePreferredRate(m_movie)));
    m_playing = true;
    return true;
}

bool QuickTimeSoundHandle::Pause()
{
    // A play action at rate 0 halts the sound where it is, so a later Play goes on from there.
    QT::MCDoAction(m_controller, QT::mcActionPlay, ActionValue(0));
    m_playing = false;
    return true;
}

bool QuickTimeSoundHandle::Stop(bool rewind)
{
    // Halted before the seek, so that the sound does not run on from the start.
    Pause();
    if (rewind)
        Rewind();
    return true;
}

bool QuickTimeSoundHandle::Rewind()
{
    GoToTime(0);
    return true;
}

bool QuickTimeSoundHandle::GoToEnd()
{
    GoToTime(QT::GetMovieDuration(m_movie));
    return true;
}

bool QuickTimeSoundHandle::Position(std::uint32_t time, std::uint32_t unit)
{
    // Any other unit is taken as the movie's own, so no unit is refused.
    if (unit == kMilliseconds)
        time = MillisecondsToTime(time);
    GoToTime(static_cast<QT::TimeValue>(time));
    return true;
}

std::uint32_t QuickTimeSoundHandle::Position(std::uint32_t unit)
{
    auto const time = static_cast<std::uint32_t>(CurrentTime());
    return unit == kMilliseconds ? TimeToMilliseconds(time) : time;
}

bool QuickTimeSoundHandle::IsAtStart()
{
    return CurrentTime() == 0;
}

bool QuickTimeSoundHandle::IsAtEnd()
{
    // Compared exactly: one unit before the duration is not the end yet.
    return CurrentTime() == QT::GetMovieDuration(m_movie);
}

bool QuickTimeSoundHandle::IsPlaying()
{
    // A looping sound starts over, so the end means nothing for it. Otherwise the call that finds
    // the end stops the movie and clears the flag, and later calls skip StopMovie until Play sets
    // the flag again.
    if (!m_looping && QT::IsMovieDone(m_movie)) {
        if (m_playing)
            QT::StopMovie(m_movie);
        m_playing = false;
    }
    return m_playing;
}

void QuickTimeSoundHandle::Idle()
{
    QT::MCDoAction(m_controller, QT::mcActionDraw, nullptr);
}

bool QuickTimeSoundHandle::SetLooping(bool loop, std::uint32_t option1, std::uint32_t option2, std::uint32_t)
{
    // Refused before the controller is touched, so that its state and m_looping stay in step.
    if (option1 != 0 || option2 != 0)
        return ReportFailure(ResourceSystemError::kNotSupported);
    QT::MCDoAction(m_controller, QT::mcActionSetLooping, ActionValue(loop ? 1 : 0));
    m_looping = loop;
    return true;
}

bool QuickTimeSoundHandle::IsLooping()
{
    return m_looping;
}

bool QuickTimeSoundHandle::SetActive(bool active)
{
    QT::SetMovieActive(m_movie, active);
    return true;
}

bool QuickTimeSoundHandle::IsActive()
{
    return QT::GetMovieActive(m_movie) != 0;
}

bool QuickTimeSoundHandle::Balance(float)
{
    // Answers true where the base handle answers false, so setting a balance does not look like a
    // failure.
    return true;
}

float QuickTimeSoundHandle::Balance()
{
    return 0.0F;
}

std::uint32_t QuickTimeSoundHandle::GetFrameCount()
{
    // Only the visual tracks are asked for, so that sound samples never count as frames.
    QT::OSType const visual = QT::VisualMediaCharacteristic;
    auto nextAfter = [&](QT::TimeValue time) {
        // Stays -1 if the services write nothing, which ends the loop below.
        QT::TimeValue next = -1;
        QT::GetMovieNextInterestingTime(m_movie, QT::nextTimeStep, 1, &visual, time, QT::fixed1, &next, nullptr);
        return next;
    };
    // The search looks past the given time, so the frame at 0 is counted up front. Frames at 0, 40
    // and 80 give 1, then 2 and 3; the next search finds no later time and 3 is returned.
    // Requiring the time to grow also keeps a repeated answer from looping for ever.
    std::uint32_t count = 1;
    QT::TimeValue time = 0;
    for (QT::TimeValue next = nextAfter(time); next > time; next = nextAfter(time)) {
        ++count;
        time = next;
    }
    return count;
}

std::uint32_t QuickTimeSoundHandle::GetDuration(std::uint32_t unit)
{
    auto const duration = static_cast<std::uint32_t>(QT::GetMovieDuration(m_movie));
    return unit == kMilliseconds ? TimeToMilliseconds(duration) : duration;
}

bool QuickTimeSoundHandle::Volume(std::uint8_t volume)
{
    // Unlike the rate and the loop flag, the volume is passed by address, as a short.
    short level = QuickTimeControllers::VolumeLevel(volume);
    QT::MCDoAction(m_controller, QT::mcActionSetVolume, &level);
    return true;
}

std::uint8_t QuickTimeSoundHandle::Volume()
{
    short level = 0;
    QT::MCDoAction(m_controller, QT::mcActionGetVolume, &level);
    return QuickTimeControllers::VolumeOfLevel(level);
}

bool QuickTimeSoundHandle::InsertSegment(SoundHandle* source, std::uint32_t at, std::uint32_t sourceStart,
    std::uint32_t sourceDuration, std::uint32_t unit)
{
    // A null source ends up here as null too, and is reported as a foreign one.
    auto* from = source && source->EngineId() == QuickTimeSoundEngine::kId
        ? dynamic_cast<QuickTimeSoundHandle*>(source)
        : nullptr;
    if (!from)
        return ReportFailure(Codes::kForeignSource);
    if (IsPlaying() || from->IsPlaying())
        return ReportFailure(Codes::kPlaying);
    // Each time is converted with the scale of the movie it belongs to. With scales of 600 here
    // and 44100 in the source, 1000 ms becomes 600 for at but 44100 for sourceStart.
    if (unit == kMilliseconds) {
        at = MillisecondsToTime(at);
        sourceStart = from->MillisecondsToTime(sourceStart);
        sourceDuration = from->MillisecondsToTime(sourceDuration);
    }
    QuickTimeSegments::Codes const codes { Codes::kNoSourceTrack, Codes::kAddTrackFailed,
        Codes::kInsertTrackSegmentFailed };
    if (!QuickTimeSegments::CopyTracks(from->m_movie, m_movie, QuickTimeSegments::Tracks::All,
            static_cast<QT::TimeValue>(at), static_cast<QT::TimeValue>(sourceStart),
            static_cast<QT::TimeValue>(sourceDuration), codes))
        return false;
    // The tracks went into the movie directly, so the controller must be told to take in the
    // change.
    QT::MCMovieChanged(m_controller, m_movie);
    return true;
}

bool QuickTimeSoundHandle::Append(SoundHandle* source)
{
    // Own units avoid rounding through milliseconds: a source of 3000 units goes in whole at 1200
    // when this sound lasts 1200. A null source gets 0 here and is refused by InsertSegment.
    std::uint32_t const sourceDuration = source ? source->GetDuration(kOwnUnits) : 0;
    return InsertSegment(source, GetDuration(kOwnUnits), 0, sourceDuration, kOwnUnits);
}

bool QuickTimeSoundHandle::IsStreaming()
{
    return m_streaming;
}

bool QuickTimeSoundHandle::IsFileOpen()
{
    return m_fileRef != 0;
}

std::uint32_t QuickTimeSoundHandle::TimeToMilliseconds(std::uint32_t time)
{
    return QuickTimeControllers::TimeToMilliseconds(m_movie, time);
}

std::uint32_t QuickTimeSoundHandle::MillisecondsToTime(std::uint32_t milliseconds)
{
    return QuickTimeControllers::MillisecondsToTime(m_movie, milliseconds);
}

}

#pragma once

#include "framework/core/String.h"
#include "framework/media/MovieHandle.h"
#include "framework/media/QuickTimeSegments.h"

#include <quicktime/qt.h>

namespace Ravo::Omk {

class QuickTimeMovieEngine;

// A movie of the movie services. While it loops it has an invisible controller, through
// which it plays; otherwise it is driven directly.
class QuickTimeMovieHandle : public MovieHandle {
public:
    QuickTimeMovieHandle(QuickTimeMovieEngine* engine, Path const& path);
    ~QuickTimeMovieHandle() override;

    bool Play(bool forward) override;
    bool Pause() override;
    bool Stop(bool rewind) override;
    bool Resume() override;
    bool StepForward() override;
    bool StepBackward() override;
    bool Rewind() override;
    bool GoToEnd() override;
    bool Position(std::int32_t time, std::int32_t unit) override;
    std::int32_t Position(std::int32_t unit) override;
    std::int32_t NextFrameTime(std::int32_t time, std::int32_t unit) override;
    std::int32_t PreviousFrameTime(std::int32_t time, std::int32_t unit) override;
    bool IsAtStart() override;
    bool IsAtEnd() override;
    // Notices the end of a movie that does not loop: it then stops and answers false.
    bool IsPlaying() override;
    void Idle() override;
    bool Preroll(bool forward, std::int32_t time) override;
    // ResourceSystemError::kNotSupported for option2 or option3; QuickTimeMovieEngineError::
    // kEmptyBox, kNoController or kDisposeControllerFailed.
    bool SetLooping(bool loop, bool option2, bool option3, bool option4) override;
    bool IsLooping() override;
    bool SetActive(bool active) override;
    bool IsActive() override;
    Point GetBox() override;
    // Not supported: ResourceSystemError::kNotSupported.
    bool Balance(float balance) override;
    float Balance() override;
    // The frames of the visual tracks; 1 for a movie without any.
    std::int32_t GetFrameCount() override;
    std::int32_t GetDuration(std::int32_t unit) override;
    bool Volume(std::uint8_t volume) override;
    std::uint8_t Volume() override;
    // Each inserted track of the source becomes a new track of this movie.
    // QuickTimeMovieEngineError::kForeignSource for a source of another engine and kPlaying
    // while either movie plays (nothing changed then); kNoSourceTrack, kAddTrackFailed or
    // kInsertTrackSegmentFailed when a track cannot be copied, the tracks copied before it
    // staying.
    bool InsertSegment(MovieHandle* source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit) override;
    bool InsertVisualSegment(MovieHandle* source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit) override;
    bool InsertAudioSegment(MovieHandle* source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit) override;
    bool AppendSegment(MovieHandle* source) override;
    bool AppendVisualSegment(MovieHandle* source) override;
    bool AppendAudioSegment(MovieHandle* source) override;
    bool IsStreaming() override;
    bool IsFileOpen() override;
    bool AttachController(MovieControllerHandle* controller) override;
    bool DetachController() override;
    std::int32_t TimeToMilliseconds(std::int32_t time) override;
    std::int32_t MillisecondsToTime(std::int32_t milliseconds) override;

    QT::Movie NativeMovie() const { return m_movie; }
    // The invisible controller while the movie loops, else null.
    QT::MovieController LoopController() const { return m_movieController; }

private:
    friend class QuickTimeMovieEngine;

    QT::TimeValue CurrentTime();
    void GoToTime(QT::TimeValue time);
    // The next (forward) or previous frame time after time; negative when none.
    QT::TimeValue StepTime(QT::TimeValue time, bool forward);
    bool InsertTracks(QuickTimeSegments::Tracks tracks, MovieHandle* source, std::int32_t destinationTime,
        std::int32_t sourceStart, std::int32_t sourceDuration, std::int32_t unit);
    // The whole source at this movie's end.
    bool AppendTracks(QuickTimeSegments::Tracks tracks, MovieHandle* source);

    QT::Movie m_movie = nullptr;
    QT::MovieController m_movieController = nullptr;
    String m_pathText;
    short m_fileRef = 0;
    bool m_playing = false;
    bool m_streaming = false;
};

}

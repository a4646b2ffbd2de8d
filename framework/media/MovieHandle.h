#pragma once

#include "framework/core/Point.h"
#include "framework/core/ResourceHandle.h"
#include "framework/storage/Path.h"

#include <cstdint>

namespace Ravo::Omk {

class MovieControllerHandle;

// The engine side of a movie, shared by every Movie opened on the same file with the same
// flags. The base answers the playback and query operations with false, 0 or 0.0 and
// converts no time; an engine overrides them. Times are in the movie's own units, or in
// milliseconds where the unit is kMilliseconds.
class MovieHandle : public ResourceHandle {
public:
    // The time unit that asks for milliseconds; any other value means the movie's own units.
    static constexpr std::int32_t kMilliseconds = 2;
    // The movie's own units, as callers pass them.
    static constexpr std::int32_t kOwnUnits = 1;

    // A handle of the engine (not owned) for the file of path; empty for an empty movie.
    MovieHandle(ResourceEngine* engine, Path const& path);
    ~MovieHandle() override;

    virtual bool Play(bool forward);
    virtual bool Pause();
    virtual bool Stop(bool rewind);
    // Plays on at the movie's preferred rate.
    virtual bool Resume();
    virtual bool StepForward();
    virtual bool StepBackward();
    virtual bool Rewind();
    virtual bool GoToEnd();
    virtual bool Position(std::int32_t time, std::int32_t unit);
    virtual std::int32_t Position(std::int32_t unit);
    // The time of the frame after (before) time.
    virtual std::int32_t NextFrameTime(std::int32_t time, std::int32_t unit);
    virtual std::int32_t PreviousFrameTime(std::int32_t time, std::int32_t unit);
    virtual bool IsAtStart();
    virtual bool IsAtEnd();
    // True while the movie plays; the owner polls it to notice the end.
    virtual bool IsPlaying();
    // Lets the movie draw what is due.
    virtual void Idle();
    // Prepares playing from time in the direction given.
    virtual bool Preroll(bool forward, std::int32_t time);
    // option2 and option3 ask for further looping modes; option4 is passed along.
    virtual bool SetLooping(bool loop, bool option2, bool option3, bool option4);
    virtual bool IsLooping();
    virtual bool SetActive(bool active);
    virtual bool IsActive();
    // The natural size: x the width, y the height.
    virtual Point GetBox();
    virtual std::int32_t ReservedValue1();
    virtual std::int32_t ReservedValue2();
    virtual std::int32_t ReservedValue3();
    virtual bool Balance(float balance);
    virtual float Balance();
    // The number of video frames.
    virtual std::int32_t GetFrameCount();
    virtual std::int32_t GetDuration(std::int32_t unit);
    // 0 is silent, 255 full.
    virtual bool Volume(std::uint8_t volume);
    virtual std::uint8_t Volume();
    // Copies sourceDuration of source from sourceStart into this movie at destinationTime:
    // every track, the visual tracks or the audible tracks.
    virtual bool InsertSegment(MovieHandle* source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit);
    virtual bool InsertVisualSegment(MovieHandle* source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit);
    virtual bool InsertAudioSegment(MovieHandle* source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit);
    // The whole source at this movie's end.
    virtual bool AppendSegment(MovieHandle* source);
    virtual bool AppendVisualSegment(MovieHandle* source);
    virtual bool AppendAudioSegment(MovieHandle* source);
    // The movie was not loaded into memory when it was opened.
    virtual bool IsStreaming();
    virtual bool IsFileOpen();
    // Copies the movie's path into path; true.
    virtual bool GetPath(Path& path);
    // Forgets a controller attached before (DetachController), keeps this one; true.
    virtual bool AttachController(MovieControllerHandle* controller);
    // Forgets the controller; true.
    virtual bool DetachController();
    MovieControllerHandle* GetController() const { return m_controller; }
    // The base returns the argument.
    virtual std::int32_t TimeToMilliseconds(std::int32_t time);
    virtual std::int32_t MillisecondsToTime(std::int32_t milliseconds);

protected:
    // The file the movie came from; empty for a movie created without one.
    Path m_path;
    // The controller showing the movie; not owned.
    MovieControllerHandle* m_controller = nullptr;
};

}

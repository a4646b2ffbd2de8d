#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceHandle.h"
#include "framework/storage/Path.h"

#include <cstdint>

namespace Ravo::Omk {

// The engine side of a sound, shared by every Sound opened on the same file with the same
// flags. The base answers every operation with false, 0 or 0.0 and converts no time; an
// engine overrides them. Times are in the sound's own units, or in milliseconds where a
// time unit of kMilliseconds is given.
class SoundHandle : public ResourceHandle {
public:
    // The time unit that asks for milliseconds; any other value means the sound's own units.
    static constexpr std::uint32_t kMilliseconds = 2;
    // The sound's own units, as callers pass them.
    static constexpr std::uint32_t kOwnUnits = 1;

    // A handle of the engine (not owned) for the file of path; empty for a sound without one.
    SoundHandle(ResourceEngine* engine, Path const& path);
    ~SoundHandle() override;

    virtual bool Play();
    virtual bool Pause();
    virtual bool Stop(bool rewind);
    virtual bool Rewind();
    virtual bool GoToEnd();
    virtual bool Position(std::uint32_t time, std::uint32_t unit);
    virtual std::uint32_t Position(std::uint32_t unit);
    virtual bool IsAtStart();
    virtual bool IsAtEnd();
    virtual bool IsPlaying();
    // Lets the sound do its share of the frame's work.
    virtual void Idle();
    // The three values after loop are the engine's options.
    virtual bool SetLooping(bool loop, std::uint32_t option1, std::uint32_t option2, std::uint32_t option3);
    virtual bool IsLooping();
    virtual bool SetActive(bool active);
    virtual bool IsActive();
    virtual bool Balance(float balance);
    virtual float Balance();
    virtual std::uint32_t GetFrameCount();
    virtual std::uint32_t GetDuration(std::uint32_t unit);
    // 0 is silent, 255 full.
    virtual bool Volume(std::uint8_t volume);
    virtual std::uint8_t Volume();
    // Puts sourceDuration of source from sourceStart into this sound at time at.
    virtual bool InsertSegment(SoundHandle* source, std::uint32_t at, std::uint32_t sourceStart,
        std::uint32_t sourceDuration, std::uint32_t unit);
    // Puts the whole of source at the end of this sound.
    virtual bool Append(SoundHandle* source);
    virtual bool IsStreaming();
    virtual bool IsFileOpen();
    // Copies the sound's path into path; true.
    virtual bool GetPath(Path& path);
    // The base returns the argument.
    virtual std::uint32_t TimeToMilliseconds(std::uint32_t time);
    virtual std::uint32_t MillisecondsToTime(std::uint32_t milliseconds);

protected:
    // The file the sound came from; empty for a sound created without one.
    Path m_path;
};

}

#pragma once

#include "framework/core/Resource.h"
#include "framework/media/SoundSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class Path;
class SoundHandle;
class SoundSearchCriterion;

// A sound: opened or created through the sound system, it forwards every operation to its
// sound handle, which it shares with the other Sounds on the same file and flags. The
// destructor releases the handle; the engine closes the sound after its last Sound.
class Sound : public Resource {
public:
    Sound();
    // Releases the handle through the sound system.
    ~Sound() override;

    // Keeps the handle and its view as a sound handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;

    // The open and create forms answer true once a handle is attached. They report
    // ResourceSystemError::kAlreadyOpen when one is attached already (it stays), kNoSystem
    // without a sound system, kOpenFailed when the system gives no handle; false then. engineId picks the engine;
    // the family's id 0x1010000 means any.
    virtual bool Open(Path const& path, bool keepFileOpen, bool streaming, std::uint32_t engineId);
    virtual bool Open(File const& file, bool keepFileOpen, bool streaming, std::uint32_t engineId);
    // A new empty sound.
    virtual bool Create(std::uint32_t engineId);
    // A new sound file.
    virtual bool Create(Path const& path, std::uint32_t engineId);
    virtual bool Create(File const& file, std::uint32_t engineId);

    // The operations below answer what the handle answers. Without a handle (of this Sound
    // or of the source) they report ResourceSystemError::kNoHandle "Sound" and answer false,
    // 0 or 0.0.
    // Times are in the sound's own units, or in milliseconds for the unit 2.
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
    virtual void Idle();
    virtual bool SetLooping(bool loop, std::uint32_t option1, std::uint32_t option2, std::uint32_t option3);
    virtual bool IsLooping();
    virtual bool SetActive(bool active);
    virtual bool IsActive();
    virtual bool Balance(float balance);
    virtual float Balance();
    virtual std::uint32_t GetFrameCount();
    virtual std::uint32_t GetDuration(std::uint32_t unit);
    virtual bool Volume(std::uint8_t volume);
    virtual std::uint8_t Volume();
    virtual bool InsertSegment(Sound& source, std::uint32_t at, std::uint32_t sourceStart,
        std::uint32_t sourceDuration, std::uint32_t unit);
    virtual bool Append(Sound& source);
    virtual bool IsStreaming();
    virtual bool IsFileOpen();
    virtual bool GetPath(Path& path);

    // The attached handle as a sound handle, or null.
    SoundHandle* GetSoundHandle() const { return m_soundHandle; }

private:
    bool OpenFor(SoundSearchCriterion& criterion, std::uint32_t engineId);
    bool CreateFor(SoundSearchCriterion& criterion, std::uint32_t engineId);
    // The handle, or null after reporting that there is none.
    SoundHandle* Forward() const;

    SoundHandle* m_soundHandle = nullptr;
};

}

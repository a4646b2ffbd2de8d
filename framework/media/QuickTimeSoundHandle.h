#pragma once

#include "framework/core/String.h"
#include "framework/media/SoundHandle.h"

#include <quicktime/qt.h>

#include <cstdint>

namespace Ravo::Omk {

class QuickTimeSoundEngine;

// A sound of the QuickTime sound engine: a movie with an invisible controller, which the
// engine makes and disposes of. Play, pause, seeking, looping and volume go through the
// controller; times are in the movie's time scale or in milliseconds.
class QuickTimeSoundHandle : public SoundHandle {
public:
    // The engine gives the movie, the controller, the file and the flags after construction.
    QuickTimeSoundHandle(QuickTimeSoundEngine* engine, Path const& path);
    // Makes no call of the services.
    ~QuickTimeSoundHandle() override;

    bool Play() override;
    bool Pause() override;
    bool Stop(bool rewind) override;
    bool Rewind() override;
    bool GoToEnd() override;
    bool Position(std::uint32_t time, std::uint32_t unit) override;
    std::uint32_t Position(std::uint32_t unit) override;
    bool IsAtStart() override;
    bool IsAtEnd() override;
    // False from the first call after a sound that does not loop has reached its end.
    bool IsPlaying() override;
    void Idle() override;
    // Both options must be 0; else ResourceSystemError::kNotSupported is reported and
    // nothing changes. The third is not read.
    bool SetLooping(bool loop, std::uint32_t option1, std::uint32_t option2, std::uint32_t option3) override;
    bool IsLooping() override;
    bool SetActive(bool active) override;
    bool IsActive() override;
    // Ignored; true.
    bool Balance(float balance) override;
    // 0.0.
    float Balance() override;
    // The frames of the sound's visual tracks; 1 for a sound without pictures.
    std::uint32_t GetFrameCount() override;
    std::uint32_t GetDuration(std::uint32_t unit) override;
    bool Volume(std::uint8_t volume) override;
    std::uint8_t Volume() override;
    // Adds every track of source, from sourceStart for sourceDuration, as a new track of
    // this sound at time at. False (reported) for a source of another engine, while either
    // plays, or when a track cannot be added (the tracks added before stay).
    bool InsertSegment(SoundHandle* source, std::uint32_t at, std::uint32_t sourceStart,
        std::uint32_t sourceDuration, std::uint32_t unit) override;
    bool Append(SoundHandle* source) override;
    bool IsStreaming() override;
    bool IsFileOpen() override;
    // Exact for times below 4294967 units; above, the time is divided by the scale first.
    std::uint32_t TimeToMilliseconds(std::uint32_t time) override;
    std::uint32_t MillisecondsToTime(std::uint32_t milliseconds) override;

private:
    friend class QuickTimeSoundEngine;

    QT::TimeValue CurrentTime() const;
    void GoToTime(QT::TimeValue time);

    QT::Movie m_movie = nullptr;
    QT::MovieController m_controller = nullptr;
    // The native full text of the path given to the services; empty without a file.
    String m_nativePath;
    short m_fileRef = 0;
    bool m_playing = false;
    bool m_looping = false;
    bool m_streaming = false;
};

}

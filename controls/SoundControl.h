#pragma once

#include "engine/Control.h"
#include "framework/core/Timer.h"

#include <cstdint>
#include <memory>
#include <vector>

class FragmentStream;

namespace Ravo::Omk {
class Sound;
}

// An invisible control that plays one sound made of one or more sound files appended end
// to end (the key and the message "Sound"). It fades the volume between two levels over a
// time in milliseconds, "FadeOut" stopping the sound when the fade ends, and tells its
// parent "AtEnd" when the sound has played to its end and "FadeAtEnd" when a fade is over.
// "GetDuration" writes the sound's length in milliseconds into a script variable.
class SoundControl : public Control {
public:
    // The control under the parent (not owned) from its script (not owned; may be null),
    // without a sound, at full volume.
    SoundControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Stops and deletes every sound, last first.
    ~SoundControl() override;

    // "SoundControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init, the fade clock (milliseconds) and the key "Sound"; false after a
    // report (MessengerError::kGeneralFailure) at the first step that fails.
    bool Init() override;
    // "Play", "Pause", "Stop", "Loop", "ToBeginning", "ToEnd", "Clear", "Sound", "Fade",
    // "FadeTo", "FadeOut", "Volume" and "GetDuration", each with its operation's result;
    // other messages go to the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Moves a running fade on, and on the first tick after the sound stopped rewinds it
    // (unless paused) and sends "AtEnd" when it had reached its end.
    void Tick() override;

    // Each answers false without a sound. Play resumes a paused sound at its stored volume.
    virtual bool Play();
    virtual bool Pause();
    // Stops and rewinds a playing sound; true without effect when it is not playing.
    virtual bool Stop();
    virtual bool SetLoop(bool loop);
    virtual bool IsLooping();
    virtual bool ToBeginning();
    virtual bool ToEnd();
    virtual bool IsPlaying();
    // Whether the sound was playing at the last tick.
    virtual bool WasPlaying();
    // Stores the volume clamped to 255 (a negative value, taken as unsigned, too) and gives
    // it to the sound; false, the stored volume unchanged, without a sound.
    virtual bool SetVolume(std::uint32_t volume);
    // The stored volume, also without a sound.
    virtual std::uint32_t GetVolume();
    // Fades from one volume to another over the duration in milliseconds; a duration of 0
    // sets the target at once and sends "FadeAtEnd".
    virtual bool Fade(std::uint32_t from, std::uint32_t to, std::uint32_t duration);
    virtual bool FadeTo(std::uint32_t to, std::uint32_t duration);
    // A fade to 0 that stops the sound at its end.
    virtual bool FadeOut(std::uint32_t duration);
    // Stops, deletes every sound and cancels the fade; true.
    virtual bool Clear();
    // AddSound for each remaining file; the first failure stops (the earlier ones stay).
    virtual bool LoadSounds(FragmentStream& stream);
    // The named file opened and appended to the current sound (or the current sound).
    virtual bool AddSound(Fragment const& name);
    // The current sound, or null.
    virtual Ravo::Omk::Sound* GetSound();

private:
    // The message "GetDuration": the length in milliseconds into the variable Key(Section).
    bool WriteDuration(FragmentStream& arguments);
    // The sound's activity set when it differs.
    void Activate(bool active);

    Ravo::Omk::Sound* m_sound = nullptr;
    bool m_playing = false;
    bool m_paused = false;
    std::uint32_t m_volume = 255;
    int m_fadeStart = 0;
    int m_fadeTarget = 0;
    std::uint32_t m_fadeDuration = 0;
    Ravo::Omk::Timer m_fadeClock;
    bool m_stopAfterFade = false;
    std::vector<std::unique_ptr<Ravo::Omk::Sound>> m_sounds;
};

// The creator of the class "SoundControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateSoundControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);

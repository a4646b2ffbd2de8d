/*
 * Plays a chain of sound files as one sound and steers it by script messages, with volume fades
 * run by a clock. Init and the message "Sound" feed LoadSounds and AddSound: the first file
 * becomes m_sound, later ones are appended to it, and m_sounds owns them. Play, Pause and Stop act
 * at once, but a sound that ends by itself is noticed only in Tick, which compares the sound's
 * state with m_playing. A timed Fade sets the first level and starts the clock; Tick then moves
 * the volume.
 */
#include "controls/SoundControl.h"

#include "controls/MediaScript.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/core/TimerSystem.h"
#include "framework/media/Sound.h"
#include "framework/media/SoundHandle.h"
#include "framework/media/SoundSystem.h"
#include "framework/storage/Path.h"

#include <algorithm>
#include <cmath>
#include <string>

using Ravo::Omk::Path;
using Ravo::Omk::Sound;
using Ravo::Omk::String;

namespace {

// The function's static is built on first use, so the name is ready when s_registrar needs it
// during static initialization.
String const& SoundControlClassName()
{
    static String const name("SoundControl");
    return name;
}

ClassRegistrar const s_registrar(SoundControlClassName(), &CreateSoundControl);

enum class Message : int {
    Play = 0,
    Pause = 1,
    Stop = 2,
    Loop = 3,
    ToBeginning = 4,
    ToEnd = 5,
    Clear = 6,
    Sound = 7,
    Fade = 8,
    FadeTo = 9,
    FadeOut = 10,
    Volume = 11,
    GetDuration = 12,
    Other = -1
};

// Built once, on first use. A word not listed gets Other, which HandleMessage leaves to Control.
KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Play", Message::Play);
        messages.Add("Pause", Message::Pause);
        messages.Add("Stop", Message::Stop);
        messages.Add("Loop", Message::Loop);
        messages.Add("ToBeginning", Message::ToBeginning);
        messages.Add("ToEnd", Message::ToEnd);
        messages.Add("Clear", Message::Clear);
        messages.Add("Sound", Message::Sound);
        messages.Add("Fade", Message::Fade);
        messages.Add("FadeTo", Message::FadeTo);
        messages.Add("FadeOut", Message::FadeOut);
        messages.Add("Volume", Message::Volume);
        messages.Add("GetDuration", Message::GetDuration);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

constexpr std::uint32_t kMilliseconds = 2;
constexpr std::uint32_t kDefaultFade = 1000;

// Keeps a volume within the byte that is passed to the sound: 300 gives 255, where a bare cast to
// 8 bits would give 44.
std::uint32_t ClampedVolume(std::uint32_t volume)
{
    return std::min<std::uint32_t>(volume, 255);
}

}

SoundControl::SoundControl(String const& name, Messenger* parent, Script* script)
    : Control(name, parent, script)
{
}

SoundControl::~SoundControl()
{
    Stop();
    m_paused = false;
    m_sound = nullptr;
    // The sound that the others were appended to is at the front, so it is deleted after them.
    while (!m_sounds.empty())
        m_sounds.pop_back();
    m_fadeStart = m_fadeTarget = 0;
    m_fadeDuration = 0;
}

String const& SoundControl::GetClassName() const
{
    return SoundControlClassName();
}

bool SoundControl::Init()
{
    if (!Control::Init())
        return MessengerError::Fail();
    if (!m_fadeClock.Open(Ravo::Omk::TimerSystem::Standard, Ravo::Omk::TimerSystem::kId))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    ScriptKeyFragmentStreamEnumerator values;
    if (!CollectKeyValues(*script, GetName(), String("Sound"), values))
        return MessengerError::Fail();
    for (FragmentStream& value : values.Streams()) {
        if (!LoadSounds(value))
            return MessengerError::Fail();
    }
    if (m_sound != nullptr)
        Activate(false);
    return true;
}

bool SoundControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    FragmentStream arguments(message.Children());
    switch (Messages().Find(message.Text())) {
    case Message::Play:
        return Play();
    case Message::Pause:
        return Pause();
    case Message::Stop:
        return Stop();
    case Message::Loop:
        return SetLoop(LoopArgument(message, IsLooping()));
    case Message::ToBeginning:
        return ToBeginning();
    case Message::ToEnd:
        return ToEnd();
    case Message::Clear:
        return Clear();
    case Message::Sound:
        return LoadSounds(arguments);
    case Message::Fade: {
        // The current volume stands in for a level left out, and 1000 ms for a missing duration.
        // With the volume at 80, "FadeTo(200)" below rises from 80 to 200 in one second.
        unsigned from = m_volume;
        unsigned to = m_volume;
        unsigned duration = kDefaultFade;
        arguments.ReadUnsigned(from).ReadUnsigned(to).ReadUnsigned(duration);
        return Fade(from, to, duration);
    }
    case Message::FadeTo: {
        unsigned to = m_volume;
        unsigned duration = kDefaultFade;
        arguments.ReadUnsigned(to).ReadUnsigned(duration);
        return FadeTo(to, duration);
    }
    case Message::FadeOut: {
        unsigned duration = kDefaultFade;
        arguments.ReadUnsigned(duration);
        return FadeOut(duration);
    }
    case Message::Volume: {
        unsigned volume = m_volume;
        arguments.ReadUnsigned(volume);
        return SetVolume(volume);
    }
    case Message::GetDuration:
        return WriteDuration(arguments);
    case Message::Other:
        break;
    }
    return Control::HandleMessage(message, sender);
}

void SoundControl::Tick()
{
    if (m_sound == nullptr)
        return;
    if (m_fadeClock.IsRunning()) {
        std::uint32_t const elapsed = m_fadeClock.Elapsed();
        // From 200 to 100 over 1000 ms, at 255 ms: 200 - 25.5 = 174.5, which becomes 175. The
        // levels are signed so that a falling fade has a negative difference.
        if (elapsed < m_fadeDuration) {
            // The nearest whole volume, halves upward, for rising and falling fades alike.
            double const volume = m_fadeStart
                + double(m_fadeTarget - m_fadeStart) * double(elapsed) / double(m_fadeDuration);
            SetVolume(static_cast<std::uint32_t>(std::floor(volume + 0.5)));
        } else {
            SetVolume(static_cast<std::uint32_t>(m_fadeTarget));
            // Stopped before "FadeAtEnd" is sent, so a fade begun by the receiver is not cut off.
            m_fadeClock.Stop();
            if (m_stopAfterFade)
                Stop();
            SendMessage(String("FadeAtEnd"), String());
        }
    }
    // The receiver of "FadeAtEnd" may have cleared the sounds, hence the new test of m_sound.
    bool const playing = m_sound != nullptr && m_sound->IsPlaying();
    if (!playing && m_playing && m_sound != nullptr) {
        // The end is asked for before Rewind moves the sound away from it. Rewinding comes before
        // "AtEnd", so a receiver that answers with Play starts from the beginning. A paused sound
        // is not rewound, or Play could not resume it where it was held.
        bool const atEnd = m_sound->IsAtEnd();
        Activate(false);
        if (!m_paused) {
            m_sound->Rewind();
            m_sound->Idle();
        }
        if (atEnd)
            SendMessage(String("AtEnd"), String());
    }
    // Read afresh, since the receiver of "AtEnd" may have started or cleared the sound.
    m_playing = m_sound != nullptr && m_sound->IsPlaying();
}

bool SoundControl::Play()
{
    if (m_sound == nullptr)
        return false;
    if (m_sound->IsPlaying())
        return true;
    m_paused = false;
    // Set here and not left to Tick, so that a sound which finishes before the next tick still has
    // its end handled there.
    m_playing = true;
    // The stored volume outlasts Clear, so a sound loaded later is given it here.
    m_sound->Volume(static_cast<std::uint8_t>(m_volume));
    Activate(true);
    bool const played = m_sound->Play();
    m_sound->Idle();
    return played;
}

bool SoundControl::Pause()
{
    if (m_sound == nullptr)
        return false;
    if (m_paused)
        return true;
    m_paused = true;
    bool const paused = m_sound->Pause();
    Activate(false);
    return paused;
}

bool SoundControl::Stop()
{
    if (m_sound == nullptr)
        return false;
    if (!m_sound->IsPlaying())
        return true;
    m_paused = false;
    bool const stopped = m_sound->Stop(true);
    Activate(false);
    return stopped;
}

bool SoundControl::SetLoop(bool loop)
{
    return m_sound != nullptr && m_sound->SetLooping(loop, 0, 0, 0);
}

bool SoundControl::IsLooping()
{
    return m_sound != nullptr && m_sound->IsLooping();
}

bool SoundControl::ToBeginning()
{
    return m_sound != nullptr && m_sound->Rewind();
}

bool SoundControl::ToEnd()
{
    return m_sound != nullptr && m_sound->GoToEnd();
}

bool SoundControl::IsPlaying()
{
    return m_sound != nullptr && m_sound->IsPlaying();
}

bool SoundControl::WasPlaying()
{
    return m_playing;
}

bool SoundControl::SetVolume(std::uint32_t volume)
{
    if (m_sound == nullptr)
        return false;
    // A running fade is not cancelled: the next Tick works out the volume from the fade's own
    // levels and replaces this one.
    m_volume = ClampedVolume(volume);
    return m_sound->Volume(static_cast<std::uint8_t>(m_volume));
}

std::uint32_t SoundControl::GetVolume()
{
    return m_volume;
}

bool SoundControl::Fade(std::uint32_t from, std::uint32_t to, std::uint32_t duration)
{
    if (m_sound == nullptr)
        return false;
    if (duration == 0) {
        SetVolume(to);
        m_fadeClock.Stop();
        SendMessage(String("FadeAtEnd"), String());
        return true;
    }
    m_fadeStart = static_cast<int>(ClampedVolume(from));
    SetVolume(from);
    m_fadeTarget = static_cast<int>(ClampedVolume(to));
    m_fadeDuration = duration;
    // Cleared so that a plain fade replacing a FadeOut does not stop the sound at its end.
    m_stopAfterFade = false;
    m_fadeClock.Stop();
    m_fadeClock.Start();
    return true;
}

bool SoundControl::FadeTo(std::uint32_t to, std::uint32_t duration)
{
    // During a fade m_volume holds the level of the latest tick, so the new fade goes on from
    // there without a jump.
    return Fade(m_volume, to, duration);
}

bool SoundControl::FadeOut(std::uint32_t duration)
{
    if (!Fade(m_volume, 0, duration))
        return false;
    // Set after Fade, which clears the flag when it starts the clock.
    m_stopAfterFade = m_fadeClock.IsRunning();
    return true;
}

bool SoundControl::Clear()
{
    Stop();
    // Stop returns early when the sound is not playing, so a pause has to be forgotten here.
    m_paused = false;
    m_sound = nullptr;
    while (!m_sounds.empty())
        m_sounds.pop_back();
    m_fadeClock.Stop();
    m_fadeStart = m_fadeTarget = 0;
    m_fadeDuration = 0;
    m_stopAfterFade = false;
    return true;
}

bool SoundControl::LoadSounds(FragmentStream& stream)
{
    // A null name marks the end of the stream; an empty stream loads nothing and succeeds.
    for (Fragment const* name = nullptr; stream.Next(name), name != nullptr;) {
        if (!AddSound(*name))
            return MessengerError::Fail();
    }
    return true;
}

bool SoundControl::AddSound(Fragment const& name)
{
    Path path;
    if (!FindScriptFile(name, path))
        return MessengerError::Fail();
    auto sound = std::make_unique<Sound>();
    if (!sound->Open(path, false, true, Ravo::Omk::SoundSystem::kId))
        return MessengerError::Fail();
    if (m_sound != nullptr) {
        if (!m_sound->Append(*sound))
            return MessengerError::Fail();
    } else {
        // The pointer stays valid when the sound goes into m_sounds, as only its ownership moves.
        // If a step before that fails, the local unique_ptr deletes the new sound.
        m_sound = sound.get();
        Activate(false);
    }
    m_sounds.push_back(std::move(sound));
    return true;
}

Sound* SoundControl::GetSound()
{
    return m_sound;
}

bool SoundControl::WriteDuration(FragmentStream& arguments)
{
    Fragment const* variable = nullptr;
    // A copy of the stream looks at the argument without using it up, so ReadString below takes
    // the key from the same fragment. "GetDuration(Length(Panel))" gives the key Length and the
    // section Panel.
    FragmentStream(arguments).Next(variable);
    if (variable == nullptr)
        return true;
    String key;
    arguments.ReadString(key);
    if (key.IsEmpty())
        return false;
    String section;
    FragmentStream(variable->Children()).ReadString(section);
    // Without a sound the variable is still written, with "0"; a length of 2500 ms is written as
    // "2500".
    std::uint32_t const duration = m_sound != nullptr ? m_sound->GetDuration(kMilliseconds) : 0;
    return SetVar(section, key, String(std::to_string(duration).c_str()));
}

// Needs a current sound: m_sound is not tested here, so callers make sure of it first.
void SoundControl::Activate(bool active)
{
    if (m_sound->IsActive() != active)
        m_sound->SetActive(active);
}

Messenger* CreateSoundControl(String const& name, Messenger* parent, Script* script)
{
    // The unique_ptr deletes the control when Init fails; release hands it to the caller.
    auto control = std::make_unique<SoundControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

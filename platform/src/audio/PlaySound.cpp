// sndPlaySoundA: one sound at a time on a voice of the mixer.

#include "audio/Mixer.h"
#include "audio/WaveImage.h"
#include "core/Settings.h"

#include <win32/kernel.h>
#include <win32/mmsystem.h>

#include <cstring>
#include <limits>

namespace {

// Stays 0 until a sound gets a voice. AddVoice also gives 0 when no sink opens, so the next call
// simply tries again.
plat::audio::VoiceId s_voice = 0;

// The mixer's reset starts its voice ids again at 1, so an id kept across it could name another
// voice.
bool const s_registered = (plat::RegisterReset([] { s_voice = 0; }), true);

// The bytes of a RIFF image: its size field says how many follow the first eight.
std::span<std::uint8_t const> ImageBytes(LPCSTR sound)
{
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(sound);
    if (std::memcmp(bytes, "RIFF", 4) != 0)
        return {};
    std::uint32_t const size = std::uint32_t(bytes[4]) | std::uint32_t(bytes[5]) << 8 | std::uint32_t(bytes[6]) << 16
        | std::uint32_t(bytes[7]) << 24;
    // The eight bytes added below must not wrap where std::size_t has 32 bits.
    if (size > std::numeric_limits<std::uint32_t>::max() - 8)
        return {};
    return { bytes, std::size_t { size } + 8 };
}

}

BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags)
{
    using namespace plat::audio;
    bool const playing = s_voice != 0 && Queued(s_voice) > 0;
    if (sound == nullptr) {
        if (s_voice != 0)
            Flush(s_voice);
        return TRUE;
    }
    if ((flags & SND_MEMORY) == 0)
        return FALSE;
    if (playing && (flags & SND_NOSTOP))
        return FALSE;
    // Decoded before the Flush below, so that an image that is refused leaves the current sound
    // playing.
    auto const image = ReadWaveImage(ImageBytes(sound));
    if (!image)
        return FALSE;
    if (s_voice == 0)
        s_voice = AddVoice();
    if (s_voice == 0)
        return FALSE;
    Flush(s_voice);
    std::vector<std::int16_t> frames = MixerFrames(*image);
    std::size_t const count = frames.size() / kChannels;
    if (count > 0)
        Queue(s_voice, std::move(frames));
    // A synchronous call lasts as long as the sound, rounded up to a millisecond: one frame gives
    // 45099 / 44100 = 1, not 0.
    if ((flags & SND_ASYNC) == 0)
        Sleep(static_cast<DWORD>((count * 1000 + kRate - 1) / kRate));
    return TRUE;
}

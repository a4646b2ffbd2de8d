#pragma once
// The one sound mixer of the layer: voices of stereo 16-bit frames at 44,100 Hz,
// each with its gain, summed into the backend's audio sink. The main thread queues
// each voice's frames ahead of time; the sink takes them as it plays (on its own
// thread with a real device).

#include <cstddef>
#include <cstdint>

namespace plat::audio {

inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

using VoiceId = std::uint32_t;

// A new silent voice; 0 when no sink can be opened.
VoiceId AddVoice();
void RemoveVoice(VoiceId voice);
// 1.0 plays the frames as they are.
void SetGain(VoiceId voice, float gain);
// Queues frames (left and right samples interleaved) after those already queued.
void Queue(VoiceId voice, std::int16_t const* frames, std::size_t count);
// Frames queued and not yet played.
std::size_t Queued(VoiceId voice);
// Drops what is queued.
void Flush(VoiceId voice);

}

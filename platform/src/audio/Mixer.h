#pragma once
// The one sound mixer of the layer: voices of stereo 16-bit frames at 44,100 Hz,
// each with its gain, summed into the backend's audio sink. The main thread queues
// each voice's frames ahead of time; the sink takes them as it plays (on its own
// thread with a real device).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::audio {

inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

using VoiceId = std::uint32_t;

// A new silent voice; 0 when no sink can be opened. A sink that fails to open is
// reported once on stderr and tried again at most once a second (on the layer's clock)
// until it opens, so that a sound serviced every frame costs nothing meanwhile.
VoiceId AddVoice();
void RemoveVoice(VoiceId voice);
// 1.0 plays the frames as they are.
void SetGain(VoiceId voice, float gain);
// An empty buffer for a voice's next frames, with the room of one it played before, so
// that frames are written once on their way to the sink: the caller fills it and gives
// it to Queue.
std::vector<std::int16_t> Buffer(VoiceId voice);
// Queues the frames (left and right samples interleaved) after those already queued;
// the mixer keeps the buffer.
void Queue(VoiceId voice, std::vector<std::int16_t> frames);
// Frames queued and not yet played.
std::size_t Queued(VoiceId voice);
// Drops what is queued.
void Flush(VoiceId voice);

}

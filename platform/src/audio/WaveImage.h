#pragma once
// A RIFF WAVE image in memory, as sndPlaySoundA takes it: its PCM format and the bytes
// of its data chunk.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plat::audio {

struct WaveImage {
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    std::span<std::uint8_t const> data;
};

// The image's format and data; nothing when it is not a RIFF WAVE image holding PCM of
// 8 or 16 bits, one or two channels and a rate of 1 Hz to 384 kHz. The chunks are
// read within the bytes given and the RIFF size, whichever ends first; a data chunk
// longer than what is there keeps the whole frames that are.
std::optional<WaveImage> ReadWaveImage(std::span<std::uint8_t const> bytes);

// The image's sound as 44.1 kHz stereo frames (left and right samples interleaved), by
// the nearest sample.
std::vector<std::int16_t> MixerFrames(WaveImage const& image);

}

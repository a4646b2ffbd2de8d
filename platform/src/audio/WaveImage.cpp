/*
 * Turns a RIFF WAVE image in memory into the mixer's frames in two steps. ReadWaveImage walks the
 * chunks, checks the format and gives a WaveImage whose data still points into the caller's bytes,
 * which must therefore outlive it. MixerFrames resamples that data into a vector of its own. It
 * divides by the image's rate and frame size without checking them, so it relies on the limits
 * that ReadWaveImage enforces.
 */
#include "audio/WaveImage.h"

#include "audio/Mixer.h"

#include <cstring>

namespace plat::audio {

namespace {

std::uint32_t Read32(std::uint8_t const* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
}

std::uint16_t Read16(std::uint8_t const* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint32_t kHighestRate = 384000;

}

std::optional<WaveImage> ReadWaveImage(std::span<std::uint8_t const> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::size_t const end = std::min<std::size_t>(bytes.size(), std::size_t { Read32(bytes.data() + 4) } + 8);
    std::optional<WaveImage> format;
    std::size_t at = 12;
    while (at + 8 <= end) {
        std::uint8_t const* chunk = bytes.data() + at;
        std::size_t const size = Read32(chunk + 4);
        std::size_t const body = at + 8;
        // The loop condition keeps body at or below end, so the subtraction cannot wrap.
        std::size_t const available = std::min(size, end - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16)
                return std::nullopt;
            std::uint8_t const* fields = bytes.data() + body;
            WaveImage image;
            image.channels = Read16(fields + 2);
            std::uint32_t const rate = Read32(fields + 4);
            image.bitsPerSample = Read16(fields + 14);
            if (Read16(fields) != kPcm || (image.channels != 1 && image.channels != 2)
                || (image.bitsPerSample != 8 && image.bitsPerSample != 16) || rate == 0 || rate > kHighestRate)
                return std::nullopt;
            image.rate = static_cast<int>(rate);
            format = image;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame size comes from the format, so a data chunk ahead of it cannot be cut to
            // whole frames.
            if (!format)
                return std::nullopt;
            std::size_t const frameBytes = static_cast<std::size_t>(format->channels * format->bitsPerSample / 8);
            // A partial last frame is dropped: 10 bytes of 16-bit stereo keep 8.
            format->data = bytes.subspan(body, available / frameBytes * frameBytes);
            return format;
        }
        // Chunks are padded to an even length.
        if (size > end - body)
            break;
        // A 5-byte chunk at 12 has its body at 20 and the next chunk at 26.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::vector<std::int16_t> MixerFrames(WaveImage const& image)
{
    std::size_t const sampleBytes = static_cast<std::size_t>(image.bitsPerSample / 8);
    std::size_t const frameBytes = sampleBytes * static_cast<std::size_t>(image.channels);
    std::size_t const sourceFrames = image.data.size() / frameBytes;
    // Rounded up, so a short sound keeps its tail: 3 frames at 48000 Hz make 2.76, hence 3. No
    // source frames make 0, and the loop below, with its sourceFrames - 1, never runs.
    std::size_t const frames = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(sourceFrames) * kRate + static_cast<std::uint64_t>(image.rate) - 1) / static_cast<std::uint64_t>(image.rate));
    auto const sample = [&](std::size_t frame, int channel) -> std::int16_t {
        std::uint8_t const* at = image.data.data() + frame * frameBytes + static_cast<std::size_t>(channel) * sampleBytes;
        // Unsigned bytes centred on 128 become signed: 0 gives -32768, 128 gives 0 and 255 gives
        // 32512.
        if (sampleBytes == 1)
            return static_cast<std::int16_t>((at[0] - 128) * 256);
        return static_cast<std::int16_t>(Read16(at));
    };
    std::vector<std::int16_t> out;
    out.reserve(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // The division truncates: at 22050 Hz output frames 0 and 1 take source frame 0, and 2 and
        // 3 take frame 1.
        std::size_t const from = std::min(sourceFrames - 1,
            static_cast<std::size_t>(static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(image.rate) / kRate));
        std::int16_t const left = sample(from, 0);
        out.push_back(left);
        out.push_back(image.channels == 2 ? sample(from, 1) : left);
    }
    return out;
}

}

#pragma once
// A WAV file read back as a test checks it: the RIFF sizes as written, the PCM format and
// the bytes of the data chunk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

struct WavFile {
    std::uint64_t fileBytes = 0;
    // The RIFF chunk's size field, and the data chunk's.
    std::uint32_t riffSize = 0;
    std::uint32_t dataSize = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    // The data chunk's bytes that the file holds.
    std::vector<std::uint8_t> data;

    // The data as 16-bit samples, channels interleaved.
    std::vector<std::int16_t> Samples16() const;
};

// The file's chunks; nothing when it is not a RIFF WAVE file with a format and a data
// chunk.
std::optional<WavFile> ReadWavFile(std::filesystem::path const& path);

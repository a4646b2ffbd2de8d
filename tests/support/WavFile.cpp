/*
 * Reads a whole WAV file into memory and walks its RIFF chunks, taking the format fields and the
 * sample bytes. Sizes are kept as the file states them, while the data is cut to what the file
 * holds, so a test can compare the two.
 */
#include "tests/support/WavFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::uint32_t Read32(std::vector<std::uint8_t> const& bytes, std::size_t at)
{
    // The lowest byte comes first: 44 AC 00 00 gives 0xAC44, which is 44100.
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
        | std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t Read16(std::vector<std::uint8_t> const& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}

std::vector<std::int16_t> WavFile::Samples16() const
{
    // An odd last byte makes no sample: 5 bytes give 2.
    std::vector<std::int16_t> samples(data.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    return samples;
}

std::optional<WavFile> ReadWavFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavFile file;
    file.fileBytes = bytes.size();
    file.riffSize = Read32(bytes, 4);
    bool format = false;
    bool data = false;
    // A chunk needs its full 8-byte header; fewer bytes left over end the walk.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t const size = Read32(bytes, at + 4);
        std::size_t const body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16 && body + 16 <= bytes.size()) {
            format = true;
            file.formatTag = Read16(bytes, body);
            file.channels = Read16(bytes, body + 2);
            file.rate = Read32(bytes, body + 4);
            file.bytesPerSecond = Read32(bytes, body + 8);
            file.blockAlign = Read16(bytes, body + 12);
            file.bitsPerSample = Read16(bytes, body + 14);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            data = true;
            file.dataSize = size;
            // A size field of 100 with 40 bytes left yields 40 bytes, while dataSize stays 100.
            auto const end = body + std::min<std::size_t>(size, bytes.size() - body);
            file.data.assign(bytes.begin() + std::ptrdiff_t(body), bytes.begin() + std::ptrdiff_t(end));
        }
        // Chunks start at even offsets: one at 12 with size 5 is followed by one at 12 + 8 + 5 + 1
        // = 26.
        at = body + size + (size & 1);
    }
    if (!format || !data)
        return std::nullopt;
    return file;
}

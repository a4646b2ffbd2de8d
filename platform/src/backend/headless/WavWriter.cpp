/*
 * Writes PCM sound to a WAV file whose header is kept in step with the data. Open writes a header
 * for an empty file, each Write puts its bytes after the data so far and then rewrites the two
 * sizes, and Close adds the padding and the final sizes. Everything goes through WriteAt at
 * explicit offsets, so returning to the header does not disturb where the next data lands. The
 * failed flag is shared: once set, it stops further sound and silences further reports until
 * another Open succeeds.
 */
#include "backend/headless/WavWriter.h"

#include "core/NewFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace plat::backend {

namespace {

// The canonical layout: "RIFF" size "WAVE", a 16-byte "fmt " chunk of PCM, then "data"
// size and the samples; every number little-endian.
constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kRiffSizeAt = 4;
constexpr std::size_t kDataSizeAt = 40;
constexpr std::uint16_t kPcm = 1;
// The RIFF size counts the header after its first 8 bytes and the padded data.
constexpr std::uint64_t kRiffOverhead = kHeaderBytes - 8;

// Shifting fixes the byte order whatever the host's is: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value)
{
    Put16(at, static_cast<std::uint16_t>(value));
    Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

}

bool WavWriter::Open(std::string const& path, AudioFormat const& format, std::string& why)
{
    Close();
    if (!IsValid(format)) {
        why = "the sound format is not valid";
        return false;
    }
    m_descriptor = CreateNewFile(path, ExistingName::Replace);
    if (m_descriptor < 0) {
        why = "the sound file '" + path + "' cannot be created: " + std::strerror(errno);
        return false;
    }
    m_path = path;
    m_dataBytes = 0;
    // The limit below is rounded down to whole frames. For 16-bit stereo, with 4 bytes a frame, it
    // is 4294967258 / 4 * 4 = 4294967256 bytes.
    auto const frameBytes = static_cast<std::uint32_t>(BytesPerFrame(format));
    // One byte is kept for the pad that a data chunk of odd length takes.
    m_maxDataBytes = (0xFFFFFFFFull - kRiffOverhead - 1) / frameBytes * frameBytes;

    std::uint8_t header[kHeaderBytes] {};
    std::memcpy(header, "RIFF", 4);
    Put32(header + kRiffSizeAt, static_cast<std::uint32_t>(kRiffOverhead));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, kPcm);
    Put16(header + 22, static_cast<std::uint16_t>(format.channels));
    Put32(header + 24, static_cast<std::uint32_t>(format.rate));
    // Bytes per second: 22050 Hz with 4-byte frames gives 88200.
    Put32(header + 28, static_cast<std::uint32_t>(format.rate) * frameBytes);
    Put16(header + 32, static_cast<std::uint16_t>(frameBytes));
    Put16(header + 34, static_cast<std::uint16_t>(format.sample == SampleFormat::U8 ? 8 : 16));
    std::memcpy(header + 36, "data", 4);
    // A header that cannot be written is told to the caller, not reported here.
    m_failed = true;
    if (!WriteAt(0, header, sizeof header)) {
        why = "the sound file '" + path + "' could not be written";
        Close();
        return false;
    }
    m_failed = false;
    return true;
}

void WavWriter::Write(std::uint8_t const* bytes, std::size_t size)
{
    if (!IsOpen() || m_failed)
        return;
    // The difference cannot wrap, since m_dataBytes never passes the limit. Fail sets m_failed,
    // which turns away later calls, but the part that still fits is written below.
    if (size > m_maxDataBytes - m_dataBytes) {
        size = static_cast<std::size_t>(m_maxDataBytes - m_dataBytes);
        Fail("is full: the rest of the sound is dropped");
    }
    if (size > 0 && WriteAt(kHeaderBytes + m_dataBytes, bytes, size)) {
        m_dataBytes += size;
        // Comes after the data, so the header does not count bytes that are not in the file yet.
        WriteSizes(0);
    }
}

void WavWriter::Close()
{
    if (!IsOpen())
        return;
    std::uint8_t const pad = 0;
    std::uint64_t const padding = m_dataBytes & 1;
    if (padding == 0 || WriteAt(kHeaderBytes + m_dataBytes, &pad, 1))
        WriteSizes(padding);
    if (close(m_descriptor) != 0)
        Fail(std::string("could not be written: ") + std::strerror(errno));
    // Given up even when close reports an error, so that a second Close, such as the destructor's,
    // does nothing.
    m_descriptor = -1;
}

// The pad byte counts in the RIFF size but not in the data size: 3 data bytes with 1 of padding
// give 40 and 3.
bool WavWriter::WriteSizes(std::uint64_t padding)
{
    std::uint8_t sizes[4];
    Put32(sizes, static_cast<std::uint32_t>(kRiffOverhead + m_dataBytes + padding));
    if (!WriteAt(kRiffSizeAt, sizes, sizeof sizes))
        return false;
    Put32(sizes, static_cast<std::uint32_t>(m_dataBytes));
    return WriteAt(kDataSizeAt, sizes, sizeof sizes);
}

bool WavWriter::WriteAt(std::uint64_t offset, std::uint8_t const* bytes, std::size_t size)
{
    // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a call that writes nothing is reported as a full disk.
    while (size > 0) {
        auto const written = pwrite(m_descriptor, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Fail(std::string("could not be written: ") + std::strerror(written < 0 ? errno : ENOSPC));
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

void WavWriter::Fail(std::string const& what)
{
    if (!m_failed)
        std::fprintf(stderr, "platform: the sound file '%s' %s\n", m_path.c_str(), what.c_str());
    m_failed = true;
}

}

#pragma once

#include "backend/Backend.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::backend {

// A RIFF WAVE file of PCM sound written as it plays. The header's sizes follow each write,
// so that the file can be read while it grows; closing adds the pad byte of a data chunk
// of odd length.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(WavWriter const&) = delete;
    WavWriter& operator=(WavWriter const&) = delete;

    // Creates the file for sound of the format, replacing a file or link of the name
    // without following it; false (with the reason) when it cannot.
    bool Open(std::string const& path, AudioFormat const& format, std::string& why);
    // Appends whole frames. Sound past what the format's sizes can count is dropped, and
    // a failed write stops the writing; each is reported once on stderr.
    void Write(std::uint8_t const* bytes, std::size_t size);
    // Pads the data, sets the sizes in the header and closes the file; a closed writer
    // ignores it.
    void Close();

    bool IsOpen() const { return m_descriptor >= 0; }

private:
    // The header's sizes for the data written and the pad byte after it (0 or 1).
    bool WriteSizes(std::uint64_t padding);
    bool WriteAt(std::uint64_t offset, std::uint8_t const* bytes, std::size_t size);
    void Fail(std::string const& what);

    int m_descriptor = -1;
    std::string m_path;
    std::uint64_t m_dataBytes = 0;
    std::uint64_t m_maxDataBytes = 0;
    bool m_failed = false;
};

}

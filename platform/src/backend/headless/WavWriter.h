#pragma once

#include "backend/Backend.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::backend {

// A RIFF WAVE file of PCM sound written as it plays: the header goes first with its sizes
// open, and they are set when the file is closed.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(WavWriter const&) = delete;
    WavWriter& operator=(WavWriter const&) = delete;

    // Creates the file for sound of the format, replacing a file or link of the name
    // without following it; false (with the reason on stderr) when it cannot.
    bool Open(std::string const& path, AudioFormat const& format);
    // Appends whole frames. Sound past what the format's sizes can count is dropped, and
    // a failed write stops the writing; each is reported once on stderr.
    void Write(std::uint8_t const* bytes, std::size_t size);
    // Sets the sizes in the header and closes the file; a closed writer ignores it.
    void Close();

    bool IsOpen() const { return m_descriptor >= 0; }

private:
    bool WriteAt(std::uint64_t offset, std::uint8_t const* bytes, std::size_t size);
    void Fail(std::string const& what);

    int m_descriptor = -1;
    std::string m_path;
    std::uint64_t m_dataBytes = 0;
    std::uint64_t m_maxDataBytes = 0;
    bool m_failed = false;
};

}

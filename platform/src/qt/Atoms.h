#pragma once
// The few header atoms of a QuickTime file that the demuxer does not pass on: the
// movie header's time scale, rate and volume, and each track header's flags,
// volume and size.

#include <cstdint>
#include <optional>
#include <vector>

namespace plat::qt {

class FileSource;

struct MovieHeader {
    std::int32_t timeScale = 0;
    std::int32_t preferredRate = 0x10000;
    std::int16_t preferredVolume = 0x100;
};

struct TrackHeader {
    std::uint32_t trackId = 0;
    bool enabled = true;
    std::int16_t volume = 0x100;
    // Whole pixels of the 16.16 display size.
    int width = 0;
    int height = 0;
};

struct MovieAtoms {
    std::optional<MovieHeader> movie;
    std::vector<TrackHeader> tracks;
};

// Big-endian fields.
std::uint32_t Big32(std::uint8_t const* bytes);
std::uint16_t Big16(std::uint8_t const* bytes);

// Reads the 'moov' atom's 'mvhd' and each 'trak' 'tkhd'; whatever is missing or
// malformed is left out.
MovieAtoms ReadMovieAtoms(FileSource const& source);

}

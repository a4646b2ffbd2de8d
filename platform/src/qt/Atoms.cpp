/*
 * Walks the nested atoms of a QuickTime file and picks a few header fields out of them.
 * ReadMovieAtoms goes from the top level into the first 'moov' and from there into the movie
 * header and the tracks. Children lists the atoms in a byte range, Payload copies the start of
 * one, and the parsers read fields at fixed offsets, giving nothing when the bytes are too few.
 */
#include "qt/Atoms.h"

#include "qt/Source.h"

#include <array>

namespace plat::qt {

std::uint32_t Big32(std::uint8_t const* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | bytes[3];
}

std::uint16_t Big16(std::uint8_t const* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

namespace {

// Tracks past this many are not read.
constexpr int kMaxTrackCount = 1024;

struct Atom {
    std::uint32_t type = 0;
    // The payload, after the header.
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// The atoms between two offsets, in order; stops at the first malformed header.
std::vector<Atom> Children(FileSource const& source, std::int64_t begin, std::int64_t end)
{
    std::vector<Atom> atoms;
    std::int64_t offset = begin;
    while (offset + 8 <= end && atoms.size() < kMaxTrackCount * 4) {
        std::array<std::uint8_t, 16> header {};
        if (source.Read(offset, header.data(), 8) != 8)
            break;
        std::int64_t size = Big32(header.data());
        std::int64_t headerSize = 8;
        // A 32-bit size of 1 says that a 64-bit size follows the type; 0 says that the atom runs
        // to the end of the enclosing range.
        if (size == 1) {
            if (source.Read(offset + 8, header.data() + 8, 8) != 8)
                break;
            size = (std::int64_t(Big32(header.data() + 8)) << 32) | Big32(header.data() + 12);
            headerSize = 16;
        } else if (size == 0) {
            size = end - offset;
        }
        // A size smaller than the header could keep the offset from advancing. Since size is
        // signed, a 64-bit size with its top bit set is negative and stops the walk here too.
        if (size < headerSize || size > end - offset)
            break;
        atoms.push_back({ Big32(header.data() + 4), offset + headerSize, offset + size });
        offset += size;
    }
    return atoms;
}

// The payload of a small atom (at most 256 bytes are read).
std::vector<std::uint8_t> Payload(FileSource const& source, Atom const& atom)
{
    auto const size = static_cast<long>(std::min<std::int64_t>(atom.end - atom.begin, 256));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read gives an empty vector, which both parsers refuse as shorter than 4 bytes.
    if (source.Read(atom.begin, bytes.data(), size) != size)
        bytes.clear();
    return bytes;
}

std::optional<MovieHeader> ParseMovieHeader(std::vector<std::uint8_t> const& bytes)
{
    // Version 0: 4 flags, 4+4 dates, scale, 4 duration, rate, volume; version 1 has 8-byte dates and duration.
    if (bytes.size() < 4)
        return std::nullopt;
    // Version 0 puts the scale at 4 + 4 + 4 = 12 and the rate at 12 + 4 + 4 = 20; version 1 puts
    // them at 4 + 8 + 8 = 20 and 20 + 4 + 8 = 32.
    std::size_t const scaleAt = bytes[0] == 1 ? 20 : 12;
    std::size_t const rateAt = bytes[0] == 1 ? 32 : 20;
    if (bytes.size() < rateAt + 6)
        return std::nullopt;
    MovieHeader header;
    header.timeScale = static_cast<std::int32_t>(Big32(bytes.data() + scaleAt));
    header.preferredRate = static_cast<std::int32_t>(Big32(bytes.data() + rateAt));
    header.preferredVolume = static_cast<std::int16_t>(Big16(bytes.data() + rateAt + 4));
    if (header.timeScale <= 0)
        return std::nullopt;
    return header;
}

std::optional<TrackHeader> ParseTrackHeader(std::vector<std::uint8_t> const& bytes)
{
    // After the version and flags: dates, track id, reserved, duration, 8 reserved, layer,
    // group, volume, 2 reserved, a 36-byte matrix, width and height in 16.16.
    if (bytes.size() < 4)
        return std::nullopt;
    bool const wide = bytes[0] == 1;
    std::size_t const idAt = wide ? 20 : 12;
    // For version 0 this is 12 + 4 + 4 + 4 + 8 + 4 = 36, which puts the size at 76 and needs 84
    // bytes; version 1 gives 48, 88 and 96.
    std::size_t const volumeAt = idAt + 4 + 4 + (wide ? 8 : 4) + 8 + 4;
    std::size_t const sizeAt = volumeAt + 4 + 36;
    if (bytes.size() < sizeAt + 8)
        return std::nullopt;
    TrackHeader header;
    // The flags are the three bytes after the version, so their lowest bit is in byte 3.
    header.enabled = (bytes[3] & 1) != 0;
    header.trackId = Big32(bytes.data() + idAt);
    header.volume = static_cast<std::int16_t>(Big16(bytes.data() + volumeAt));
    header.width = static_cast<int>(Big32(bytes.data() + sizeAt) >> 16);
    header.height = static_cast<int>(Big32(bytes.data() + sizeAt + 4) >> 16);
    return header;
}

}

MovieAtoms ReadMovieAtoms(FileSource const& source)
{
    MovieAtoms atoms;
    for (auto const& top : Children(source, 0, source.Size())) {
        if (top.type != QT::FourCC("moov"))
            continue;
        for (auto const& child : Children(source, top.begin, top.end)) {
            if (child.type == QT::FourCC("mvhd")) {
                atoms.movie = ParseMovieHeader(Payload(source, child));
            } else if (child.type == QT::FourCC("trak") && atoms.tracks.size() < kMaxTrackCount) {
                for (auto const& part : Children(source, child.begin, child.end)) {
                    if (part.type != QT::FourCC("tkhd"))
                        continue;
                    if (auto header = ParseTrackHeader(Payload(source, part)))
                        atoms.tracks.push_back(*header);
                    // Only a track's first 'tkhd' counts. One that fails to parse leaves no entry,
                    // so positions in tracks can differ from the order of the 'trak' atoms.
                    break;
                }
            }
        }
        break;
    }
    return atoms;
}

}

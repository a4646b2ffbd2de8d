#include "framework/storage/ZobrFileHeader.h"

#include "framework/storage/Stream.h"

#include <cstring>

namespace Ravo::Omk {

namespace {
constexpr char kMagic[4] = {'Z', 'O', 'B', 'R'};
}

ZobrFileHeader ZobrFileHeader::Parse(std::uint8_t const* bytes)
{
    ZobrFileHeader header;
    Stream stream(static_cast<void const*>(bytes), kSize, true);
    char magic[4];
    stream.ReadBytes(magic, sizeof magic);
    // The magic is compared as text up to its first zero byte, so "ZOB" followed by a zero
    // differs from "ZOBR" as well: all four bytes must match.
    header.magicMatches = std::memcmp(magic, kMagic, sizeof kMagic) == 0;
    stream.ReadU64(header.length);
    stream.ReadU16(header.version);
    stream.ReadU32(header.crc);
    return header;
}

void ZobrFileHeader::Build(std::uint8_t* bytes) const
{
    Stream stream(static_cast<void*>(bytes), kSize, true);
    stream.WriteBytes(kMagic, sizeof kMagic);
    stream.WriteU64(length);
    stream.WriteU16(version);
    stream.WriteU32(crc);
}

}

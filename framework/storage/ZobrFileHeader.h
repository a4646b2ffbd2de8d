#pragma once

#include <cstdint>

namespace Ravo::Omk {

// The 18 bytes at the start of a ZOBR container file, all fields big-endian: the magic
// "ZOBR", u64 length (the whole file), u16 version, u32 CRC over the 20-byte headers of the
// top-level chunks in file order.
struct ZobrFileHeader {
    static constexpr std::uint32_t kSize = 18;
    static constexpr std::uint16_t kVersion = 1;
    // Where the fields that change with the chunks lie.
    static constexpr std::uint64_t kLengthOffset = 4;
    static constexpr std::uint64_t kCrcOffset = 14;

    bool magicMatches = false;
    std::uint64_t length = 0;
    std::uint16_t version = 0;
    std::uint32_t crc = 0;

    // True when the header may open a file of fileSize bytes: magic "ZOBR" (case counts),
    // length equal to the size, version 1.
    bool Accepts(std::uint64_t fileSize) const
    {
        return magicMatches && length == fileSize && version == kVersion;
    }

    // The header held in the 18 bytes.
    static ZobrFileHeader Parse(std::uint8_t const* bytes);
    // Lays out a header with the magic, this length, version and CRC in 18 bytes.
    void Build(std::uint8_t* bytes) const;
};

}

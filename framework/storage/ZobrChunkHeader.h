#pragma once

#include <cstdint>

namespace Ravo::Omk {

// The 20 bytes at the start of every chunk of a ZOBR container, all fields big-endian:
// u16 type, u16 id, u64 size (the whole chunk, header included), u32 flags, u32 CRC.
struct ZobrChunkHeader {
    static constexpr std::uint32_t kSize = 20;
    // Where the size and the CRC stand in the header.
    static constexpr std::uint64_t kSizeOffset = 4;
    static constexpr std::uint64_t kCrcOffset = 16;
    // Flags bit 0: the body is opaque data (CRC of the body); clear: child chunks (CRC of their headers).
    static constexpr std::uint32_t kDataFlag = 1;

    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::uint64_t size = 0;
    std::uint32_t flags = 0;
    std::uint32_t crc = 0;

    // True for a data chunk.
    bool IsData() const { return (flags & kDataFlag) != 0; }
    // True when the size can belong to a chunk that starts with room left bytes before the
    // end of its level: at least a header, and not past the end.
    bool FitsIn(std::uint64_t room) const { return size >= kSize && size <= room; }

    // The header held in the 20 bytes.
    static ZobrChunkHeader Parse(std::uint8_t const* bytes);
    // Lays the header out in 20 bytes.
    void Build(std::uint8_t* bytes) const;
};

}

#pragma once

// A ZOBR container as a tree, laid out and read back by test code that shares nothing with
// the library: the independent reader that the container's bytes are checked against.

#include <cstdint>
#include <string>
#include <vector>

namespace ZobrImage {

struct Chunk {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> data;   // a data chunk's body (flags bit 0 set)
    std::vector<Chunk> children;      // a container's children (flags bit 0 clear)
};

// The bytes of a text.
std::vector<std::uint8_t> Bytes(std::string const& text);
// A data chunk holding the text, and a container chunk holding the children.
Chunk Data(std::uint16_t type, std::uint16_t id, std::string const& text);
Chunk Container(std::uint16_t type, std::uint16_t id, std::vector<Chunk> children = {});

// The bytes of a container holding these top-level chunks, every size and CRC correct.
std::vector<std::uint8_t> Build(std::vector<Chunk> const& chunks);
// The 20 header bytes of a chunk as given, right or wrong.
std::vector<std::uint8_t> RawHeader(std::uint16_t type, std::uint16_t id, std::uint64_t size, std::uint32_t flags,
                                    std::uint32_t crc);
// The 18 file header bytes as given.
std::vector<std::uint8_t> RawFileHeader(std::uint64_t length, std::uint16_t version, std::uint32_t crc,
                                        char const* magic = "ZOBR");
// Reads a whole container, checking its layout and every CRC; false with the reason otherwise.
bool Parse(std::vector<std::uint8_t> const& bytes, std::vector<Chunk>& chunks, std::string& why);
// A text of the tree for comparisons: "1.2[3 bytes a1b2c3] 1.1{2.1[] 2.2{}}".
std::string Describe(std::vector<Chunk> const& chunks);
// The standard CRC-32 of the bytes, by zlib.
std::uint32_t Crc(std::uint8_t const* bytes, std::size_t count);

// Puts big-endian values into bytes at offset.
void PutU64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
std::uint64_t GetU64(std::vector<std::uint8_t> const& bytes, std::size_t offset);
std::uint32_t GetU32(std::vector<std::uint8_t> const& bytes, std::size_t offset);

}

#pragma once

#include "framework/storage/ZobrChunkHeader.h"
#include "framework/storage/ZobrFileHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ravo::Omk {
class ZobrStore;
}

namespace ZobrTool {

// What a walk over the bytes of a ZOBR container found, in file order. It reads every header
// and every body, recomputes each checksum and notes each fault it meets; it trusts no size,
// so a damaged level ends at its first bad header and the walk goes on after the level.
struct ContainerWalk {
    // One line of the walk: a chunk header, or a fault at a place.
    struct Line {
        std::uint64_t offset = 0;
        // 0 for the top level, one more per enclosing chunk.
        int depth = 0;
        bool isChunk = false;
        Ravo::Omk::ZobrChunkHeader header;
        // The checksum computed from the bytes; unknown when the chunk's level is damaged.
        bool computedKnown = false;
        std::uint32_t computedCrc = 0;
        // A fault's sentence.
        std::string fault;

        bool Matches() const { return computedKnown && computedCrc == header.crc; }
    };

    std::uint64_t fileSize = 0;
    // The 18 header bytes were there.
    bool headerRead = false;
    char magic[4] = {};
    Ravo::Omk::ZobrFileHeader header;
    bool headerCrcKnown = false;
    std::uint32_t computedHeaderCrc = 0;
    std::vector<Line> lines;
    // Every fault as a sentence, in the order met.
    std::vector<std::string> faults;

    // Walks the whole store.
    void Run(Ravo::Omk::ZobrStore& store);
};

// "type.id", as reports name chunks.
std::string ChunkName(Ravo::Omk::ZobrChunkHeader const& header);

}

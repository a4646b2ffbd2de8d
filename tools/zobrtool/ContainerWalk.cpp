/*
 * Walks a container file chunk by chunk, recomputes its checksums and gathers every problem as
 * text instead of stopping at the first. Levels still open are kept on an explicit stack, so deep
 * nesting in a damaged file cannot exhaust the call stack. A data chunk's checksum covers its
 * body, while a container's covers the raw headers of its direct children; as those headers hold
 * the children's checksums, the checks chain up to the file header. Lines are stored in file
 * order, and a container's line gets its computed checksum only once its level closes.
 */
#include "tools/zobrtool/ContainerWalk.h"

#include "framework/storage/CRC32.h"
#include "framework/storage/ZobrStore.h"
#include "framework/storage/ZobrSupport.h"
#include "tools/zobrtool/HexText.h"

#include <algorithm>

namespace ZobrTool {

using namespace Ravo::Omk;

namespace {

// One level being walked: the top level or the body of a container chunk.
struct Level {
    // Where the next chunk header is expected; it moves up to `end`, which is exclusive.
    std::uint64_t offset;
    std::uint64_t end;
    // The line of the level's container; none for the top level.
    std::size_t owner;
    std::string name;
    // Runs over the raw headers of the level's direct children, in file order.
    CRC32 headers;
    bool damaged = false;
};

constexpr std::size_t kNoOwner = ~std::size_t(0);

std::string Decimal(std::uint64_t value)
{
    return std::to_string(value);
}

std::string Place(ZobrChunkHeader const& header, std::uint64_t offset)
{
    return "chunk " + ChunkName(header) + " at offset " + Decimal(offset);
}

}

std::string ChunkName(ZobrChunkHeader const& header)
{
    return Decimal(header.type) + "." + Decimal(header.id);
}

void ContainerWalk::Run(ZobrStore& store)
{
    fileSize = store.Size();
    std::uint8_t bytes[ZobrFileHeader::kSize];
    // Without a whole header there is nothing to walk, so this fault ends the run. The header
    // faults below do not: the walk uses the real file size as its bound, not the stored length.
    if (fileSize < sizeof bytes || !store.Read(0, sizeof bytes, bytes)) {
        faults.push_back("the file is " + Decimal(fileSize) + " bytes, too short for the 18-byte file header");
        return;
    }
    headerRead = true;
    std::copy(bytes, bytes + 4, magic);
    header = ZobrFileHeader::Parse(bytes);
    if (!header.magicMatches)
        faults.push_back("the file does not begin with the magic \"ZOBR\"");
    if (header.length != fileSize)
        faults.push_back("the file header gives the length " + Decimal(header.length) + ", the file has "
                         + Decimal(fileSize) + " bytes");
    if (header.version != ZobrFileHeader::kVersion)
        faults.push_back("the file header gives version " + Decimal(header.version) + ", not 1");

    // Records damage twice: as a line at its place, and in the list of all faults. Checksum
    // mismatches go to the list only, as their chunk's line already shows both values.
    auto fault = [this](std::uint64_t offset, int depth, std::string text) {
        Line line;
        line.offset = offset;
        line.depth = depth;
        line.fault = text;
        lines.push_back(line);
        faults.push_back(std::move(text));
    };

    std::vector<Level> levels;
    // For example, in a 68-byte file the top level spans 18 to 68. A container of size 50 at 18
    // opens a level from 38 to 68, and a data chunk of size 30 at 38 has its 10-byte body at 58.
    levels.push_back({ ZobrFileHeader::kSize, fileSize, kNoOwner, "the file", CRC32() });
    std::vector<std::uint8_t> block;
    while (!levels.empty()) {
        Level& level = levels.back();
        int const depth = int(levels.size()) - 1;
        // A level closes when its chunks fill it exactly or when damage hides where the next chunk
        // starts. Damage closes that level only; the parent carries on behind the container.
        if (level.offset == level.end || level.damaged) {
            // Copied out before pop_back destroys the level. After damage the checksum covers only
            // part of the children, so it is marked unknown and not compared.
            bool const known = !level.damaged;
            std::uint32_t const crc = level.headers.Value();
            std::size_t const owner = level.owner;
            levels.pop_back();
            if (owner == kNoOwner) {
                headerCrcKnown = known;
                computedHeaderCrc = crc;
                if (known && crc != header.crc)
                    faults.push_back("the file header's checksum is " + Hex(header.crc, 8)
                                     + ", the top-level chunk headers give " + Hex(crc, 8));
                continue;
            }
            Line& container = lines[owner];
            container.computedKnown = known;
            container.computedCrc = crc;
            if (known && crc != container.header.crc)
                faults.push_back(Place(container.header, container.offset) + ": the checksum is "
                                 + Hex(container.header.crc, 8) + ", the headers of its children give " + Hex(crc, 8));
            continue;
        }

        std::uint64_t const room = level.end - level.offset;
        std::uint8_t raw[ZobrChunkHeader::kSize];
        if (room < sizeof raw) {
            fault(level.offset, depth, Decimal(room) + " bytes are left at the end of " + level.name
                                           + ", too few for a 20-byte chunk header");
            level.damaged = true;
            continue;
        }
        if (!store.Read(level.offset, sizeof raw, raw)) {
            fault(level.offset, depth, "the bytes at offset " + Decimal(level.offset) + " cannot be read");
            // An unreadable file ends the whole walk; levels still open are not closed, so their
            // checksums are not filled in.
            return;
        }
        level.headers.Update(raw, sizeof raw);
        Line line;
        line.offset = level.offset;
        line.depth = depth;
        line.isChunk = true;
        line.header = ZobrChunkHeader::Parse(raw);
        ZobrChunkHeader const& chunk = line.header;
        // A size below the header's own would move the offset by less than a header, and a size of
        // 0 would loop forever.
        if (chunk.size < ZobrChunkHeader::kSize) {
            fault(level.offset, depth, Place(chunk, level.offset) + ": its size " + Decimal(chunk.size)
                                           + " is below the 20-byte chunk header");
            level.damaged = true;
            continue;
        }
        // Keeps each body inside its parent, so child levels and data reads cannot run past the
        // end.
        if (chunk.size > room) {
            fault(level.offset, depth, Place(chunk, level.offset) + ": its size " + Decimal(chunk.size)
                                           + " reaches past the end of " + level.name + " (" + Decimal(room)
                                           + " bytes left)");
            level.damaged = true;
            continue;
        }
        std::uint64_t const body = level.offset + ZobrChunkHeader::kSize;
        std::uint64_t const bodySize = chunk.size - ZobrChunkHeader::kSize;
        // Advanced before the push below, which may move the stack's storage and leave `level`
        // dangling. The parent thus already points behind this chunk when its turn comes again.
        level.offset += chunk.size;
        if (!chunk.IsData()) {
            // The index, not a pointer, since `lines` keeps growing while the level is open.
            std::size_t const owner = lines.size();
            lines.push_back(line);
            levels.push_back({ body, body + bodySize, owner, Place(chunk, line.offset), CRC32() });
            continue;
        }
        CRC32 crc;
        // Sized to the smaller of body and block, so a large body is read in pieces. An empty body
        // reads nothing and is compared with the checksum of no data.
        block.resize(std::min(bodySize, ZobrSupport::kChecksumBlock));
        for (std::uint64_t done = 0; done < bodySize;) {
            std::uint64_t const count = std::min<std::uint64_t>(block.size(), bodySize - done);
            if (!store.Read(body + done, count, block.data())) {
                // The chunk's line goes in first, so the damage appears beneath it, one level
                // deeper.
                lines.push_back(line);
                fault(body + done, depth + 1, "the bytes at offset " + Decimal(body + done) + " cannot be read");
                return;
            }
            crc.Update(block.data(), count);
            done += count;
        }
        line.computedKnown = true;
        line.computedCrc = crc.Value();
        if (line.computedCrc != chunk.crc)
            faults.push_back(Place(chunk, line.offset) + ": the checksum is " + Hex(chunk.crc, 8)
                             + ", its data give " + Hex(line.computedCrc, 8));
        lines.push_back(line);
    }
}

}

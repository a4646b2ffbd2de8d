/*
 * Turns a tree of chunks into bytes and such bytes back into a tree. Build and Parse mirror each
 * other, both recursing level by level: the 20-byte headers of the chunks on one level are
 * gathered in order, and their CRC is kept one level up, in the parent's header or the file
 * header. A data chunk's CRC covers its body instead. A changed body therefore has to be carried
 * through the headers up to the file header. Numbers are big-endian, and the put and get helpers
 * check no bounds, so their callers size the buffer first.
 */
#include "ZobrImage.h"

#include <zlib.h>

#include <cstring>

namespace ZobrImage {

namespace {

void Append(std::vector<std::uint8_t>& out, std::vector<std::uint8_t> const& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> BuildChunk(Chunk const& chunk)
{
    std::vector<std::uint8_t> body;
    std::uint32_t crc = 0;
    // Bit 0 of flags alone picks the branch: a data chunk's children are ignored, and so is a
    // container's data.
    if (chunk.flags & 1) {
        body = chunk.data;
        crc = Crc(body.data(), body.size());
    } else {
        std::vector<std::uint8_t> headers;
        for (Chunk const& child : chunk.children) {
            std::vector<std::uint8_t> const bytes = BuildChunk(child);
            // These 20 bytes already hold the child's own CRC, so children must be built before
            // their parent's header can be.
            headers.insert(headers.end(), bytes.begin(), bytes.begin() + 20);
            Append(body, bytes);
        }
        crc = Crc(headers.data(), headers.size());
    }
    // The stored size counts the header too: a 3-byte body gives 23, an empty one 20.
    std::vector<std::uint8_t> out = RawHeader(chunk.type, chunk.id, 20 + body.size(), chunk.flags, crc);
    Append(out, body);
    return out;
}

// Reads the chunks filling [start, end) into chunks; crc gets the CRC of their headers.
bool ParseLevel(std::vector<std::uint8_t> const& bytes, std::uint64_t start, std::uint64_t end,
                std::vector<Chunk>& chunks, std::uint32_t& crc, std::string& why)
{
    std::vector<std::uint8_t> headers;
    std::uint64_t offset = start;
    while (offset < end) {
        // The loop condition keeps offset below end, so this difference cannot wrap.
        if (end - offset < 20) {
            why = "header cut at " + std::to_string(offset);
            return false;
        }
        Chunk chunk;
        chunk.type = std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
        chunk.id = std::uint16_t(bytes[offset + 2] << 8 | bytes[offset + 3]);
        std::uint64_t const size = GetU64(bytes, offset + 4);
        chunk.flags = GetU32(bytes, offset + 12);
        std::uint32_t const stored = GetU32(bytes, offset + 16);
        // A size of 0 would leave offset where it is and loop for ever. Comparing with the space
        // left, not adding size to offset, keeps a size near the 64-bit limit from overflowing.
        if (size < 20 || size > end - offset) {
            why = "bad size at " + std::to_string(offset);
            return false;
        }
        headers.insert(headers.end(), bytes.begin() + offset, bytes.begin() + offset + 20);
        std::uint32_t computed = 0;
        if (chunk.flags & 1) {
            // The recursion below gets the same range as this copy. An empty container passes
            // start equal to end, so its loop never runs and its CRC is that of no bytes, 0.
            chunk.data.assign(bytes.begin() + offset + 20, bytes.begin() + offset + size);
            computed = Crc(chunk.data.data(), chunk.data.size());
        } else if (!ParseLevel(bytes, offset + 20, offset + size, chunk.children, computed, why)) {
            return false;
        }
        // Children were checked during the recursion, so with several bad CRCs the innermost one
        // on the path is reported first.
        if (computed != stored) {
            why = "CRC of the chunk at " + std::to_string(offset);
            return false;
        }
        chunks.push_back(std::move(chunk));
        offset += size;
    }
    crc = Crc(headers.data(), headers.size());
    return true;
}

void DescribeInto(std::string& out, std::vector<Chunk> const& chunks)
{
    bool first = true;
    for (Chunk const& chunk : chunks) {
        if (!first)
            out += ' ';
        first = false;
        out += std::to_string(chunk.type) + "." + std::to_string(chunk.id);
        // Brackets or braces already show bit 0, so the flags are printed only when higher bits
        // are set: 3 gives "/3".
        if (chunk.flags > 1)
            out += "/" + std::to_string(chunk.flags);
        if (chunk.flags & 1) {
            out += "[" + std::to_string(chunk.data.size()) + " bytes ";
            // The size is that of the whole body, but at most eight bytes are printed, high nibble
            // first. Equal texts mean equal sizes and equal leading bytes.
            for (std::size_t i = 0; i < chunk.data.size() && i < 8; ++i) {
                out += "0123456789abcdef"[chunk.data[i] >> 4];
                out += "0123456789abcdef"[chunk.data[i] & 0xF];
            }
            out += "]";
        } else {
            out += "{";
            DescribeInto(out, chunk.children);
            out += "}";
        }
    }
}

}

std::vector<std::uint8_t> Bytes(std::string const& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

Chunk Data(std::uint16_t type, std::uint16_t id, std::string const& text)
{
    return Chunk{type, id, 1, Bytes(text), {}};
}

Chunk Container(std::uint16_t type, std::uint16_t id, std::vector<Chunk> children)
{
    return Chunk{type, id, 0, {}, std::move(children)};
}

std::uint32_t Crc(std::uint8_t const* bytes, std::size_t count)
{
    // An empty vector's data() may be null or not; with Z_NULL zlib returns its starting value, 0,
    // in both cases.
    return std::uint32_t(crc32(0, count ? bytes : Z_NULL, uInt(count)));
}

void PutU64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value)
{
    // The top byte goes first, shifted down by 56: the value 20 becomes seven zero bytes and then
    // 0x14.
    for (int i = 0; i < 8; ++i)
        bytes[offset + i] = std::uint8_t(value >> (56 - 8 * i));
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = std::uint8_t(value >> (24 - 8 * i));
}

std::uint64_t GetU64(std::vector<std::uint8_t> const& bytes, std::size_t offset)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[offset + i];
    return value;
}

std::uint32_t GetU32(std::vector<std::uint8_t> const& bytes, std::size_t offset)
{
    // Each byte is widened before its shift, as a plain byte promotes to a signed int, which a top
    // byte of 0x80 or more would overflow.
    return std::uint32_t(bytes[offset]) << 24 | std::uint32_t(bytes[offset + 1]) << 16 |
           std::uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

std::vector<std::uint8_t> RawHeader(std::uint16_t type, std::uint16_t id, std::uint64_t size, std::uint32_t flags,
                                    std::uint32_t crc)
{
    // Offsets: type 0, id 2, size 4, flags 12, CRC 16. BuildChunk and ParseLevel rely on the same
    // places.
    std::vector<std::uint8_t> out(20);
    out[0] = std::uint8_t(type >> 8);
    out[1] = std::uint8_t(type);
    out[2] = std::uint8_t(id >> 8);
    out[3] = std::uint8_t(id);
    PutU64(out, 4, size);
    PutU32(out, 12, flags);
    PutU32(out, 16, crc);
    return out;
}

std::vector<std::uint8_t> RawFileHeader(std::uint64_t length, std::uint16_t version, std::uint32_t crc,
                                        char const* magic)
{
    std::vector<std::uint8_t> out(18);
    // Copies exactly four characters without a terminator, so magic must point to at least four.
    std::memcpy(out.data(), magic, 4);
    PutU64(out, 4, length);
    out[12] = std::uint8_t(version >> 8);
    out[13] = std::uint8_t(version);
    PutU32(out, 14, crc);
    return out;
}

std::vector<std::uint8_t> Build(std::vector<Chunk> const& chunks)
{
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> headers;
    for (Chunk const& chunk : chunks) {
        std::vector<std::uint8_t> const bytes = BuildChunk(chunk);
        headers.insert(headers.end(), bytes.begin(), bytes.begin() + 20);
        Append(body, bytes);
    }
    // The length counts the file header: one data chunk with 3 bytes gives 18 + 23 = 41. The CRC
    // covers top-level headers only.
    std::vector<std::uint8_t> out = RawFileHeader(18 + body.size(), 1, Crc(headers.data(), headers.size()));
    Append(out, body);
    return out;
}

bool Parse(std::vector<std::uint8_t> const& bytes, std::vector<Chunk>& chunks, std::string& why)
{
    chunks.clear();
    // The size test must come first, since the comparison and the fixed offsets read below need
    // all 18 bytes.
    if (bytes.size() < 18 || std::memcmp(bytes.data(), "ZOBR", 4) != 0) {
        why = "no file header";
        return false;
    }
    // Requiring the exact length turns away both cut files and trailing bytes before any chunk is
    // read.
    if (GetU64(bytes, 4) != bytes.size() || bytes[12] != 0 || bytes[13] != 1) {
        why = "file header length or version";
        return false;
    }
    std::uint32_t crc = 0;
    if (!ParseLevel(bytes, 18, bytes.size(), chunks, crc, why))
        return false;
    // Known only once the whole top level has been read, so chunks is already filled when this
    // check fails.
    if (crc != GetU32(bytes, 14)) {
        why = "header CRC";
        return false;
    }
    return true;
}

std::string Describe(std::vector<Chunk> const& chunks)
{
    std::string out;
    DescribeInto(out, chunks);
    return out;
}

}

/*
 * Converts a chunk header between its fields and its 20 stored bytes. Parse and Build must go
 * through the fields in the same order, since only the sequence of stream calls places them.
 */
#include "framework/storage/ZobrChunkHeader.h"

#include "framework/storage/Stream.h"

namespace Ravo::Omk {

ZobrChunkHeader ZobrChunkHeader::Parse(std::uint8_t const* bytes)
{
    ZobrChunkHeader header;
    Stream stream(static_cast<void const*>(bytes), kSize, true);
    stream.ReadU16(header.type);
    stream.ReadU16(header.id);
    stream.ReadU64(header.size);
    stream.ReadU32(header.flags);
    stream.ReadU32(header.crc);
    return header;
}

void ZobrChunkHeader::Build(std::uint8_t* bytes) const
{
    Stream stream(static_cast<void*>(bytes), kSize, true);
    stream.WriteU16(type);
    stream.WriteU16(id);
    stream.WriteU64(size);
    stream.WriteU32(flags);
    stream.WriteU32(crc);
}

}

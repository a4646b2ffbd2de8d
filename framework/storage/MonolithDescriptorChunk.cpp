/*
 * Reads an archive's version and tree byte order when the descriptor chunk is opened, so
 * MonolithChunk::Open can check the one and apply the other before it opens the tree.
 */
#include "framework/storage/MonolithDescriptorChunk.h"

#include "framework/storage/MonolithChunk.h"
#include "framework/storage/Stream.h"

namespace Ravo::Omk {

using MonolithDescriptorChunk = MonolithStorageEngine::MonolithDescriptorChunk;

MonolithDescriptorChunk::MonolithDescriptorChunk(MonolithChunk& root)
    : ZobrChunk(root, ZobrChunkIdent(1, 2), 1), m_root(&root)
{
}

MonolithDescriptorChunk::~MonolithDescriptorChunk() = default;

// The descriptor is big-endian whatever order it names for the tree.
bool MonolithDescriptorChunk::OnOpened(std::uint64_t dataOffset)
{
    ZobrChunk::OnOpened(dataOffset);
    std::uint8_t bytes[6] = {};
    std::uint64_t read = 0;
    Read(nullptr, dataOffset, sizeof bytes, bytes, &read);
    // The data 00 01 00 00 00 00 gives version 1 and flags 0, a big-endian tree.
    Stream stream(static_cast<void const*>(bytes), read, true);
    stream.ReadU16(m_version);
    stream.ReadU32(m_descriptorFlags);
    return true;
}

}

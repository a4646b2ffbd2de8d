/*
 * Loads an archive's folder tree from its chunk into memory and stores it back whole. Opening
 * reads all the data, compares it with the chunk's checksum and only then parses the root
 * directory, which reads its descendants in turn. Storing goes the other way: measure the tree,
 * resize the chunk, serialise into a buffer, write it and refresh the checksum.
 */
#include "framework/storage/MonolithTreeChunk.h"

#include "framework/core/Error.h"
#include "framework/storage/CRC32.h"
#include "framework/storage/MonolithChunk.h"
#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/Stream.h"

#include <vector>

namespace Ravo::Omk {

using MonolithTreeChunk = MonolithStorageEngine::MonolithTreeChunk;
using MonolithTreeDirectory = MonolithStorageEngine::MonolithTreeDirectory;
using MonolithTreeEntry = MonolithStorageEngine::MonolithTreeEntry;

MonolithTreeChunk::MonolithTreeChunk(MonolithChunk& root)
    : ZobrChunk(root, ZobrChunkIdent(1, 5), 1),
      m_rootDirectory(std::make_unique<MonolithTreeDirectory>(String(), 0, 0, this, nullptr)), m_root(&root)
{
}

MonolithTreeChunk::~MonolithTreeChunk() = default;

bool MonolithTreeChunk::OnOpened(std::uint64_t dataOffset)
{
    ZobrChunk::OnOpened(dataOffset);
    std::vector<std::uint8_t> data(DataSize());
    std::uint64_t read = 0;
    if (!Read(nullptr, dataOffset, data.size(), data.data(), &read))
        return false;
    CRC32 crc;
    crc.Update(data.data(), static_cast<std::size_t>(read));
    // A short read counts as damage too. The test stands before the parsing, so bytes that fail
    // the checksum never become entries of the tree.
    if (read != data.size() || crc.Value() != Crc())
        return ReportFailure(MonolithStorageEngineError::kTreeDamaged);
    Stream stream(static_cast<void const*>(data.data()), read, !m_littleEndian);
    std::uint16_t kind = 0;
    stream.ReadU16(kind);
    return kind == MonolithTreeEntry::kDirectoryKind && m_rootDirectory->Read(stream);
}

bool MonolithTreeChunk::Write()
{
    std::uint64_t const size = m_rootDirectory->SerializedSize();
    if (!m_root)
        return ReportFailure(StorageEngineError::kNoFileDirectory);
    // A failed resize shows in the write, which grows the chunk itself when it must.
    m_root->ResizeChild(*this, size + DataOffset());
    std::vector<std::uint8_t> data(size);
    Stream stream(static_cast<void*>(data.data()), size, !m_littleEndian);
    m_rootDirectory->Write(stream);
    bool const written = Write(nullptr, DataOffset(), size, data.data());
    // Comes after the write, because OnOpened compares the stored data with this checksum at the
    // next opening.
    UpdateChecksum();
    return written;
}

}

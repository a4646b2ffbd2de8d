/*
 * Stores and loads one file entry of an archive's tree, and converts between its stored size,
 * which counts a chunk header, and the length of its data. Read and Write must keep the three time
 * stamps in the same order.
 */
#include "framework/storage/MonolithTreeFile.h"

#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/Stream.h"

namespace Ravo::Omk {

using MonolithTreeFile = MonolithStorageEngine::MonolithTreeFile;

MonolithTreeFile::MonolithTreeFile(String const& name, std::uint32_t attributes, std::uint64_t size,
                                   MonolithTreeChunk* treeChunk, MonolithTreeDirectory* parent)
    : MonolithTreeEntry(name, attributes, size, treeChunk, parent)
{
}

MonolithTreeFile::~MonolithTreeFile() = default;

bool MonolithTreeFile::Read(Stream& stream)
{
    ReadHead(stream);
    stream.ReadU64(m_creationTime);
    stream.ReadU64(m_lastWriteTime);
    stream.ReadU64(m_lastAccessTime);
    return true;
}

bool MonolithTreeFile::Write(Stream& stream)
{
    WriteHead(stream, kFileKind);
    stream.WriteU64(m_creationTime);
    stream.WriteU64(m_lastWriteTime);
    stream.WriteU64(m_lastAccessTime);
    return true;
}

std::uint64_t MonolithTreeFile::SerializedSize() const
{
    // The three stamps take 8 bytes each; this sum must change together with Write.
    return HeadSize() + 3 * 8;
}

std::uint64_t MonolithTreeFile::DataSize() const
{
    // The sizes are unsigned, so without the test a size below the header would wrap to a huge
    // length.
    return Size() > kChunkHeaderSize ? Size() - kChunkHeaderSize : 0;
}

bool MonolithTreeFile::SetDataSize(std::uint64_t size)
{
    SetSize(size + kChunkHeaderSize);
    if (!Parent())
        return false;
    // Directory totals are corrected before WriteTree, so that the stored tree already carries
    // them.
    Parent()->RecomputeSizes(Parent());
    return WriteTree();
}

}

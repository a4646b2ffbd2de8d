/*
 * Builds the chunk objects of archive folders, either under the root chunk or under another
 * folder's chunk.
 */
#include "framework/storage/MonolithDirectoryChunk.h"

#include "framework/storage/MonolithChunk.h"

namespace Ravo::Omk {

using MonolithDirectoryChunk = MonolithStorageEngine::MonolithDirectoryChunk;

MonolithDirectoryChunk::MonolithDirectoryChunk(MonolithChunk& root)
    : ZobrChunk(root, ZobrChunkIdent(1, 3), 0), m_rootChunk(&root)
{
}

// The base is built before the member, so *parent is used before the move empties it.
MonolithDirectoryChunk::MonolithDirectoryChunk(std::shared_ptr<MonolithDirectoryChunk> parent)
    : ZobrChunk(*parent, ZobrChunkIdent(1, 3), 0), m_parentDirectory(std::move(parent))
{
}

MonolithDirectoryChunk::~MonolithDirectoryChunk() = default;

}

/*
 * Builds the chunk object of an archived file under its folder's chunk; the base uses *parent
 * before the move empties it.
 */
#include "framework/storage/MonolithFileChunk.h"

#include "framework/storage/MonolithDirectoryChunk.h"

namespace Ravo::Omk {

using MonolithFileChunk = MonolithStorageEngine::MonolithFileChunk;

MonolithFileChunk::MonolithFileChunk(std::shared_ptr<MonolithDirectoryChunk> parent)
    : ZobrChunk(*parent, ZobrChunkIdent(1, 4), 1), m_parentDirectory(std::move(parent))
{
}

MonolithFileChunk::~MonolithFileChunk() = default;

}

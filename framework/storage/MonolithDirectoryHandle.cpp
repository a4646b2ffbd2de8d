#include "framework/storage/MonolithDirectoryHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/storage/MonolithDirectoryChunk.h"
#include "framework/storage/MonolithFileChunk.h"
#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/MonolithTreeFile.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/ZobrChunkHeader.h"

namespace Ravo::Omk {

using MonolithTreeFile = MonolithStorageEngine::MonolithTreeFile;
using MonolithFileChunk = MonolithStorageEngine::MonolithFileChunk;

MonolithDirectoryHandle::MonolithDirectoryHandle(ResourceEngine* engine, String const& name)
    : ZobrDirectoryHandle(engine, name, name, "/")
{
}

MonolithDirectoryHandle::~MonolithDirectoryHandle() = default;

void MonolithDirectoryHandle::Take(std::uint32_t index, MonolithTreeDirectory* entry,
                                   std::shared_ptr<MonolithDirectoryChunk> chunk, bool readable, bool writeable)
{
    m_index = index;
    m_entry = entry;
    m_chunk = std::move(chunk);
    MonolithTreeEntry::Flags const flags = entry->FlagsWithin(readable, writeable);
    m_readable = flags.readable;
    m_writeable = flags.writeable;
    m_deletable = flags.deletable;
    m_archived = flags.archived;
    m_hidden = flags.hidden;
}

// The tree's sizes locate every chunk without a scan; they come from the file, so the chunk
// found there must also begin exactly there and be as long as the entry says, or it belongs
// to another entry of a damaged archive. Its flags must give it its kind, data or children,
// or its checksum would go stale on the first change.
bool MonolithDirectoryHandle::OpenChildChunk(ZobrChunk& chunk, std::uint32_t index, MonolithTreeEntry const& entry)
{
    std::uint64_t const offset = m_entry ? m_entry->ChildOffset(index) : ZobrChunk::kNoOffset;
    if (!m_chunk || offset == ZobrChunk::kNoOffset || offset > m_chunk->DataSize())
        return false;
    std::uint32_t const kind = chunk.Flags() & ZobrChunkHeader::kDataFlag;
    if (!chunk.Open(false, nullptr, offset))
        return false;
    bool const inPlace = chunk.Position() == m_chunk->Position() + m_chunk->DataOffset() + offset;
    return inPlace && chunk.Size() == entry.Size() && (chunk.Flags() & ZobrChunkHeader::kDataFlag) == kind;
}

bool MonolithDirectoryHandle::IsEmpty()
{
    return m_entry && m_entry->Children().empty();
}

bool MonolithDirectoryHandle::HasDirectory(String const& name)
{
    std::uint32_t index = 0;
    MonolithTreeDirectory* entry = nullptr;
    return m_entry && m_entry->FindDirectory(name, index, entry);
}

bool MonolithDirectoryHandle::HasFile(String const& name)
{
    std::uint32_t index = 0;
    MonolithTreeFile* entry = nullptr;
    return m_entry && m_entry->FindFile(name, index, entry);
}

int MonolithDirectoryHandle::Enumerate(String const& pattern, BasicList<Descriptor*>& entries)
{
    return m_entry ? int(m_entry->Enumerate(pattern, entries, Readable(), Writeable())) : 0;
}

bool MonolithDirectoryHandle::Name(String const& newName)
{
    return ReportFailure(ResourceSystemError::kNotSupported, String("MonolithDirectoryHandle::Name"));
}

bool MonolithDirectoryHandle::Delete(String const& name)
{
    if (!m_entry)
        return true;
    std::uint32_t index = 0;
    MonolithTreeDirectory* directory = nullptr;
    MonolithTreeFile* file = nullptr;
    MonolithTreeEntry* child = nullptr;
    if (m_entry->FindDirectory(name, index, directory))
        child = directory;
    else if (m_entry->FindFile(name, index, file))
        child = file;
    else
        return ReportFailure(StorageEngineError::kNoSuchEntry, name);
    if (!(child->Attributes() & MonolithTreeEntry::kDeletable))
        return ReportFailure(StorageEngineError::kDeleteRefused, name);
    // An entry open through a handle is left to the container to refuse. Any other is first
    // checked to stand where the tree says, so that a damaged tree cannot delete a neighbour.
    if (!child->OpenChunk()) {
        std::unique_ptr<ZobrChunk> probe;
        if (directory)
            probe = std::make_unique<MonolithDirectoryChunk>(m_chunk);
        else
            probe = std::make_unique<MonolithFileChunk>(m_chunk);
        if (!OpenChildChunk(*probe, index, *child))
            return ReportFailure(ZobrStorageEngineError::kDeleteFailed);
    }
    if (!m_chunk->DeleteChild(m_entry->ChildOffset(index)))
        return ReportFailure(ZobrStorageEngineError::kDeleteFailed);
    if (!m_entry->DeleteChild(child))
        return ReportFailure(MonolithStorageEngineError::kDeletedEntryMissing);
    MonolithTreeDirectory::RecomputeSizes(m_entry);
    if (!m_entry->WriteTree())
        return ReportFailure(MonolithStorageEngineError::kTreeStoreFailed);
    return true;
}

}

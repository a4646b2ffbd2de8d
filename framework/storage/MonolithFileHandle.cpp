/*
 * Carries out reads, writes and resizing of an archived file on the data of its chunk. Take must
 * come first, as it supplies the chunk and the tree entry that the transfers work on. Offsets in a
 * status count from the start of the file's data, so DataOffset is added before each access to the
 * chunk. After a change of length the entry is given the chunk's size, because the tree's sizes
 * are what locates the chunks.
 */
#include "framework/storage/MonolithFileHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/MonolithFileChunk.h"
#include "framework/storage/MonolithTreeFile.h"
#include "framework/storage/StorageEngine.h"

#include <algorithm>
#include <vector>

namespace Ravo::Omk {

namespace {

// Largest buffer of zeros: a long gap is filled in blocks of 64 KiB, not from one buffer of its
// full length.
constexpr std::uint64_t kZeroBlock = 0x10000;

}

MonolithFileHandle::MonolithFileHandle(ResourceEngine* engine, String const& name, AccessStyle const& style)
    : ZobrFileHandle(engine, name, name, style)
{
}

MonolithFileHandle::~MonolithFileHandle() = default;

// Neither entry nor chunk may be null, and the chunk must be open, since its position is read
// here. That is read through m_chunk because the move has emptied the parameter.
void MonolithFileHandle::Take(std::uint32_t index, MonolithTreeFile* entry, std::shared_ptr<MonolithFileChunk> chunk,
                              bool readable, bool writeable)
{
    m_index = index;
    m_entry = entry;
    m_chunk = std::move(chunk);
    m_engineValue = std::uint32_t(m_chunk->Position());
    MonolithStorageEngine::MonolithTreeEntry::Flags const flags = entry->FlagsWithin(readable, writeable);
    m_readable = flags.readable;
    m_writeable = flags.writeable;
    m_deletable = flags.deletable;
    m_archived = flags.archived;
    m_hidden = flags.hidden;
}

bool MonolithFileHandle::IsDone(AccessStatus* status)
{
    if (!m_chunk)
        return !ReportFailure(StorageEngineError::kNoOpenFile);
    // A transfer of length 0 completes at whatever offset it names, even one beyond the data, and
    // moves the position there.
    if (status->m_length != 0)
        return false;
    status->m_state = AccessStatus::kComplete;
    m_position = status->m_offset;
    return true;
}

AccessStatus* MonolithFileHandle::PerformRead(AccessStatus* status)
{
    if (IsDone(status))
        return status;
    std::uint32_t const asked = status->m_length;
    std::uint64_t read = 0;
    // An offset beyond the data cannot wrap round into the chunk's header.
    bool const inRange = status->m_offset <= m_chunk->DataSize();
    if (!inRange || !m_chunk->Read(nullptr, m_chunk->DataOffset() + status->m_offset, asked, status->m_data, &read)) {
        ReportFailure(ZobrStorageEngineError::kChunkReadFailed);
        status->m_length = 0;
        return status;
    }
    status->m_length = std::uint32_t(read);
    // A short read leaves m_state as it was; the caller sees the bytes that came in m_length.
    if (read == asked)
        status->m_state = AccessStatus::kComplete;
    m_position = status->m_offset + read;
    return status;
}

bool MonolithFileHandle::WriteZeros(std::uint64_t from, std::uint64_t to)
{
    // From 100 to 150000 the blocks are 65536, 65536 and 18828 bytes. Callers pass a to above
    // from, as the subtraction is unsigned.
    std::vector<std::uint8_t> const zeros(std::min(to - from, kZeroBlock));
    for (std::uint64_t at = from; at < to;) {
        std::uint64_t const count = std::min<std::uint64_t>(zeros.size(), to - at);
        if (!m_chunk->Write(nullptr, m_chunk->DataOffset() + at, count, zeros.data()))
            return false;
        at += count;
    }
    return true;
}

AccessStatus* MonolithFileHandle::PerformWrite(AccessStatus* status)
{
    if (IsDone(status))
        return status;
    std::uint32_t const length = status->m_length;
    // A gap before the offset would otherwise hold the bytes that the growth moved away.
    std::uint64_t const size = m_chunk->DataSize();
    // With 10 bytes of data, 4 bytes written at offset 14 first put zeros at 10 to 13, then fill
    // 14 to 17, and the size becomes 18.
    bool const written = (status->m_offset <= size || WriteZeros(size, status->m_offset)) &&
                         m_chunk->Write(nullptr, m_chunk->DataOffset() + status->m_offset, length, status->m_data);
    m_chunk->UpdateChecksum();
    // The tree follows the chunk also when the write stopped part of the way.
    if (m_entry && m_chunk->DataSize() > m_entry->DataSize())
        m_entry->SetDataSize(m_chunk->DataSize());
    if (!written) {
        ReportFailure(ZobrStorageEngineError::kChunkReadFailed);
        return status;
    }
    status->m_state = AccessStatus::kComplete;
    m_position = status->m_offset + length;
    return status;
}

bool MonolithFileHandle::SetSize(std::uint64_t size)
{
    if (!m_chunk)
        return ReportFailure(StorageEngineError::kNoOpenFile);
    std::uint64_t const oldSize = m_chunk->DataSize();
    bool resized = false;
    if (size > oldSize) {
        resized = WriteZeros(oldSize, size);
        m_chunk->UpdateChecksum();
    } else {
        resized = m_chunk->SetDataSize(size);
    }
    if (!m_entry || m_chunk->DataSize() == m_entry->DataSize())
        return resized;
    // The entry is set before resized is looked at, so the tree matches the chunk's real size even
    // when the resize failed part of the way.
    return m_entry->SetDataSize(m_chunk->DataSize()) && resized;
}

std::uint64_t MonolithFileHandle::Size()
{
    return m_chunk ? m_chunk->DataSize() : 0;
}

bool MonolithFileHandle::Name(String const& newName)
{
    return ReportFailure(ResourceSystemError::kNotSupported, String("MonolithFileHandle::Name"));
}

}

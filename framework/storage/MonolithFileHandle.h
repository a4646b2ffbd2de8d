#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrFileHandle.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

// A file of a Monolith archive: one file of the tree and its chunk, shared with every other
// handle on the same file. Transfers set the position to where they end, as on a drive;
// renaming is refused.
class MonolithFileHandle : public ZobrFileHandle {
public:
    using MonolithTreeFile = MonolithStorageEngine::MonolithTreeFile;
    using MonolithFileChunk = MonolithStorageEngine::MonolithFileChunk;

    // A file of the engine (not owned) with the given name and style, without an entry.
    MonolithFileHandle(ResourceEngine* engine, String const& name, AccessStyle const& style);
    ~MonolithFileHandle() override;

    // Reads from the chunk, up to its end; incomplete when fewer bytes came. Without a chunk:
    // StorageEngineError::kNoOpenFile; a failed read:
    // ZobrStorageEngineError::kChunkReadFailed and no bytes.
    AccessStatus* PerformRead(AccessStatus* status) override;
    // Writes into the chunk, growing it (and the tree's sizes) as needed; a gap before the
    // offset reads as zeros. Without a chunk: StorageEngineError::kNoOpenFile; a failed
    // write: ZobrStorageEngineError::kChunkReadFailed and the status incomplete.
    AccessStatus* PerformWrite(AccessStatus* status) override;
    // Cuts or extends the file (with zeros) and stores the tree; false after a report.
    bool SetSize(std::uint64_t size) override;
    // The length of the file's bytes; 0 without a chunk.
    std::uint64_t Size() override;
    // Refused: ResourceSystemError::kNotSupported "MonolithFileHandle::Name", false.
    bool Name(String const& newName) override;

    // Makes the handle stand for the entry (not owned), child index of its folder, through
    // the chunk object that the handles on the entry share. The flags are the entry's
    // attributes limited by the flags of the folder's handle.
    void Take(std::uint32_t index, MonolithTreeFile* entry, std::shared_ptr<MonolithFileChunk> chunk, bool readable,
              bool writeable);

    std::uint32_t Index() const { return m_index; }
    MonolithTreeFile* Entry() const { return m_entry; }
    std::shared_ptr<MonolithFileChunk> const& Chunk() const { return m_chunk; }

private:
    // True when the transfer needs nothing of the chunk: without a chunk (reported,
    // StorageEngineError::kNoOpenFile, the status unchanged), or of length 0 (complete).
    bool IsDone(AccessStatus* status);
    // Writes zeros over the data from from to to, growing the chunk to reach to.
    bool WriteZeros(std::uint64_t from, std::uint64_t to);

    std::uint32_t m_index = 0;
    MonolithTreeFile* m_entry = nullptr;
    std::shared_ptr<MonolithFileChunk> m_chunk;
};

}

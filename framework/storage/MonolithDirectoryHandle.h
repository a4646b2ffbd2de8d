#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrDirectoryHandle.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

// A folder of a Monolith archive: one directory of the tree and its chunk. Names compare
// exactly; renaming is refused.
class MonolithDirectoryHandle : public ZobrDirectoryHandle {
public:
    using MonolithTreeDirectory = MonolithStorageEngine::MonolithTreeDirectory;
    using MonolithTreeEntry = MonolithStorageEngine::MonolithTreeEntry;
    using MonolithDirectoryChunk = MonolithStorageEngine::MonolithDirectoryChunk;
    using ZobrChunk = ZobrStorageEngine::ZobrChunk;

    // A folder of the engine (not owned) with the given name, separator "/", without an entry.
    MonolithDirectoryHandle(ResourceEngine* engine, String const& name);
    ~MonolithDirectoryHandle() override;

    // Removes the folder of that name (else the file of that name) with its chunk. True
    // without an entry. False after a report: StorageEngineError::kNoSuchEntry (no such
    // entry; the name), StorageEngineError::kDeleteRefused (not deletable; the name),
    // ZobrStorageEngineError::kDeleteFailed (the chunk did not go, for one because it is
    // open), MonolithStorageEngineError::kDeletedEntryMissing or
    // MonolithStorageEngineError::kTreeStoreFailed.
    bool Delete(String const& name) override;
    // The entry has no children; false without an entry.
    bool IsEmpty() override;
    // A child of that kind named exactly name; false without an entry.
    bool HasDirectory(String const& name) override;
    bool HasFile(String const& name) override;
    // Appends a Descriptor (owned by the caller) per matching child; 0 without an entry.
    int Enumerate(String const& pattern, BasicList<Descriptor*>& entries) override;
    // Refused: ResourceSystemError::kNotSupported "MonolithDirectoryHandle::Name", false.
    bool Name(String const& newName) override;

    // Makes the handle stand for the entry (not owned), child index of its parent, through
    // the chunk object that the handles on the entry share. The flags are the entry's
    // attributes limited by the flags of the handle above.
    void Take(std::uint32_t index, MonolithTreeDirectory* entry, std::shared_ptr<MonolithDirectoryChunk> chunk,
              bool readable, bool writeable);
    // Opens chunk, a closed child object of this folder's chunk, on the chunk of child index,
    // which must be the entry's: the chunk that lies where the tree puts the child, of its
    // size. False otherwise (the container may have reported why).
    bool OpenChildChunk(ZobrChunk& chunk, std::uint32_t index, MonolithTreeEntry const& entry);

    std::uint32_t Index() const { return m_index; }
    MonolithTreeDirectory* Entry() const { return m_entry; }
    std::shared_ptr<MonolithDirectoryChunk> const& Chunk() const { return m_chunk; }

private:
    std::uint32_t m_index = 0;
    MonolithTreeDirectory* m_entry = nullptr;
    std::shared_ptr<MonolithDirectoryChunk> m_chunk;
};

}

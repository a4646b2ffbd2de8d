#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrChunk.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

// The tree chunk (1,5) of an archive: its data is the serialised entry of the root
// directory, in the byte order that the descriptor names. The chunk owns the tree.
class MonolithStorageEngine::MonolithTreeChunk : public ZobrChunk {
public:
    // A child (1,5) of root (not owned), with flags 1 and an empty nameless root directory.
    explicit MonolithTreeChunk(MonolithChunk& root);
    // Deletes the tree.
    ~MonolithTreeChunk() override;

    // Reads the whole data and the root directory from it; false when the data cannot be
    // read, does not begin with a directory, or holds a child that does not read.
    bool OnOpened(std::uint64_t dataOffset) override;
    // Serialises the tree into the chunk, resizing it to fit, and updates the checksums.
    // False when the write fails, or without a root chunk
    // (StorageEngineError::kNoFileDirectory).
    bool Write();
    using ZobrChunk::Write;

    // The root directory (owned by the chunk).
    MonolithTreeDirectory* RootDirectory() const { return m_rootDirectory.get(); }
    // The byte order of the tree's fields; set from the descriptor before the tree is read.
    bool LittleEndian() const { return m_littleEndian; }
    void SetLittleEndian(bool littleEndian) { m_littleEndian = littleEndian; }
    MonolithChunk* Root() const { return m_root; }

private:
    std::unique_ptr<MonolithTreeDirectory> m_rootDirectory;
    bool m_littleEndian = false;
    MonolithChunk* m_root;
};

}

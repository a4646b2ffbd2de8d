#pragma once

#include "framework/storage/MonolithTreeEntry.h"

#include <cstdint>

namespace Ravo::Omk {

// A file of an archive's tree: an entry with three time stamps, which the engine writes as 0
// and never changes.
class MonolithStorageEngine::MonolithTreeFile : public MonolithTreeEntry {
public:
    // A file entry named name in parent (not owned), stored through treeChunk (not owned).
    MonolithTreeFile(String const& name, std::uint32_t attributes, std::uint64_t size, MonolithTreeChunk* treeChunk,
                     MonolithTreeDirectory* parent);
    ~MonolithTreeFile() override;

    // Attributes, name, size and the three times; always true, a missing field reading as 0.
    bool Read(Stream& stream) override;
    // Kind 2, attributes, name, size and the three times; true.
    bool Write(Stream& stream) override;
    // 40 + 2 × the name's length.
    std::uint64_t SerializedSize() const override;
    // The length of the file's bytes: the size less the chunk header (0 below a header).
    virtual std::uint64_t DataSize() const;
    // Makes the data size bytes long, corrects the sizes of the directories above and stores
    // the tree. False without a parent, or when storing fails.
    virtual bool SetDataSize(std::uint64_t size);

    std::uint64_t CreationTime() const { return m_creationTime; }
    std::uint64_t LastWriteTime() const { return m_lastWriteTime; }
    std::uint64_t LastAccessTime() const { return m_lastAccessTime; }

private:
    std::uint64_t m_creationTime = 0;
    std::uint64_t m_lastWriteTime = 0;
    std::uint64_t m_lastAccessTime = 0;
};

}

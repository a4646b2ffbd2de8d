#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrChunk.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

// The root chunk (1,1) of an archive, at the top level of its container: it holds the
// descriptor, the root directory's chunk and the tree. The descriptor and tree chunk objects
// are made and deleted with it.
class MonolithStorageEngine::MonolithChunk : public ZobrChunk {
public:
    // The chunk (1,1) of file (not owned), with its descriptor and tree chunk objects.
    explicit MonolithChunk(ZobrFile& file);
    // Deletes the descriptor, then the tree chunk with the tree.
    ~MonolithChunk() override;

    // Opens the root chunk, then the descriptor and the tree; with create, an archive without
    // a root chunk gets one holding an empty archive. False after a report: kMissingChunkObjects,
    // kNoRootChunk, kNoDescriptor, kBadVersion (the version in decimal) or kNoTree.
    bool Open(bool create, ZobrChunk* after, std::uint64_t from) override;

    // The descriptor and the tree chunk (owned by this chunk), or null.
    MonolithDescriptorChunk* Descriptor() const { return m_descriptor.get(); }
    MonolithTreeChunk* Tree() const { return m_tree.get(); }
    // The container of the archive (not owned).
    ZobrFile* ArchiveFile() const { return m_zobrFile; }

    // The data of the root chunk of a new archive: a descriptor of version 1 (big-endian tree),
    // an empty root directory and a tree holding only the root entry, each chunk's CRC correct.
    static constexpr std::uint64_t kTemplateSize = 86;
    static std::uint8_t const kNewArchiveTemplate[kTemplateSize];

private:
    std::unique_ptr<MonolithDescriptorChunk> m_descriptor;
    std::unique_ptr<MonolithTreeChunk> m_tree;
    ZobrFile* m_zobrFile;
};

}

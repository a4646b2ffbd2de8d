#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrChunk.h"

#include <memory>

namespace Ravo::Omk {

// The chunk (1,3) of an archive folder: the chunks of its entries lie in its data, in the
// order of the tree.
class MonolithStorageEngine::MonolithDirectoryChunk : public ZobrChunk {
public:
    // The root directory's chunk, a child of the root chunk (not owned).
    explicit MonolithDirectoryChunk(MonolithChunk& root);
    // A folder's chunk inside its parent folder's chunk, which it keeps alive.
    explicit MonolithDirectoryChunk(std::shared_ptr<MonolithDirectoryChunk> parent);
    ~MonolithDirectoryChunk() override;

    // The parent folder's chunk, or null for the root directory.
    MonolithDirectoryChunk* ParentDirectory() const { return m_parentDirectory.get(); }
    // The root chunk for the root directory, else null.
    MonolithChunk* RootChunk() const { return m_rootChunk; }

private:
    std::shared_ptr<MonolithDirectoryChunk> m_parentDirectory;
    MonolithChunk* m_rootChunk = nullptr;
};

}

#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrChunk.h"

#include <memory>

namespace Ravo::Omk {

// The chunk (1,4) of an archived file: its data is the file's bytes.
class MonolithStorageEngine::MonolithFileChunk : public ZobrChunk {
public:
    // A file's chunk inside its folder's chunk, which it keeps alive.
    explicit MonolithFileChunk(std::shared_ptr<MonolithDirectoryChunk> parent);
    ~MonolithFileChunk() override;

    MonolithDirectoryChunk* ParentDirectory() const { return m_parentDirectory.get(); }

private:
    std::shared_ptr<MonolithDirectoryChunk> m_parentDirectory;
};

}

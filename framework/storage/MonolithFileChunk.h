#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrChunk.h"

namespace Ravo::Omk {

// The chunk (1,4) of an archived file: its data is the file's bytes.
class MonolithStorageEngine::MonolithFileChunk : public ZobrChunk {
public:
    // A file's chunk inside its folder's chunk (not owned).
    explicit MonolithFileChunk(MonolithDirectoryChunk& parent);
    ~MonolithFileChunk() override;

    MonolithDirectoryChunk* ParentDirectory() const { return m_parentDirectory; }

private:
    MonolithDirectoryChunk* m_parentDirectory;
};

}

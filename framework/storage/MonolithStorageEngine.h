#pragma once

#include "framework/core/ErrorFacilities.h"
#include "framework/storage/ZobrStorageEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// The storage engine of Monolith archives: a tree of folders and files kept in one ZOBR
// container, served to the storage system as a volume. The archive's classes are nested here.
class MonolithStorageEngine : public ZobrStorageEngine {
public:
    class MonolithTreeEntry;
    class MonolithTreeFile;
    class MonolithTreeDirectory;
    class MonolithChunk;
    class MonolithDescriptorChunk;
    class MonolithTreeChunk;
    class MonolithDirectoryChunk;
    class MonolithFileChunk;

    // Codes of the engine's facility.
    static constexpr ErrorId kArchiveOpenFailed = MakeErrorId(kMonolithStorageEngineFacility, 1);
    static constexpr ErrorId kNamedArchiveOpenFailed = MakeErrorId(kMonolithStorageEngineFacility, 2);
    static constexpr ErrorId kArchiveFileOpenFailed = MakeErrorId(kMonolithStorageEngineFacility, 3);
    static constexpr ErrorId kNoRootChunk = MakeErrorId(kMonolithStorageEngineFacility, 4);
    static constexpr ErrorId kNoDescriptor = MakeErrorId(kMonolithStorageEngineFacility, 5);
    static constexpr ErrorId kNoTree = MakeErrorId(kMonolithStorageEngineFacility, 7);
    static constexpr ErrorId kMissingChunkObjects = MakeErrorId(kMonolithStorageEngineFacility, 8);
    static constexpr ErrorId kBadVersion = MakeErrorId(kMonolithStorageEngineFacility, 9);
    static constexpr ErrorId kForeignParent = MakeErrorId(kMonolithStorageEngineFacility, 10);
    static constexpr ErrorId kDirectoryNotInTree = MakeErrorId(kMonolithStorageEngineFacility, 11);
    static constexpr ErrorId kForeignVolume = MakeErrorId(kMonolithStorageEngineFacility, 12);
    static constexpr ErrorId kNoVolumeTree = MakeErrorId(kMonolithStorageEngineFacility, 13);
    static constexpr ErrorId kFileNotInTree = MakeErrorId(kMonolithStorageEngineFacility, 14);
    static constexpr ErrorId kDeletedEntryMissing = MakeErrorId(kMonolithStorageEngineFacility, 15);
    static constexpr ErrorId kTreeStoreFailed = MakeErrorId(kMonolithStorageEngineFacility, 16);
};

}

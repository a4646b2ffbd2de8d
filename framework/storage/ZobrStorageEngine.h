#pragma once

#include "framework/core/ErrorFacilities.h"

namespace Ravo::Omk {

// The storage engine of ZOBR container files (".zob"), and the container's classes.
class ZobrStorageEngine {
public:
    class ZobrChunkIdent;
    class ZobrFile;
    class ZobrChunk;

    // Codes of the engine's facility.
    static constexpr ErrorId kAlreadyOpen = MakeErrorId(kZobrStorageEngineFacility, 1);
    static constexpr ErrorId kFileOpenFailed = MakeErrorId(kZobrStorageEngineFacility, 2);
    static constexpr ErrorId kNotAContainer = MakeErrorId(kZobrStorageEngineFacility, 3);
    static constexpr ErrorId kNotOpen = MakeErrorId(kZobrStorageEngineFacility, 4);
    static constexpr ErrorId kCreateFailed = MakeErrorId(kZobrStorageEngineFacility, 6);
    static constexpr ErrorId kChunkNotFound = MakeErrorId(kZobrStorageEngineFacility, 8);
    static constexpr ErrorId kNoChildrenAllowed = MakeErrorId(kZobrStorageEngineFacility, 9);
    static constexpr ErrorId kNotAnOpenChunk = MakeErrorId(kZobrStorageEngineFacility, 10);
    static constexpr ErrorId kMoveFailed = MakeErrorId(kZobrStorageEngineFacility, 11);
    static constexpr ErrorId kChunkReadFailed = MakeErrorId(kZobrStorageEngineFacility, 13);
    static constexpr ErrorId kChunkOpenFlagSet = MakeErrorId(kZobrStorageEngineFacility, 14);
    static constexpr ErrorId kReadBeyondEnd = MakeErrorId(kZobrStorageEngineFacility, 15);
    static constexpr ErrorId kResizeFailed = MakeErrorId(kZobrStorageEngineFacility, 16);
    static constexpr ErrorId kDeleteFailed = MakeErrorId(kZobrStorageEngineFacility, 17);
    static constexpr ErrorId kChunkInUse = MakeErrorId(kZobrStorageEngineFacility, 18);
    static constexpr ErrorId kBadLayout = MakeErrorId(kZobrStorageEngineFacility, 19);
    static constexpr ErrorId kChecksumMismatch = MakeErrorId(kZobrStorageEngineFacility, 20);
};

}

#pragma once

#include "framework/core/ErrorFacilities.h"
#include "framework/storage/ZobrStorageEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// Codes of the MonolithStorageEngine facility (kind 2, base 0x30003).
namespace MonolithStorageEngineError {
// The root chunk, descriptor or tree of an archive did not open (context: the name, or none).
inline constexpr ErrorId kArchiveOpenFailed = MakeErrorId(kMonolithStorageEngineFacility, 1);
// The archive did not open by name in its folder (context: the name).
inline constexpr ErrorId kNamedArchiveOpenFailed = MakeErrorId(kMonolithStorageEngineFacility, 2);
// The archive did not open through a file (context: the file's name).
inline constexpr ErrorId kArchiveFileOpenFailed = MakeErrorId(kMonolithStorageEngineFacility, 3);
// The root chunk (1,1) was neither found nor made.
inline constexpr ErrorId kNoRootChunk = MakeErrorId(kMonolithStorageEngineFacility, 4);
// The descriptor chunk (1,2) is missing from the root chunk.
inline constexpr ErrorId kNoDescriptor = MakeErrorId(kMonolithStorageEngineFacility, 5);
// The tree chunk (1,5) is missing after the descriptor, or its tree does not read.
inline constexpr ErrorId kNoTree = MakeErrorId(kMonolithStorageEngineFacility, 7);
// A root chunk without its descriptor or tree object.
inline constexpr ErrorId kMissingChunkObjects = MakeErrorId(kMonolithStorageEngineFacility, 8);
// The descriptor's version is not 1 (context: the version in decimal).
inline constexpr ErrorId kBadVersion = MakeErrorId(kMonolithStorageEngineFacility, 9);
// A directory or file criterion whose parent is not this engine's (context: the path).
inline constexpr ErrorId kForeignParent = MakeErrorId(kMonolithStorageEngineFacility, 10);
// The directory is not in the tree (context: the path).
inline constexpr ErrorId kDirectoryNotInTree = MakeErrorId(kMonolithStorageEngineFacility, 11);
// A root directory criterion whose volume is not this engine's.
inline constexpr ErrorId kForeignVolume = MakeErrorId(kMonolithStorageEngineFacility, 12);
// The volume has no root chunk or no tree.
inline constexpr ErrorId kNoVolumeTree = MakeErrorId(kMonolithStorageEngineFacility, 13);
// The file is not in the tree (context: the path).
inline constexpr ErrorId kFileNotInTree = MakeErrorId(kMonolithStorageEngineFacility, 14);
// Delete: the entry is no longer among the children.
inline constexpr ErrorId kDeletedEntryMissing = MakeErrorId(kMonolithStorageEngineFacility, 15);
// Delete: storing the tree failed.
inline constexpr ErrorId kTreeStoreFailed = MakeErrorId(kMonolithStorageEngineFacility, 16);
// The tree's bytes do not give its chunk's checksum: the names and sizes it holds cannot
// be trusted, and the volume does not open.
inline constexpr ErrorId kTreeDamaged = MakeErrorId(kMonolithStorageEngineFacility, 17);
}

class StorageSearchCriterion;

// The storage engine of Monolith archives: a tree of folders and files kept in one ZOBR
// container, served to the storage system as a volume. An archive ("Intro.zob") that lies in
// a folder opens as a volume in the middle of a path ("HD0:/Data/Intro/a.txt"); inside it,
// names compare exactly. The archive's classes are nested here.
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

    static constexpr std::uint32_t kId = 0x30003;

    // An engine with the given id and name.
    MonolithStorageEngine(std::uint32_t id, String const& name);
    ~MonolithStorageEngine() override;

    // The archive volume, or a folder or file of one of this engine's archives, for a
    // StorageSearchCriterion; null on failure (reported, except for a criterion that does not
    // name a thing to open). The engine owns the handle.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Deletes an unreferenced handle of this engine: a volume with its container and tree, a
    // folder or file with its hold on the shared chunk object. True.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    // A volume named in a folder that holds its archive (name + ".zob", or name when it ends
    // in ".zob" in any case), or any volume name with may-create; an archive file whose name
    // ends in ".zob"; a folder or file inside a handle of this engine.
    bool MatchSearchCriterion(ResourceSearchCriterion const& criterion) override;
    // Refused: ResourceSystemError::kNotSupported
    // "MonolithStorageEngine::MatchSearchCriterionThorough", false.
    bool MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion) override;

private:
    bool MadeHere(ResourceHandle const* handle) const;
    ResourceHandle* NewVolume(StorageSearchCriterion const& criterion);
    ResourceHandle* NewRootDirectory(StorageSearchCriterion const& criterion);
    ResourceHandle* NewDirectory(StorageSearchCriterion const& criterion);
    ResourceHandle* NewFile(StorageSearchCriterion const& criterion);
};

// Registers the given engine, or a new MonolithStorageEngine (0x30003, "Monolith Storage
// Engine") when given is null, through CreateZobrStorageEngine. On failure deletes the engine
// only when it was made here and returns null. The caller owns the result and adds it to the
// storage system after the Win32 storage engine.
MonolithStorageEngine* CreateMonolithStorageEngine(MonolithStorageEngine* given);

}

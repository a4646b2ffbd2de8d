#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class StorageEngine;
class StorageSearchCriterion;
class VolumeHandle;

// The id of the storage system; every storage engine id carries its family 0x3.
inline constexpr std::uint32_t kStorageSystemId = 0x30000;

// Codes of the StorageSystem facility; none carries a context unless the comment says so.
namespace StorageSystemError {
// A directory that is open already would be returned to a criterion that asks to create it
// and does not allow opening an existing one.
inline constexpr ErrorId kAlreadyOpen = MakeErrorId(kStorageSystemFacility, 1);
// A directory or file criterion without a parent; a front operation without a directory.
inline constexpr ErrorId kNoParent = MakeErrorId(kStorageSystemFacility, 2);
// A criterion without the name it needs.
inline constexpr ErrorId kNoName = MakeErrorId(kStorageSystemFacility, 3);
// A criterion whose kind is not volume, directory or file.
inline constexpr ErrorId kBadKind = MakeErrorId(kStorageSystemFacility, 4);
// Directory::Volume: the top directory is no volume's root.
inline constexpr ErrorId kNotVolumeRoot = MakeErrorId(kStorageSystemFacility, 5);
// Directory::Root: no top directory.
inline constexpr ErrorId kNoTopDirectory = MakeErrorId(kStorageSystemFacility, 6);
inline constexpr ErrorId kReserved7 = MakeErrorId(kStorageSystemFacility, 7);
// A volume, directory or file open failed; the context is the text of what was asked for.
inline constexpr ErrorId kVolumeOpenFailed = MakeErrorId(kStorageSystemFacility, 8);
inline constexpr ErrorId kDirectoryOpenFailed = MakeErrorId(kStorageSystemFacility, 9);
inline constexpr ErrorId kFileOpenFailed = MakeErrorId(kStorageSystemFacility, 10);
}

// The storage family's system. It shares open volumes and directories, hands other
// criteria to the first storage engine that accepts them, and keeps the open handles in a
// tree of references (a directory and its parent, a root and its volume, a file and its
// directory) that it releases branch by branch when the last front object goes.
class StorageSystem : public ResourceSystem {
public:
    StorageSystem(std::uint32_t id, String const& name);
    // Empties both lists; the engines and handles are not touched.
    ~StorageSystem() override;

    // Opens, shares or refuses a StorageSearchCriterion (reported:
    // StorageSystemError::kAlreadyOpen to StorageSystemError::kBadKind, or the engines' own
    // reports). Null on failure; the handle belongs to its engine.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;

    // Keeps the engine in the storage engine list; refuses an engine that is not a
    // StorageEngine.
    bool OnEngineAdded(ResourceEngine* engine) override;
    // Takes the engine out of the list; not there: ResourceSystemError::kEngineWithoutSystem
    // (engine's name), false.
    bool OnEngineRemoved(ResourceEngine* engine) override;

    // Links a new handle into the tree, then runs the inherited PostOpen.
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
                  ResourceHandle* handle) override;
    // Unlinks a directory or file held only by the closing reference and the one from above,
    // closing the handle above, then runs the inherited PreClose and the volume bookkeeping.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;

    // An open volume handle that answers the volume criterion, or null.
    VolumeHandle* FindOpenVolume(StorageSearchCriterion const& criterion) const;

    // The storage engines in the order added (not owned).
    BasicList<StorageEngine*> const& StorageEngines() const { return m_storageEngines; }
    // The volume handles opened through this system and still alive, in the order opened.
    BasicList<VolumeHandle*> const& OpenVolumes() const { return m_openVolumes; }

private:
    ResourceHandle* OpenVolume(StorageSearchCriterion const& criterion, Resource* resource);
    ResourceHandle* OpenDirectory(StorageSearchCriterion const& criterion, Resource* resource);
    ResourceHandle* OpenFile(StorageSearchCriterion const& criterion, Resource* resource);
    bool LinkIntoTree(StorageSearchCriterion const& criterion, ResourceHandle* handle);

    BasicList<StorageEngine*> m_storageEngines;
    BasicList<VolumeHandle*> m_openVolumes;
};

// Runs CreateResourceSystem on the given system, or on a new StorageSystem (0x30000,
// "Storage System") when given is null. On failure deletes the system only when it was
// made here and returns null. The caller destroys the result with DestroyResourceSystem.
StorageSystem* CreateStorageSystem(StorageSystem* given);

// The storage system that the handle's engine belongs to, or null.
StorageSystem* StorageSystemOf(ResourceHandle const* handle);

}

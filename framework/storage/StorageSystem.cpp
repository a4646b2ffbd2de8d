/*
 * Answers storage criteria by sharing a volume or directory that is already open, and otherwise
 * passes them to the inherited Open. PostOpen then links a new handle below its directory or
 * volume, each side holding a reference on the other. PreClose undoes that link once nothing but
 * the link and the closing reference hold the handle, and the release climbs towards the volume.
 * The list of open volumes is what later volume criteria are matched against, so an entry must go
 * when its handle's count reaches 0.
 */
#include "framework/storage/StorageSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ExactFirstCast.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/TextHelpers.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/VolumeHandle.h"

namespace Ravo::Omk {

StorageSystem::StorageSystem(std::uint32_t id, String const& name) : ResourceSystem(id, name)
{
}

StorageSystem::~StorageSystem()
{
    m_storageEngines.clear();
    m_openVolumes.clear();
}

ResourceHandle* StorageSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    // Null for a criterion of another family, which ends in the same kBadKind report as an unknown
    // kind.
    auto const* storage = AsStorageCriterion(criterion);
    if (storage) {
        switch (storage->m_kind) {
        case StorageSearchCriterion::kVolume:
            return OpenVolume(*storage, resource);
        case StorageSearchCriterion::kDirectory:
            return OpenDirectory(*storage, resource);
        case StorageSearchCriterion::kFile:
            return OpenFile(*storage, resource);
        default:
            break;
        }
    }
    return ReportFailureNull(StorageSystemError::kBadKind);
}

ResourceHandle* StorageSystem::OpenVolume(StorageSearchCriterion const& criterion, Resource* resource)
{
    if (!criterion.m_name && !criterion.m_archiveFile && !criterion.m_sourceVolume)
        return ReportFailureNull(StorageSystemError::kNoName);
    // A source volume wins over a name or an archive file, and no search is made. Sharing, here or
    // below, does not look at m_mayCreate.
    if (criterion.m_sourceVolume)
        return Reopen(criterion.m_sourceVolume, resource);
    if (VolumeHandle* open = FindOpenVolume(criterion))
        return Reopen(open, resource);
    return ResourceSystem::Open(criterion, resource);
}

VolumeHandle* StorageSystem::FindOpenVolume(StorageSearchCriterion const& criterion) const
{
    for (VolumeHandle* volume : m_openVolumes) {
        File* archive = volume->ArchiveFile();
        if (!criterion.m_name) {
            // Without a name only the archive file can identify the volume, so a volume that has
            // no archive file never matches here.
            if (criterion.m_archiveFile && archive && criterion.m_archiveFile->SameFile(*archive))
                return volume;
            continue;
        }
        if (!volume->IsNamed(*criterion.m_name))
            continue;
        if (!criterion.m_parentDirectory) {
            // A drive is found by its name alone.
            if (!archive)
                return volume;
            continue;
        }
        // An archive by its name together with the folder its file lies in.
        FileHandle* file = archive ? archive->TypedHandle() : nullptr;
        DirectoryHandle* holder = file ? file->Directory() : nullptr;
        DirectoryHandle* wanted = criterion.m_parentDirectory->TypedHandle();
        // Folders are compared by handle id, so two front objects on the same directory handle
        // count as the same folder. A null at any step above means no match, and the search goes
        // on with the next volume.
        if (holder && wanted && holder->Id() == wanted->Id())
            return volume;
    }
    return nullptr;
}

ResourceHandle* StorageSystem::OpenDirectory(StorageSearchCriterion const& criterion, Resource* resource)
{
    DirectoryHandle* existing = nullptr;
    // The sources are tried in a fixed order: a directory to share, then a name inside a parent,
    // then the root of a volume. The first one that is set decides, and the others are ignored.
    if (criterion.m_sourceDirectory) {
        existing = criterion.m_sourceDirectory;
    } else if (criterion.m_parent) {
        if (!criterion.m_name)
            return ReportFailureNull(StorageSystemError::kNoName);
        // Looks only at children that are already open. A name that isn't among them may still
        // exist on the medium, so the inherited Open gets the criterion.
        for (DirectoryHandle* child : criterion.m_parent->ChildDirectories()) {
            if (SameName(child->FullName(false, false), *criterion.m_name)) {
                existing = child;
                break;
            }
        }
        if (!existing)
            return ResourceSystem::Open(criterion, resource);
    } else if (criterion.m_sourceVolume) {
        existing = criterion.m_sourceVolume->Root();
        if (!existing)
            return ResourceSystem::Open(criterion, resource);
    } else {
        return ReportFailureNull(StorageSystemError::kNoParent);
    }
    // Reached only with a directory that is already open, so a request that insists on creating a
    // new one cannot be met.
    if (criterion.m_mayCreate && !criterion.m_mayOpenExisting)
        return ReportFailureNull(StorageSystemError::kAlreadyOpen);
    return Reopen(existing, resource);
}

ResourceHandle* StorageSystem::OpenFile(StorageSearchCriterion const& criterion, Resource* resource)
{
    // A file handle is never shared here; the engines apply the share rule.
    if (!criterion.m_sourceFile) {
        // Parent and name are needed only when no source file is given; with one, LinkIntoTree
        // takes the directory from the source's handle.
        if (!criterion.m_parent)
            return ReportFailureNull(StorageSystemError::kNoParent);
        if (!criterion.m_name)
            return ReportFailureNull(StorageSystemError::kNoName);
    }
    return ResourceSystem::Open(criterion, resource);
}

bool StorageSystem::OnEngineAdded(ResourceEngine* engine)
{
    auto* storage = dynamic_cast<StorageEngine*>(engine);
    if (!storage)
        return false;
    m_storageEngines.push_back(storage);
    return true;
}

bool StorageSystem::OnEngineRemoved(ResourceEngine* engine)
{
    for (auto it = m_storageEngines.begin(); it != m_storageEngines.end(); ++it) {
        // Matches by id and erases one entry; returning at once matters, because erase makes the
        // iterator invalid.
        if ((*it)->Id() == engine->Id()) {
            m_storageEngines.erase(it);
            return true;
        }
    }
    return ReportFailure(ResourceSystemError::kEngineWithoutSystem, engine->Name());
}

bool StorageSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
                             ResourceHandle* handle)
{
    auto const* storage = AsStorageCriterion(criterion);
    // The link comes first: if it fails, the inherited PostOpen does not run and the open is
    // reported as failed.
    if (storage && !LinkIntoTree(*storage, handle))
        return false;
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool StorageSystem::LinkIntoTree(StorageSearchCriterion const& criterion, ResourceHandle* handle)
{
    // Each link holds a reference in both directions: the child on the handle above, taken
    // here, and the handle above on the child, taken by AddDirectory, SetRoot or AddFile.
    switch (criterion.m_kind) {
    case StorageSearchCriterion::kVolume:
        // A volume is the top of the tree, so it takes no reference on anything above and is
        // merely listed for FindOpenVolume.
        if (auto* volume = HandleOfKind<VolumeHandle>(handle))
            m_openVolumes.push_back(volume);
        return true;
    case StorageSearchCriterion::kDirectory: {
        auto* directory = HandleOfKind<DirectoryHandle>(handle);
        if (!directory)
            return true;
        if (DirectoryHandle* parent = criterion.m_parent) {
            // The reference on the parent is taken before any pointer is set, so a failed Reopen
            // leaves both handles unlinked. The null resource means that no front object stands
            // behind this reference; PreClose gives it back with Close(parent, nullptr).
            if (!Reopen(parent, nullptr))
                return false;
            directory->SetParent(parent);
            return parent->AddDirectory(directory);
        }
        // Without a parent the directory is a root, held by its volume in the same two-way manner.
        if (VolumeHandle* volume = criterion.m_sourceVolume) {
            if (!Reopen(volume, nullptr))
                return false;
            directory->SetVolume(volume);
            return volume->SetRoot(directory);
        }
        return true;
    }
    case StorageSearchCriterion::kFile: {
        auto* file = HandleOfKind<FileHandle>(handle);
        if (!file)
            return true;
        DirectoryHandle* directory = criterion.m_parent;
        // A file opened again from another handle has no parent in its criterion and goes below
        // the directory of that handle. If there is none either, the file stays unlinked and the
        // open still succeeds.
        if (!directory && criterion.m_sourceFile)
            directory = criterion.m_sourceFile->Directory();
        if (!directory)
            return true;
        if (!Reopen(directory, nullptr))
            return false;
        file->SetDirectory(directory);
        return directory->AddFile(file);
    }
    default:
        return true;
    }
}

bool StorageSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    // A handle whose count is 2 is held by the closing reference and the one from above:
    // the link is cut (pointers first, so that the nested closes only lower counts) and
    // the handle above is released, which may release its own link in turn.
    bool const linkOnly = handle->ReferenceCount() == 2;
    auto* const directory = linkOnly ? HandleOfKind<DirectoryHandle>(handle) : nullptr;
    if (directory) {
        DirectoryHandle* parent = directory->Parent();
        VolumeHandle* volume = directory->Volume();
        if (parent) {
            directory->SetParent(nullptr);
            parent->RemoveDirectory(directory);
            // Gives back the reference that LinkIntoTree took on the parent. Both pointers are cut
            // by now, so the nested PreClose cannot come back to this directory through them.
            Close(parent, nullptr);
        }
        if (volume) {
            directory->SetVolume(nullptr);
            // Clears the volume's root before the volume is closed, so that the next request for
            // the root opens a new one instead of finding this handle in OpenDirectory.
            volume->SetRoot(nullptr);
            Close(volume, nullptr);
        }
    }
    auto* const file = linkOnly && !directory ? HandleOfKind<FileHandle>(handle) : nullptr;
    if (file && file->ReferenceCount() == 2) {
        if (DirectoryHandle* directory = file->Directory()) {
            file->SetDirectory(nullptr);
            directory->RemoveFile(file);
            Close(directory, nullptr);
        }
    }
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    // The count is read again because the inherited PreClose may have lowered it. A volume with
    // references left stays listed and can still be shared; at 0 its entry must go, or
    // FindOpenVolume would call into a dead handle.
    if (auto* volume = handle->ReferenceCount() == 0 ? HandleOfKind<VolumeHandle>(handle) : nullptr) {
        for (auto it = m_openVolumes.begin(); it != m_openVolumes.end(); ++it) {
            if ((*it)->Id() == volume->Id()) {
                m_openVolumes.erase(it);
                break;
            }
        }
    }
    return true;
}

StorageSystem* CreateStorageSystem(StorageSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem, kStorageSystemId, DefaultResourceName("Storage System"));
}

StorageSystem* StorageSystemOf(ResourceHandle const* handle)
{
    // A handle that belongs to no engine has no system to look up, so it gives null like a null
    // handle.
    if (!handle || !handle->Engine())
        return nullptr;
    return ExactFirstCast<StorageSystem>(handle->Engine()->System());
}

}

/*
 * Supplies what storage engines have in common: PreOpen vets a request by name, by the directory's
 * writeability and by the handles already open, and NewHandle turns a criterion into a plain
 * handle. For a file, both prefer a name with its parent and fall back to the source file, so the
 * two must be changed together. AcceptEntryName is the name test that PreOpen applies, and
 * IsValidName is the part of it that a derived engine can replace.
 */
#include "framework/storage/StorageEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/VolumeHandle.h"

namespace Ravo::Omk {

StorageEngine::StorageEngine(std::uint32_t id, String const& name) : ResourceEngine(id, name)
{
}

StorageEngine::~StorageEngine() = default;

ResourceHandle* StorageEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* storage = AsStorageCriterion(criterion);
    if (!storage)
        return nullptr;
    switch (storage->m_kind) {
    case StorageSearchCriterion::kVolume:
        if (!storage->m_name)
            return nullptr;
        return new VolumeHandle(this, *storage->m_name, *storage->m_name, ":");
    case StorageSearchCriterion::kDirectory:
        // A name with its parent takes precedence; a source volume alone gives a directory handle
        // without a name.
        if (storage->m_name && storage->m_parent)
            return new DirectoryHandle(this, *storage->m_name, *storage->m_name, "/");
        if (storage->m_sourceVolume)
            return new DirectoryHandle(this);
        return nullptr;
    case StorageSearchCriterion::kFile: {
        String name;
        if (storage->m_name && storage->m_parent)
            name = *storage->m_name;
        else if (storage->m_sourceFile)
            name = storage->m_sourceFile->FullName(false, false);
        else
            return nullptr;
        // PreOpen falls back to the same default style, so the style it checked is the one the
        // handle gets.
        AccessStyle const style = storage->m_accessStyle ? *storage->m_accessStyle : AccessStyle();
        return new FileHandle(this, name, name, style);
    }
    default:
        return nullptr;
    }
}

bool StorageEngine::PreOpen(ResourceSearchCriterion const& criterion, Resource* resource)
{
    if (!ResourceEngine::PreOpen(criterion, resource))
        return false;
    auto const* storage = AsStorageCriterion(criterion);
    if (!storage)
        return true;
    // Every name that reaches an engine must stay inside the folder it is given in.
    if (storage->m_name && !AcceptEntryName(*storage->m_name))
        return false;
    if (storage->m_kind != StorageSearchCriterion::kFile)
        return true;

    AccessStyle const requested = storage->m_accessStyle ? *storage->m_accessStyle : AccessStyle();
    String name;
    DirectoryHandle* directory = nullptr;
    if (storage->m_name && storage->m_parent) {
        name = *storage->m_name;
        directory = storage->m_parent;
    } else if (storage->m_sourceFile) {
        name = storage->m_sourceFile->FullName(false, false);
        directory = storage->m_sourceFile->Directory();
    } else {
        return ReportFailure(StorageSystemError::kNoName);
    }
    // Without a directory there is no list of open files to compare with, so the request passes.
    if (!directory)
        return true;
    // Permission to create matters only when the file is missing: an existing file in a directory
    // that is not writeable gets past this test.
    if (storage->m_mayCreate && !directory->Writeable() && !directory->HasFile(name))
        return ReportFailure(StorageEngineError::kTransferFailed);
    BasicList<FileHandle*> const* open = directory->OpenFilesNamed(name);
    if (!open)
        return true;
    for (FileHandle* other : *open) {
        // The request must be compatible with every open handle of that name; the first conflict
        // refuses it.
        if (!requested.AllowsAlongside(other->Style()))
            return ReportFailure(StorageEngineError::kTransferFailed);
    }
    return true;
}

bool StorageEngine::IsValidName(String const& name)
{
    // Path::Parse splits text at these two characters, so a name holding one could not be read
    // back as a single component.
    return name.FindFirstOf(":/") == String::kNotFound;
}

bool StorageEngine::AcceptEntryName(String const& name)
{
    // Both tests must pass, so an engine that overrides IsValidName can narrow the accepted names
    // but cannot lift the IsSafeComponent rule.
    if (IsValidName(name) && IsSafeComponent(name))
        return true;
    return ReportFailure(StorageEngineError::kInvalidName, name);
}

StorageEngine* CreateStorageEngine(StorageEngine* given)
{
    return CreateOnBase(given, CreateResourceEngine, 0x30000, DefaultResourceName("Storage Engine"));
}

StorageEngine* StorageEngineOf(ResourceHandle const* handle)
{
    // dynamic_cast turns an engine of another family, or a null engine, into null.
    return handle ? dynamic_cast<StorageEngine*>(handle->Engine()) : nullptr;
}

}

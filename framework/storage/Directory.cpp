/*
 * Fronts a directory handle of the storage system: the object keeps a typed view of its handle,
 * and its methods check their arguments before passing the work on. An open describes what is
 * wanted in a StorageSearchCriterion, by name and parent or by a source directory or volume, and
 * gives it to StorageFronts::Open with a failure code and a function that makes the path text.
 * Root, Volume and Parent search for nothing; they share a handle reached from this one. Move and
 * Copy are called on the destination, with the source as an argument.
 */
#include "framework/storage/Directory.h"

#include "framework/storage/Descriptor.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageFronts.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/Volume.h"
#include "framework/storage/VolumeHandle.h"

namespace Ravo::Omk {

namespace {

// The directory at the top of the handle's chain of parents.
DirectoryHandle* TopOf(DirectoryHandle* handle)
{
    // Climbs until a handle has no parent: for c inside b inside a, the result is a. A top
    // directory yields itself, and null yields null.
    while (handle && handle->Parent())
        handle = handle->Parent();
    return handle;
}

}

Directory::Directory() = default;

Directory::~Directory() = default;

void Directory::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // The other methods work through this view, so it has to be renewed with every attach.
    m_directoryHandle = HandleOfKind<DirectoryHandle>(handle);
}

bool Directory::IsOpen() const
{
    // Both are needed: a handle that gave no directory view does not count as open.
    return HasHandle() && m_directoryHandle;
}

bool Directory::Create(Path const& path, bool mayOpenExisting)
{
    return OpenPath(path, true, mayOpenExisting);
}

bool Directory::Create(String const& name, Directory const& parent, bool mayOpenExisting)
{
    return OpenIn(name, parent, true, mayOpenExisting);
}

bool Directory::OpenPath(Path const& path, bool mayCreate, bool mayOpenExisting, bool foundByCaller)
{
    // Comes first, so that an object already in use is turned away before any search is prepared.
    if (StorageFronts::IsOpenAlready(*this, "Directory"))
        return false;
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kDirectory;
    criterion.m_mayCreate = mayCreate;
    criterion.m_mayOpenExisting = mayOpenExisting;
    criterion.m_foundByCaller = foundByCaller;
    // The criterion holds only the address of the name, so the path must outlive the call to Open.
    criterion.m_name = &path.m_name;
    // Without a directory the storage system finds no parent and says so.
    if (path.m_directory) {
        // A path that names a directory which is not open fails here, unlike a path with no
        // directory at all, which goes on to the storage system with no parent set.
        if (!path.m_directory->m_directoryHandle)
            return ReportFailure(ResourceSystemError::kNoHandle, "Path parent");
        criterion.m_parent = path.m_directory->m_directoryHandle;
    }
    return StorageFronts::Open(*this, criterion, StorageSystemError::kDirectoryOpenFailed,
                               [&] { return path.FullText(true, false); });
}

bool Directory::OpenIn(String const& name, Directory const& parent, bool mayCreate, bool mayOpenExisting)
{
    if (StorageFronts::IsOpenAlready(*this, "Directory"))
        return false;
    // The parent is required here, whereas OpenPath can go on without one.
    if (!parent.m_directoryHandle)
        return ReportFailure(ResourceSystemError::kNoHandle, "Parent");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kDirectory;
    criterion.m_mayCreate = mayCreate;
    criterion.m_mayOpenExisting = mayOpenExisting;
    criterion.m_name = &name;
    criterion.m_parent = parent.m_directoryHandle;
    // The temporary Path exists only to join name and parent into text; the search itself uses the
    // criterion.
    return StorageFronts::Open(*this, criterion, StorageSystemError::kDirectoryOpenFailed,
                               [&] { return Path(&name, &parent).FullText(true, false); });
}

bool Directory::Open(Directory const& other)
{
    if (StorageFronts::IsOpenAlready(*this, "Directory"))
        return false;
    if (!other.m_directoryHandle)
        return ReportFailure(ResourceSystemError::kNoHandle, "Directory");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kDirectory;
    // The source handle alone says which directory is meant; name, parent and the create flags
    // stay at their defaults.
    criterion.m_sourceDirectory = other.m_directoryHandle;
    return StorageFronts::Open(*this, criterion, StorageSystemError::kDirectoryOpenFailed,
                               [&] { return other.m_directoryHandle->FullName(true, false); });
}

bool Directory::Open(class Volume const& volume)
{
    if (StorageFronts::IsOpenAlready(*this, "Directory"))
        return false;
    VolumeHandle* handle = volume.TypedHandle();
    if (!handle)
        return ReportFailure(ResourceSystemError::kNoHandle, "Volume");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kDirectory;
    criterion.m_sourceVolume = handle;
    return StorageFronts::Open(*this, criterion, StorageSystemError::kDirectoryOpenFailed,
                               [&] { return handle->FullName(true, false); });
}

bool Directory::Open(Path const& path, bool mayCreate)
{
    // With a directory, the path is an ordinary entry under a parent. Create does not make this
    // distinction: it sends every path to OpenPath, so a bare volume name reaches a root directory
    // only through this method.
    if (path.m_directory)
        return OpenPath(path, mayCreate, true);
    if (StorageFronts::IsOpenAlready(*this, "Directory"))
        return false;
    // Without a directory the name is a volume's, and its root directory is meant. The
    // root's handle keeps its own reference on the volume.
    class Volume volume;
    // A failed open and a volume without a typed handle end in the same report.
    if (!volume.Open(path, mayCreate) || !volume.TypedHandle())
        return ReportFailure(ResourceSystemError::kNoHandle, "Volume");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kDirectory;
    criterion.m_mayCreate = mayCreate;
    criterion.m_mayOpenExisting = true;
    // Borrowed from the local volume, which therefore has to stay alive until StorageFronts::Open
    // returns.
    criterion.m_sourceVolume = volume.TypedHandle();
    return StorageFronts::Open(*this, criterion, StorageSystemError::kDirectoryOpenFailed,
                               [&] { return path.FullText(true, false); });
}

bool Directory::Open(String const& name, Directory const& parent, bool mayCreate)
{
    return OpenIn(name, parent, mayCreate, true);
}

bool Directory::OpenFound(Path const& path)
{
    // Never creates: the directory must exist, and the last flag tells the storage system that the
    // caller has found it.
    return OpenPath(path, false, true, true);
}

bool Directory::Delete(String const& name) const
{
    if (!m_directoryHandle)
        return ReportNoHandle();
    // The name is checked before the handle sees it, so a refused name deletes nothing.
    if (!StorageFronts::AcceptEntryName(m_directoryHandle, name))
        return false;
    return m_directoryHandle->Delete(name);
}

bool Directory::Move(Path const& source, bool mergeDirectories, bool overwrite) const
{
    // A path without a directory passes null as the source, which Transfer reports as kNoParent.
    return Transfer(true, source.m_name, source.m_directory, mergeDirectories, overwrite);
}

bool Directory::Move(String const& name, Directory const& source, bool mergeDirectories, bool overwrite) const
{
    return Transfer(true, name, &source, mergeDirectories, overwrite);
}

bool Directory::Copy(Path const& source, bool mergeDirectories, bool overwrite) const
{
    return Transfer(false, source.m_name, source.m_directory, mergeDirectories, overwrite);
}

bool Directory::Copy(String const& name, Directory const& source, bool mergeDirectories, bool overwrite) const
{
    return Transfer(false, name, &source, mergeDirectories, overwrite);
}

bool Directory::Transfer(bool move, String const& name, Directory const* source, bool mergeDirectories,
                         bool overwrite) const
{
    // This directory is the destination and is checked first. The source can then fail in two
    // ways: no directory given is kNoParent, and one that is not open is kNoHandle.
    if (!m_directoryHandle)
        return ReportNoHandle();
    if (!source)
        return ReportFailure(StorageSystemError::kNoParent);
    DirectoryHandle* from = source->m_directoryHandle;
    if (!from)
        return ReportFailure(ResourceSystemError::kNoHandle, "Parent");
    // The name is an entry of the source and becomes one of this directory.
    if (!StorageFronts::AcceptEntryName(from, name) || !StorageFronts::AcceptEntryName(m_directoryHandle, name))
        return false;
    // The destination handle does the work in both cases; the checks above are shared, so a new
    // rule for names or sources belongs there.
    if (move)
        return m_directoryHandle->Move(name, from, mergeDirectories, overwrite);
    return m_directoryHandle->Copy(name, from, mergeDirectories, overwrite);
}

bool Directory::IsEmpty() const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::IsEmpty, false);
}

bool Directory::HasDirectory(String const& name) const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::HasDirectory, false, name);
}

bool Directory::HasFile(String const& name) const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::HasFile, false, name);
}

bool Directory::Exists(String const& name) const
{
    if (!m_directoryHandle)
        return ReportNoHandle();
    // One name may belong to either kind; directories are asked only when no file matches.
    return m_directoryHandle->HasFile(name) || m_directoryHandle->HasDirectory(name);
}

int Directory::Enumerate(String const& pattern, BasicList<Descriptor*>& entries) const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::Enumerate, 0, pattern, entries);
}

bool Directory::MayNavigate(Resource const& out, char const* outClass) const
{
    // The common gate of Root, Volume and Parent. Once it returns true, callers use
    // m_directoryHandle without testing it again, so this check must stay.
    if (!m_directoryHandle)
        return ReportNoHandle();
    // The target must be unused, which also rules out passing this directory as its own result.
    if (StorageFronts::IsOpenAlready(out, outClass))
        return false;
    if (!ApplicationServices::CurrentStorageSystem())
        return ReportFailure(ResourceSystemError::kNoSystem);
    return true;
}

bool Directory::Root(Directory& root) const
{
    if (!MayNavigate(root, "Directory"))
        return false;
    // For a directory already at the top, this is its own handle, and root then shares it.
    DirectoryHandle* top = TopOf(m_directoryHandle);
    if (!top)
        return ReportFailure(StorageSystemError::kNoTopDirectory);
    return StorageFronts::Share(root, top);
}

bool Directory::Volume(class Volume& volume) const
{
    if (!MayNavigate(volume, "Volume"))
        return false;
    DirectoryHandle* top = TopOf(m_directoryHandle);
    // Only the top directory is asked for its volume, so a nested directory finds it by way of its
    // ancestors. A top without one is reported as kNotVolumeRoot.
    VolumeHandle* target = top ? top->Volume() : nullptr;
    if (!target)
        return ReportFailure(StorageSystemError::kNotVolumeRoot);
    return StorageFronts::Share(volume, target);
}

bool Directory::Readable() const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::Readable, false);
}

bool Directory::Writeable() const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::Writeable, false);
}

bool Directory::Deletable() const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::Deletable, false);
}

bool Directory::Archived() const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::Archived, false);
}

bool Directory::Hidden() const
{
    return StorageFronts::Forward(m_directoryHandle, &DirectoryHandle::Hidden, false);
}

bool Directory::Name(String const& name) const
{
    if (!m_directoryHandle)
        return ReportNoHandle();
    // Checked against the entry-name rules first, as in Delete, so a refused name never reaches
    // the handle.
    if (!StorageFronts::AcceptEntryName(m_directoryHandle, name))
        return false;
    return m_directoryHandle->Name(name);
}

String const* Directory::FullName(bool full, bool native) const
{
    return StorageFronts::ForwardText(m_directoryHandle, &DirectoryHandle::FullName, full, native);
}

String const* Directory::Separator(bool native) const
{
    return StorageFronts::ForwardText(m_directoryHandle, &DirectoryHandle::Separator, native);
}

bool Directory::HasParent() const
{
    // Having no parent is a plain false here, not a failure; only a missing handle is reported.
    return m_directoryHandle ? m_directoryHandle->Parent() != nullptr : ReportNoHandle();
}

bool Directory::Parent(Directory& parent) const
{
    if (!MayNavigate(parent, "Directory"))
        return false;
    DirectoryHandle* target = m_directoryHandle->Parent();
    // Reached at a top directory: unlike HasParent, asking for the missing parent is a failure.
    if (!target)
        return ReportFailure(StorageSystemError::kNoParent);
    return StorageFronts::Share(parent, target);
}

bool Directory::Changed()
{
    // Fails even on an open directory, so callers cannot use it to watch for changes.
    return ReportFailure(ResourceSystemError::kNotSupported, "Directory::Changed");
}

}

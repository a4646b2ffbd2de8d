/*
 * Gives callers a file object that does its work through an attached file handle. The opening
 * methods check their arguments, describe the wanted file in a StorageSearchCriterion and leave
 * the rest to StorageFronts, which works on this object. Reading, writing and the queries are then
 * forwarded to the handle, with a fallback value of false, 0 or null when there is none. An object
 * that is already open refuses another open and keeps the handle it has.
 */
#include "framework/storage/File.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageFronts.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/StorageSearchCriterion.h"

namespace Ravo::Omk {

File::File() = default;

File::~File() = default;

void File::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // The only assignment to the typed handle in this code: the opening methods hand over the
    // object itself and do not set the field. A handle that gives no typed view leaves it null,
    // and the file then does not count as open.
    m_fileHandle = HandleOfKind<FileHandle>(handle);
}

bool File::IsOpen() const
{
    return HasHandle() && m_fileHandle;
}

bool File::OpenPath(Path const& path, AccessStyle const& style, bool mayCreate, bool mayOpenExisting)
{
    // This test comes first, so an open file is reported as such even when the path is unusable
    // too.
    if (StorageFronts::IsOpenAlready(*this, "File"))
        return false;
    // The directory pointer must be tested before its handle is asked for. A path without a
    // directory and a path whose directory is not open give different errors.
    if (!path.m_directory)
        return ReportFailure(StorageSystemError::kNoParent);
    DirectoryHandle* parent = path.m_directory->TypedHandle();
    if (!parent)
        return ReportFailure(ResourceSystemError::kNoHandle, "Path parent");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kFile;
    criterion.m_mayCreate = mayCreate;
    criterion.m_mayOpenExisting = mayOpenExisting;
    // The criterion points at the caller's name and style without copying them; both outlive the
    // call below.
    criterion.m_name = &path.m_name;
    criterion.m_parent = parent;
    criterion.m_accessStyle = &style;
    // The text is passed as a function, so the full name is not put together before the call.
    return StorageFronts::Open(*this, criterion, StorageSystemError::kFileOpenFailed,
                               [&] { return path.FullText(true, false); });
}

bool File::OpenIn(String const& name, class Directory const& parent, AccessStyle const& style, bool mayCreate,
                  bool mayOpenExisting)
{
    if (StorageFronts::IsOpenAlready(*this, "File"))
        return false;
    // The parent is a reference, so only its handle can be missing.
    if (!parent.TypedHandle())
        return ReportFailure(ResourceSystemError::kNoHandle, "Parent");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kFile;
    criterion.m_mayCreate = mayCreate;
    criterion.m_mayOpenExisting = mayOpenExisting;
    criterion.m_name = &name;
    criterion.m_parent = parent.TypedHandle();
    criterion.m_accessStyle = &style;
    // The Path exists only inside the function that makes the text; the request itself uses the
    // name and parent directly.
    return StorageFronts::Open(*this, criterion, StorageSystemError::kFileOpenFailed,
                               [&] { return Path(&name, &parent).FullText(true, false); });
}

bool File::Create(Path const& path, AccessStyle const& style, bool mayOpenExisting)
{
    // Create fixes mayCreate at true and lets the caller choose whether an existing file will do;
    // Open fixes mayOpenExisting at true and lets the caller choose whether to create. With true
    // as the last argument, both make the same request.
    return OpenPath(path, style, true, mayOpenExisting);
}

bool File::Create(String const& name, class Directory const& parent, AccessStyle const& style, bool mayOpenExisting)
{
    return OpenIn(name, parent, style, true, mayOpenExisting);
}

bool File::Open(File const& other, AccessStyle const& style)
{
    if (StorageFronts::IsOpenAlready(*this, "File"))
        return false;
    if (!other.m_fileHandle)
        return ReportFailure(ResourceSystemError::kNoHandle, "File");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kFile;
    criterion.m_mayOpenExisting = true;
    // The other file's handle stands in for name and parent, and the request carries its own
    // access style. Passing the object itself fails in either state: as already open, or as having
    // no handle.
    criterion.m_sourceFile = other.m_fileHandle;
    criterion.m_accessStyle = &style;
    return StorageFronts::Open(*this, criterion, StorageSystemError::kFileOpenFailed,
                               [&] { return other.m_fileHandle->FullName(true, false); });
}

bool File::Open(Path const& path, AccessStyle const& style, bool mayCreate)
{
    return OpenPath(path, style, mayCreate, true);
}

bool File::Open(String const& name, class Directory const& parent, AccessStyle const& style, bool mayCreate)
{
    return OpenIn(name, parent, style, mayCreate, true);
}

// Hands over the other file's own handle, so no access style can be given. Open with another file
// is the way to ask for a different one.
bool File::Attach(File const& other)
{
    if (StorageFronts::IsOpenAlready(*this, "File"))
        return false;
    if (!ApplicationServices::CurrentStorageSystem())
        return ReportFailure(ResourceSystemError::kNoSystem);
    if (!other.m_fileHandle)
        return ReportFailure(ResourceSystemError::kNoHandle, "File");
    return StorageFronts::Share(*this, other.m_fileHandle);
}

AccessStatus* File::Read(std::uint64_t length, void* buffer)
{
    // The position is fetched first and passed as an explicit offset. Without a handle it is 0,
    // and the second call then returns null.
    return Read(Position(), length, buffer);
}

AccessStatus* File::Read(std::uint64_t offset, std::uint64_t length, void* buffer)
{
    // The cast gives the fallback the method's return type, as a bare nullptr has a type of its
    // own. A status that is returned is released by its receiver, as the generic copy does.
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Read, static_cast<AccessStatus*>(nullptr), offset,
                                  length, buffer);
}

AccessStatus* File::Write(std::uint64_t length, void const* buffer)
{
    return Write(Position(), length, buffer);
}

AccessStatus* File::Write(std::uint64_t offset, std::uint64_t length, void const* buffer)
{
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Write, static_cast<AccessStatus*>(nullptr), offset,
                                  length, buffer);
}

bool File::SetSize(std::uint64_t size)
{
    return StorageFronts::Forward(m_fileHandle, &FileHandle::SetSize, false, size);
}

std::uint64_t File::Size() const
{
    // The result 0 can mean an empty file or no handle; IsOpen tells them apart. The braces make
    // the fallback a 64-bit value, where a plain 0 would be an int.
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Size, std::uint64_t{0});
}

std::uint64_t File::Position() const
{
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Position, std::uint64_t{0});
}

bool File::Readable() const
{
    // As with the other flags below, false can also mean that no handle is attached.
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Readable, false);
}

bool File::Writeable() const
{
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Writeable, false);
}

bool File::Deletable() const
{
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Deletable, false);
}

bool File::Archived() const
{
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Archived, false);
}

bool File::Hidden() const
{
    return StorageFronts::Forward(m_fileHandle, &FileHandle::Hidden, false);
}

bool File::Name(String const& name)
{
    if (!m_fileHandle)
        return ReportNoHandle();
    // The name is checked between the handle test and the call, which is why this method does not
    // simply forward. A refused name never reaches the handle.
    if (!StorageFronts::AcceptEntryName(m_fileHandle, name))
        return false;
    return m_fileHandle->Name(name);
}

String const* File::FullName(bool full, bool native) const
{
    return StorageFronts::ForwardText(m_fileHandle, &FileHandle::FullName, full, native);
}

// The word class is needed in the parameter because this method's name hides the type's name
// inside File.
bool File::Directory(class Directory& directory) const
{
    if (!m_fileHandle)
        return ReportNoHandle();
    if (StorageFronts::IsOpenAlready(directory, "Directory"))
        return false;
    if (!ApplicationServices::CurrentStorageSystem())
        return ReportFailure(ResourceSystemError::kNoSystem);
    // All tests come before the share, so a failure up to here leaves the caller's directory
    // object as it was.
    DirectoryHandle* target = m_fileHandle->Directory();
    if (!target)
        return ReportFailure(StorageSystemError::kNoParent);
    return StorageFronts::Share(directory, target);
}

bool File::Changed()
{
    return ReportFailure(ResourceSystemError::kNotSupported, "File::Changed");
}

bool File::SameFile(File const& other) const
{
    // Two files without a handle count as the same; one with and one without do not.
    if (!m_fileHandle || !other.m_fileHandle)
        return !m_fileHandle && !other.m_fileHandle;
    // The first name is copied because both objects may share one handle, whose FullName is called
    // again below.
    String const mine = m_fileHandle->FullName(false, false);
    return SameName(mine, other.m_fileHandle->FullName(false, false))
        && m_fileHandle->Directory() == other.m_fileHandle->Directory();
}

}

/*
 * Gives callers a volume object that finds its handle through the storage system and passes each
 * operation on to it. The Open overloads differ only in how they fill the criterion;
 * StorageFronts::Open then searches, attaches the handle and reports failures. Afterwards the
 * queries go through the typed handle that Attach stored, and without one they report kNoHandle
 * and return a neutral value.
 */
#include "framework/storage/Volume.h"

#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageFronts.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/VolumeHandle.h"

namespace Ravo::Omk {

Volume::Volume() = default;

Volume::~Volume() = default;

void Volume::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // Keeps the handle under its own type so that the forwarding methods need no cast. When the
    // handle isn't a volume handle this is null, and IsOpen answers false.
    m_volumeHandle = HandleOfKind<VolumeHandle>(handle);
}

bool Volume::IsOpen() const
{
    return HasHandle() && m_volumeHandle;
}

bool Volume::Open(Volume const& other)
{
    if (StorageFronts::IsOpenAlready(*this, "Volume"))
        return false;
    // Checked before the criterion is filled, because the text for a failed open is read through
    // this handle.
    if (!other.m_volumeHandle)
        return ReportFailure(ResourceSystemError::kNoHandle, "Volume");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kVolume;
    criterion.m_sourceVolume = other.m_volumeHandle;
    // The text function runs only after a failed open, so a successful one never builds the name.
    return StorageFronts::Open(*this, criterion, StorageSystemError::kVolumeOpenFailed,
                               [&] { return other.m_volumeHandle->FullName(true, false); });
}

bool Volume::Open(Path const& path, bool mayCreate)
{
    if (StorageFronts::IsOpenAlready(*this, "Volume"))
        return false;
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kVolume;
    criterion.m_mayCreate = mayCreate;
    // Points into the caller's path, which is enough because the criterion is used only during
    // this call. The name is never null here, though it may be empty.
    criterion.m_name = &path.m_name;
    // With a directory, an open volume matches only as an archive lying in that folder; with null,
    // only as a volume without an archive file.
    criterion.m_parentDirectory = path.m_directory;
    return StorageFronts::Open(*this, criterion, StorageSystemError::kVolumeOpenFailed,
                               [&] { return path.FullText(true, false); });
}

bool Volume::Open(File const& archive)
{
    if (StorageFronts::IsOpenAlready(*this, "Volume"))
        return false;
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kVolume;
    // No name is set, so open volumes are compared by their archive file alone.
    criterion.m_archiveFile = &archive;
    return StorageFronts::Open(*this, criterion, StorageSystemError::kVolumeOpenFailed,
                               [&] { return archive.TypedHandle() ? archive.TypedHandle()->FullName(true, false) : String(); });
}

bool Volume::Open(String const* name, Directory const* parent, bool mayCreate)
{
    if (StorageFronts::IsOpenAlready(*this, "Volume"))
        return false;
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kVolume;
    criterion.m_mayCreate = mayCreate;
    // A null name leaves the criterion with nothing to search by: the system reports kNoName, and
    // the reports of the failed open follow.
    criterion.m_name = name;
    criterion.m_parentDirectory = parent;
    return StorageFronts::Open(*this, criterion, StorageSystemError::kVolumeOpenFailed,
                               [&] { return Path(name, parent).FullText(true, false); });
}

bool Volume::LockMedia() const
{
    // The last argument is what comes back without a handle, so false can mean a refusal or a
    // volume that isn't open; only the latter reports kNoHandle here.
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Lock, false);
}

bool Volume::UnlockMedia() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Unlock, false);
}

bool Volume::Insert() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Insert, false);
}

bool Volume::Remove() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Remove, false);
}

bool Volume::Readable() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Readable, false);
}

bool Volume::Writeable() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Writeable, false);
}

bool Volume::Lockable() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Lockable, false);
}

bool Volume::Removable() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Removable, false);
}

bool Volume::Verify() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Verify, false);
}

String const* Volume::FullName(bool full, bool native) const
{
    // The address is that of a text the handle keeps, so it must not be used after the handle is
    // gone.
    return StorageFronts::ForwardText(m_volumeHandle, &VolumeHandle::FullName, full, native);
}

String const* Volume::Separator(bool native) const
{
    return StorageFronts::ForwardText(m_volumeHandle, &VolumeHandle::Separator, native);
}

File* Volume::ArchiveFile() const
{
    // The cast gives the null its type: Forward deduces its result from both the method and this
    // value, and a bare nullptr would not match File*.
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::ArchiveFile, static_cast<File*>(nullptr));
}

std::uint64_t Volume::Size() const
{
    // Typed for the same deduction, as a plain 0 would be an int. A size of 0 may therefore also
    // mean that no handle is attached.
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Size, std::uint64_t{0});
}

std::uint64_t Volume::Free() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Free, std::uint64_t{0});
}

std::uint32_t Volume::ClusterSize() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::ClusterSize, std::uint32_t{0});
}

std::uint32_t Volume::ReadAhead() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::ReadAhead, std::uint32_t{0});
}

bool Volume::SetLabel(String const& label) const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::SetLabel, false, label);
}

String const* Volume::Label() const
{
    return StorageFronts::ForwardText(m_volumeHandle, &VolumeHandle::Label);
}

std::uint32_t Volume::Serial() const
{
    return StorageFronts::Forward(m_volumeHandle, &VolumeHandle::Serial, std::uint32_t{0});
}

bool Volume::Changed()
{
    // Fails whether the volume is open or not, since the handle isn't consulted.
    return ReportFailure(ResourceSystemError::kNotSupported, "Volume::Changed");
}

}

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
    m_volumeHandle = dynamic_cast<VolumeHandle*>(handle);
}

bool Volume::IsOpen() const
{
    return HasHandle() && m_volumeHandle;
}

bool Volume::Open(Volume const& other)
{
    if (StorageFronts::IsOpenAlready(*this, "Volume"))
        return false;
    if (!other.m_volumeHandle)
        return ReportFailure(ResourceSystemError::kNoHandle, "Volume");
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kVolume;
    criterion.m_sourceVolume = other.m_volumeHandle;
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
    criterion.m_name = &path.m_name;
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
    criterion.m_name = name;
    criterion.m_parentDirectory = parent;
    return StorageFronts::Open(*this, criterion, StorageSystemError::kVolumeOpenFailed,
                               [&] { return Path(name, parent).FullText(true, false); });
}

bool Volume::LockMedia() const
{
    return m_volumeHandle ? m_volumeHandle->Lock() : ReportNoHandle();
}

bool Volume::UnlockMedia() const
{
    return m_volumeHandle ? m_volumeHandle->Unlock() : ReportNoHandle();
}

bool Volume::Insert() const
{
    return m_volumeHandle ? m_volumeHandle->Insert() : ReportNoHandle();
}

bool Volume::Remove() const
{
    return m_volumeHandle ? m_volumeHandle->Remove() : ReportNoHandle();
}

bool Volume::Readable() const
{
    return m_volumeHandle ? m_volumeHandle->Readable() : ReportNoHandle();
}

bool Volume::Writeable() const
{
    return m_volumeHandle ? m_volumeHandle->Writeable() : ReportNoHandle();
}

bool Volume::Lockable() const
{
    return m_volumeHandle ? m_volumeHandle->Lockable() : ReportNoHandle();
}

bool Volume::Removable() const
{
    return m_volumeHandle ? m_volumeHandle->Removable() : ReportNoHandle();
}

bool Volume::Verify() const
{
    return m_volumeHandle ? m_volumeHandle->Verify() : ReportNoHandle();
}

String const* Volume::FullName(bool full, bool native) const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return nullptr;
    }
    return &m_volumeHandle->FullName(full, native);
}

String const* Volume::Separator(bool native) const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return nullptr;
    }
    return &m_volumeHandle->Separator(native);
}

File* Volume::ArchiveFile() const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return nullptr;
    }
    return m_volumeHandle->ArchiveFile();
}

std::uint64_t Volume::Size() const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return 0;
    }
    return m_volumeHandle->Size();
}

std::uint64_t Volume::Free() const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return 0;
    }
    return m_volumeHandle->Free();
}

std::uint32_t Volume::ClusterSize() const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return 0;
    }
    return m_volumeHandle->ClusterSize();
}

std::uint32_t Volume::ReadAhead() const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return 0;
    }
    return m_volumeHandle->ReadAhead();
}

bool Volume::SetLabel(String const& label) const
{
    return m_volumeHandle ? m_volumeHandle->SetLabel(label) : ReportNoHandle();
}

String const* Volume::Label() const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return nullptr;
    }
    return &m_volumeHandle->Label();
}

std::uint32_t Volume::Serial() const
{
    if (!m_volumeHandle) {
        ReportNoHandle();
        return 0;
    }
    return m_volumeHandle->Serial();
}

bool Volume::Changed()
{
    return ReportFailure(ResourceSystemError::kNotSupported, "Volume::Changed");
}

}

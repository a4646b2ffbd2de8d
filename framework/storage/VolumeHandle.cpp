/*
 * Supplies the default behaviour of a volume: media capability queries answer no, sizes answer 0,
 * media operations report a failure, and names come from the stored strings. A derived volume
 * overrides what it supports; FullName asks the virtual ArchiveFile, so overriding that one is
 * enough to make full names come from the archive. SetRoot takes and gives back one reference on
 * the root directory through the storage system, and the destructor gives back one that is still
 * held.
 */
#include "framework/storage/VolumeHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceEngine.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/StorageSystem.h"

namespace Ravo::Omk {

VolumeHandle::VolumeHandle(ResourceEngine* engine, String const& name, String const& nativeName,
                           String const& separator)
    : ResourceHandle(engine, kHandleKind), m_name(name), m_nativeName(nativeName), m_separator(separator)
{
}

VolumeHandle::~VolumeHandle()
{
    // The root's link back is cut first, so that closing it cannot reach this volume again.
    if (m_root) {
        DirectoryHandle* root = m_root;
        m_root = nullptr;
        root->m_volume = nullptr;
        // Gives back the reference that SetRoot took with Reopen.
        if (StorageSystem* system = StorageSystemOf(this))
            system->Close(root, nullptr);
    }
}

bool VolumeHandle::Lock()
{
    return ReportFailure(StorageEngineError::kNotLockable);
}

bool VolumeHandle::Unlock()
{
    return ReportFailure(StorageEngineError::kNotLockable);
}

bool VolumeHandle::Insert()
{
    return ReportFailure(StorageEngineError::kNotRemovable);
}

bool VolumeHandle::Remove()
{
    return ReportFailure(StorageEngineError::kNotRemovable);
}

bool VolumeHandle::Readable()
{
    return m_readable;
}

bool VolumeHandle::Writeable()
{
    return m_writeable;
}

bool VolumeHandle::Lockable()
{
    return false;
}

bool VolumeHandle::Removable()
{
    return false;
}

bool VolumeHandle::Verify()
{
    return ReportFailure(ResourceEngineError::kNotSupported, Engine()->Name());
}

String const& VolumeHandle::FullName(bool full, bool native)
{
    // Without an archive file, as in the base, a full name is the same as a short one.
    File* archive = full ? ArchiveFile() : nullptr;
    if (archive) {
        String const* text = archive->FullName(true, native);
        m_resultText = text ? *text : String();
    } else {
        // Each call overwrites this one string: a reference kept from FullName(false, false) reads
        // as the native name after FullName(false, true).
        m_resultText = native ? m_nativeName : m_name;
    }
    return m_resultText;
}

String const& VolumeHandle::Separator(bool native)
{
    static String const symbolic(":");
    return native ? m_separator : symbolic;
}

File* VolumeHandle::ArchiveFile()
{
    return nullptr;
}

std::uint64_t VolumeHandle::Size()
{
    return 0;
}

std::uint64_t VolumeHandle::Free()
{
    return 0;
}

std::uint32_t VolumeHandle::ClusterSize()
{
    return 0;
}

std::uint32_t VolumeHandle::ReadAhead()
{
    return 0;
}

bool VolumeHandle::SetLabel(String const& label)
{
    // IsNamed and the non-native FullName use this same string, so a new label changes what they
    // match and give; m_nativeName stays.
    m_name = label;
    return true;
}

String const& VolumeHandle::Label()
{
    return m_name;
}

std::uint32_t VolumeHandle::Serial()
{
    return 0;
}

std::uint64_t VolumeHandle::ReadThroughLimit()
{
    return 0;
}

bool VolumeHandle::IsNamed(String const& text)
{
    return SameName(m_name, text);
}

bool VolumeHandle::SetRoot(DirectoryHandle* directory)
{
    StorageSystem* system = StorageSystemOf(this);
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    if (directory) {
        // A root is not replaced in place: SetRoot(nullptr) has to release the old one first.
        if (m_root)
            return ReportFailure(StorageEngineError::kHasRoot);
        VolumeHandle* owner = directory->Volume();
        // Owners are compared by Id rather than by address, and a directory without a volume is
        // refused.
        if (!owner || owner->Id() != Id())
            return ReportFailure(StorageEngineError::kForeignRoot);
        if (!system->Reopen(directory, nullptr))
            return false;
        // Set only after Reopen succeeded, so a non-null m_root stands for one reference to give
        // back.
        m_root = directory;
        return true;
    }
    if (!m_root)
        return ReportFailure(StorageEngineError::kNoRoot);
    DirectoryHandle* root = m_root;
    // Root() is already null while Close runs. If Close fails, the pointer is put back, because
    // the reference is then still to be released.
    m_root = nullptr;
    if (!system->Close(root, nullptr)) {
        m_root = root;
        return ReportFailure(ResourceSystemError::kCloseFailed, system->Name());
    }
    return true;
}

}

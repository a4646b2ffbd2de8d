#pragma once

#include "framework/core/ResourceHandle.h"
#include "framework/core/String.h"

#include <cstdint>

namespace Ravo::Omk {

class DirectoryHandle;
class File;

// The handle base of a volume: a drive, or an archive file seen as a volume. It holds its
// root directory with a reference once the storage system has set it.
class VolumeHandle : public ResourceHandle {
public:
    // The kind of every volume handle: the storage family (0x30000) and the class.
    static constexpr std::uint32_t kHandleKind = 0x30001;

    // A volume of the engine (not owned) with the given names; not readable, not writeable.
    explicit VolumeHandle(ResourceEngine* engine, String const& name = String(),
                          String const& nativeName = String(), String const& separator = String());
    // Releases the root directory.
    ~VolumeHandle() override;

    // Media lock and unlock: StorageEngineError::kNotLockable and false in the base.
    virtual bool Lock();
    virtual bool Unlock();
    // Media insert and removal: StorageEngineError::kNotRemovable and false in the base.
    virtual bool Insert();
    virtual bool Remove();
    // The flags that the engine set when it made the handle.
    virtual bool Readable();
    virtual bool Writeable();
    // Whether the media can be locked, and removed; false in the base.
    virtual bool Lockable();
    virtual bool Removable();
    // ResourceEngineError::kNotSupported and false in the base.
    virtual bool Verify();
    // The volume's name (native: its platform name); full: the archive file's full name when
    // the volume is an archive. The text lives in the handle until the next such call.
    virtual String const& FullName(bool full, bool native);
    // What follows the volume in a full name: ":" symbolic, the separator field native.
    virtual String const& Separator(bool native);
    // The open file that holds an archive volume (not owned), or null for a drive.
    virtual File* ArchiveFile();
    // The volume's size, free bytes, cluster size and read-ahead in bytes; 0 in the base.
    virtual std::uint64_t Size();
    virtual std::uint64_t Free();
    virtual std::uint32_t ClusterSize();
    virtual std::uint32_t ReadAhead();
    // Replaces the name in the base; true.
    virtual bool SetLabel(String const& label);
    // The name in the base.
    virtual String const& Label();
    // The serial number; 0 in the base.
    virtual std::uint32_t Serial();
    // The gap below which a read reads through to its offset; 0.
    virtual std::uint64_t ReadThroughLimit();
    // True when the name equals the text exactly (case matters).
    virtual bool IsNamed(String const& text);
    // Attaches the root directory with a reference, or releases it when directory is null.
    // Reports ResourceSystemError::kNoSystem (no storage system),
    // StorageEngineError::kHasRoot (a root already), StorageEngineError::kNoRoot (no root
    // to release) or StorageEngineError::kForeignRoot (the directory belongs to another
    // volume); false then.
    virtual bool SetRoot(DirectoryHandle* directory);

    // The root directory, or null.
    DirectoryHandle* Root() const { return m_root; }

protected:
    String m_name;
    String m_nativeName;
    String m_separator;
    bool m_readable = false;
    bool m_writeable = false;
    // The text that FullName and Label return.
    String m_resultText;

private:
    friend class DirectoryHandle;

    DirectoryHandle* m_root = nullptr;
};

}

#pragma once

#include "framework/storage/VolumeHandle.h"

#include <win32/base.h>

#include <cstdint>

namespace Ravo::Omk {

// A drive of the machine as a volume: the symbolic name (HD0, CD1, ...) and the drive letter
// as its native name. Every query asks the platform afresh through the root path ("C:\"), so
// the handle answers for whatever media the drive holds now.
class Win32VolumeHandle : public VolumeHandle {
public:
    // A readable volume of the engine (not owned) named name on the drive of the one-letter
    // text; writeable unless the name begins with "CD".
    Win32VolumeHandle(ResourceEngine* engine, String const& name, String const& driveLetter);
    ~Win32VolumeHandle() override;

    // Prevents (Lock) or allows again (Unlock) the removal of the media. Not lockable:
    // StorageEngineError::kNotLockable; the drive's device does not open:
    // StorageEngineError::kPlatformOpenFailed with its path (or "VWIN32.VXD"); the request
    // fails: Win32StorageEngineError::kMediaRequestFailed. False then.
    bool Lock() override;
    bool Unlock() override;
    // Not removable: StorageEngineError::kNotRemovable; otherwise not supported
    // (ResourceSystemError::kNotSupported). Always false.
    bool Insert() override;
    // Ejects the media. Not removable: StorageEngineError::kNotRemovable; Windows NT: not
    // supported (ResourceSystemError::kNotSupported); Windows 95:
    // StorageEngineError::kPlatformOpenFailed or
    // Win32StorageEngineError::kMediaRequestFailed. False then.
    bool Remove() override;
    // True for CD-ROM drives.
    bool Lockable() override;
    bool Removable() override;
    // Bytes of the volume, free bytes and bytes per cluster; 0 after
    // Win32StorageEngineError::kDiskSpaceFailed.
    std::uint64_t Size() override;
    std::uint64_t Free() override;
    std::uint32_t ClusterSize() override;
    // Not supported: ResourceSystemError::kNotSupported, 0.
    std::uint32_t ReadAhead() override;
    // Sets the volume label; false after Win32StorageEngineError::kSetLabelFailed with the
    // label.
    bool SetLabel(String const& label) override;
    // The volume label, valid until the next FullName or Label; empty after
    // Win32StorageEngineError::kVolumeInformationFailed (no media, for one).
    String const& Label() override;
    // The volume serial number; 0 after Win32StorageEngineError::kVolumeInformationFailed.
    std::uint32_t Serial() override;

    // The drive's root path, such as "C:\".
    String RootPath() const;

private:
    struct ClusterCounts {
        std::uint64_t bytesPerCluster = 0;
        std::uint64_t freeClusters = 0;
        std::uint64_t totalClusters = 0;
    };
    // The cluster geometry of the drive; all 0 after
    // Win32StorageEngineError::kDiskSpaceFailed.
    ClusterCounts QueryDiskSpace();
    // Windows NT: the removal lock request on the drive's device.
    bool RequestRemovalLock(bool prevent);
    // Windows 95: the lock, unlock and eject requests of the VWIN32 device.
    bool RequestDosLock();
    bool RequestDosUnlock();
    bool RequestDosEject();
    char DriveLetter() const;
};

}

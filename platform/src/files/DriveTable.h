#pragma once
// The drives of the emulated machine, from the "[drives]" settings: each letter
// names a type and a Linux folder that holds the drive's files (or none: a drive
// without media), with an optional label and serial number. The table also keeps
// what changes while the program runs: the media, the label, the removal locks.

#include <win32/kernel.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::files {

struct DiskSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
};

struct Drive {
    char letter = 'C';
    UINT type = DRIVE_FIXED;
    // The real path of the drive's folder (symbolic links resolved); empty without media.
    std::string folder;
    std::string label;
    DWORD serial = 0;
    unsigned lockCount = 0;
    // Replaces the file system's answer in GetDiskFreeSpaceA (a test lever).
    std::optional<DiskSpace> space;

    bool HasMedia() const { return !folder.empty(); }
    // Nothing on a CD drive can be changed through the layer.
    bool IsReadOnly() const { return type == DRIVE_CDROM; }
    bool HasRemovableMedia() const { return type == DRIVE_CDROM || type == DRIVE_REMOVABLE; }
};

class DriveTable {
public:
    static DriveTable& Current();

    // The drive of a letter (either case), or null.
    Drive* Find(char letter);
    // The drives in letter order.
    std::vector<Drive> const& Drives() const { return m_drives; }
    // Puts media into a drive: a folder, or nothing for an empty drive. False when the
    // letter is not a drive or the folder is not a folder.
    bool SetMedia(char letter, std::string_view folder);

    // The current folder as a Windows path ("C:\Data"), or a text without a drive when
    // the process's folder lies outside every drive.
    std::string const& CurrentDirectory() const { return m_currentDirectory; }
    // Makes a full Windows path the current folder (checked by the caller).
    void SetCurrentDirectory(std::string path) { m_currentDirectory = std::move(path); }
    // The Windows path of a Linux path inside a drive's folder, or nothing.
    std::optional<std::string> WindowsPathOf(std::string const& linuxPath) const;

private:
    DriveTable();
    void Load();
    // The process's folder as a Windows path, or as it is when it lies outside the drives.
    std::string WorkingFolder() const;

    std::vector<Drive> m_drives;
    std::string m_currentDirectory;
};

}

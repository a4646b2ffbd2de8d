// Drives and volumes: the drive list, volume queries, and the devices of drives
// with their media controls (a removal lock count and ejection, per drive).

#include "files/CallCounts.h"
#include "files/DriveDevice.h"
#include "files/DriveTable.h"
#include "files/NativePath.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/statvfs.h>

namespace plat::files {

namespace {

constexpr DWORD kBytesPerSector = 512;
constexpr DWORD kCasePreservedNames = 0x00000002;
constexpr DWORD kReadOnlyVolume = 0x00080000;
constexpr std::size_t kLongestLabel = 32;

// The drive of a root text ("C:\", "C:/" or "C:"; null for the current folder's drive).
Drive* DriveOfRoot(char const* root, DWORD& error)
{
    // A null root takes the first three characters of the current folder, so "C:\games" gives
    // "C:\". A current folder without a drive fails the form check below and gives
    // ERROR_INVALID_NAME.
    std::string_view text = root != nullptr ? root : std::string_view(DriveTable::Current().CurrentDirectory()).substr(0, 3);
    if (text.size() < 2 || text.size() > 3 || text[1] != ':' || (text.size() == 3 && !IsSeparator(text[2]))) {
        error = ERROR_INVALID_NAME;
        return nullptr;
    }
    auto* const drive = DriveTable::Current().Find(text[0]);
    error = drive == nullptr ? ERROR_PATH_NOT_FOUND : ERROR_SUCCESS;
    return drive;
}

// Puts both failures, a bad root and a drive without media, through Fail, so callers only have to
// return FALSE on null.
Drive* DriveWithMedia(char const* root)
{
    DWORD error = ERROR_SUCCESS;
    auto* const drive = DriveOfRoot(root, error);
    if (drive != nullptr && !drive->HasMedia())
        error = ERROR_NOT_READY;
    if (error != ERROR_SUCCESS)
        return Fail(error, nullptr);
    return drive;
}

// A null buffer means the caller does not want the text and counts as success. The size must
// include the terminator: "NTFS" needs 5 bytes. A buffer that is too small is left untouched.
bool CopyText(std::string const& text, LPSTR buffer, DWORD size)
{
    if (buffer == nullptr)
        return true;
    if (text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Large counts stop at the 32-bit maximum instead of wrapping to a small number. A volume of 20
// TiB in clusters of 4096 bytes has 5368709120 of them and is reported as 4294967295.
DWORD Clamp32(std::uint64_t value)
{
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

}

bool IsDevicePath(char const* path)
{
    // The tests run left to right and stop at the first mismatch, a terminator included, so a text
    // shorter than four characters is not read past its end.
    return path != nullptr && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' && IsSeparator(path[3]);
}

HANDLE OpenDevice(char const* path)
{
    // Skipping four characters is valid only for a path that IsDevicePath accepts. "\\.\D:" leaves
    // "D:", while "\\.\D:\" leaves three characters and is refused.
    std::string_view const name = path + 4;
    auto const* const drive = name.size() == 2 && name[1] == ':' ? DriveTable::Current().Find(name[0]) : nullptr;
    // The device object is given just the letter, and DeviceIoControl looks the drive up again on
    // each call. Media is not checked here, so an empty drive can be opened too.
    if (drive != nullptr)
        return Fail(ERROR_SUCCESS, HandleTable::Current().Add(std::make_shared<DriveDevice>(drive->letter)));
    return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
}

}

using namespace plat::files;
using plat::Fail;

DWORD WINAPI GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer)
{
    CountCall("GetLogicalDriveStringsA");
    auto const& drives = DriveTable::Current().Drives();
    // Each drive takes four bytes, as in "C:\" and its terminator, and one more terminator ends
    // the list. With two drives the buffer must hold 9 bytes: a smaller or null one returns 9, and
    // success returns 8, without the final terminator.
    auto const length = static_cast<DWORD>(drives.size() * 4);
    if (buffer == nullptr || bufferLength < length + 1)
        return length + 1;
    for (auto const& drive : drives) {
        *buffer++ = drive.letter;
        *buffer++ = ':';
        *buffer++ = '\\';
        *buffer++ = '\0';
    }
    *buffer = '\0';
    return length;
}

UINT WINAPI GetDriveTypeA(LPCSTR rootPathName)
{
    CountCall("GetDriveTypeA");
    DWORD error = ERROR_SUCCESS;
    // Media is not required, so an empty drive still tells its type. The error code is dropped,
    // because DRIVE_NO_ROOT_DIR is the whole answer for a bad root.
    auto const* const drive = DriveOfRoot(rootPathName, error);
    return drive != nullptr ? drive->type : DRIVE_NO_ROOT_DIR;
}

BOOL WINAPI GetDiskFreeSpaceA(LPCSTR rootPathName, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
    LPDWORD numberOfFreeClusters, LPDWORD totalNumberOfClusters)
{
    CountCall("GetDiskFreeSpaceA");
    auto const* const drive = DriveWithMedia(rootPathName);
    if (drive == nullptr)
        return FALSE;
    // This cluster size goes with the drive's own space figures, when it has them, and gives 8
    // sectors per cluster. Otherwise the file system's block size replaces it.
    std::uint64_t clusterBytes = 4096;
    DiskSpace space;
    if (drive->space) {
        space = *drive->space;
    } else {
        struct statvfs status {};
        if (statvfs(drive->folder.c_str(), &status) != 0)
            return Fail(ErrorOf(errno), FALSE);
        // Rounded down to whole sectors and never below one, so that the sectors per cluster come
        // out exact and the divisions below never divide by zero. A block size of 4096 stays as it
        // is, and 1000 becomes 512.
        clusterBytes = status.f_frsize < kBytesPerSector ? kBytesPerSector : status.f_frsize / kBytesPerSector * kBytesPerSector;
        space.totalBytes = static_cast<std::uint64_t>(status.f_blocks) * status.f_frsize;
        // f_bavail counts the blocks open to unprivileged users, which can be fewer than all the
        // free ones.
        space.freeBytes = static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    }
    if (sectorsPerCluster != nullptr)
        *sectorsPerCluster = static_cast<DWORD>(clusterBytes / kBytesPerSector);
    if (bytesPerSector != nullptr)
        *bytesPerSector = kBytesPerSector;
    if (numberOfFreeClusters != nullptr)
        *numberOfFreeClusters = Clamp32(space.freeBytes / clusterBytes);
    if (totalNumberOfClusters != nullptr)
        *totalNumberOfClusters = Clamp32(space.totalBytes / clusterBytes);
    return TRUE;
}

BOOL WINAPI GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize,
    LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength, LPDWORD fileSystemFlags,
    LPSTR fileSystemNameBuffer, DWORD fileSystemNameSize)
{
    CountCall("GetVolumeInformationA");
    auto const* const drive = DriveWithMedia(rootPathName);
    if (drive == nullptr)
        return FALSE;
    // Both texts are copied before any number is written, so a buffer that is too small leaves the
    // numeric results untouched.
    if (!CopyText(drive->label, volumeNameBuffer, volumeNameSize)
        || !CopyText(drive->IsReadOnly() ? "CDFS" : "NTFS", fileSystemNameBuffer, fileSystemNameSize))
        return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    if (volumeSerialNumber != nullptr)
        *volumeSerialNumber = drive->serial;
    if (maximumComponentLength != nullptr)
        *maximumComponentLength = 255;
    if (fileSystemFlags != nullptr)
        *fileSystemFlags = kCasePreservedNames | (drive->IsReadOnly() ? kReadOnlyVolume : 0);
    return TRUE;
}

BOOL WINAPI SetVolumeLabelA(LPCSTR rootPathName, LPCSTR volumeName)
{
    CountCall("SetVolumeLabelA");
    auto* const drive = DriveWithMedia(rootPathName);
    if (drive == nullptr)
        return FALSE;
    if (drive->IsReadOnly())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // A null name clears the label. The length is counted in bytes: 32 are accepted and 33
    // refused.
    std::string const label = volumeName != nullptr ? volumeName : "";
    if (label.size() > kLongestLabel)
        return Fail(ERROR_INVALID_NAME, FALSE);
    // Only the drive's entry in the table changes; GetVolumeInformationA reads the label back from
    // there.
    drive->label = label;
    return TRUE;
}

BOOL WINAPI DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID,
    DWORD, LPDWORD bytesReturned, LPOVERLAPPED overlapped)
{
    CountCall("DeviceIoControl");
    // Cleared before any check, so failed calls report zero bytes as well. None of the control
    // codes handled below returns data.
    if (bytesReturned != nullptr)
        *bytesReturned = 0;
    auto const object = plat::HandleTable::Current().FindAs<DriveDevice>(device, plat::HandleKind::Device);
    // The handle must be of the device kind and its letter must still be in the table, otherwise
    // the call ends with ERROR_INVALID_HANDLE.
    auto* const drive = object ? DriveTable::Current().Find(object->Letter()) : nullptr;
    if (drive == nullptr)
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (overlapped != nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!drive->HasRemovableMedia())
        return Fail(ERROR_NOT_SUPPORTED, FALSE);
    switch (ioControlCode) {
    case IOCTL_STORAGE_MEDIA_REMOVAL:
        if (inBuffer == nullptr || inBufferSize < sizeof(PREVENT_MEDIA_REMOVAL))
            return Fail(ERROR_INVALID_PARAMETER, FALSE);
        // Locks are counted on the drive, not on the handle, so two requests to prevent removal
        // need two to allow it, from any handle of that drive. An extra request to allow it at
        // zero succeeds and changes nothing, which keeps the count from going below zero.
        if (static_cast<PREVENT_MEDIA_REMOVAL const*>(inBuffer)->PreventMediaRemoval != 0)
            ++drive->lockCount;
        else if (drive->lockCount > 0)
            --drive->lockCount;
        return TRUE;
    case IOCTL_STORAGE_EJECT_MEDIA:
        if (drive->lockCount > 0)
            return Fail(ERROR_BUSY, FALSE);
        // Ejecting forgets which Linux folder backs the drive; the folder and its files stay as
        // they are. The drive's entry and letter remain in the table.
        drive->folder.clear();
        return TRUE;
    // These succeed without doing anything, and they leave the removal lock count alone, so
    // locking the volume does not block an ejection.
    case FSCTL_LOCK_VOLUME:
    case FSCTL_UNLOCK_VOLUME:
    case FSCTL_DISMOUNT_VOLUME:
        return TRUE;
    default:
        return Fail(ERROR_NOT_SUPPORTED, FALSE);
    }
}

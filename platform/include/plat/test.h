#pragma once
// Levers for tests. Compiled into the layer; used only by tests.

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::test {

// Puts the whole layer back to a fresh state and loads the given settings text
// (the format of the settings file; empty for the built-in defaults).
void Reset(const std::string& settingsText = {});

// Replaces the command line that GetCommandLineA returns.
void SetCommandLine(const std::string& commandLine);

// Number of messages waiting in the calling thread's posted-message queue.
std::size_t PostedMessageCount();

// Puts media into a configured drive: the Linux folder that holds its files, or
// "none" (or empty) for an empty drive. False when the letter is not a drive or the
// folder is not a folder.
bool SetDriveMedia(char letter, const std::string& folder);

// How many removal locks a drive holds (IOCTL_STORAGE_MEDIA_REMOVAL); 0 for letters
// that are not drives.
unsigned DriveLockCount(char letter);

// Makes GetDiskFreeSpaceA answer these sizes for a drive (clusters of 4096 bytes)
// in place of the file system's.
void SetDiskSpace(char letter, std::uint64_t totalBytes, std::uint64_t freeBytes);

// How many times the layer has read a folder's listing since the last Reset.
std::size_t FolderScanCount();

// How many times a function of <win32/kernel.h> was called since the last Reset,
// by its name ("SetFilePointer", "MoveFileA", "DeviceIoControl", ...).
std::size_t FileCallCount(const std::string& function);

}

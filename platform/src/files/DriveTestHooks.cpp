/*
 * Lets tests set up and observe the file layer by forwarding to the shared drive table, folder
 * cache and call counts that the emulated file functions themselves use.
 */
#include "files/CallCounts.h"
#include "files/DriveTable.h"
#include "files/FolderCache.h"

#include <plat/test.h>

#include <utility>

namespace plat::test {

bool SetDriveMedia(char letter, std::string const& folder)
{
    // The word "none" empties the drive; the letter stays in the table, without media.
    return files::DriveTable::Current().SetMedia(letter, folder == "none" ? std::string() : folder);
}

unsigned DriveLockCount(char letter)
{
    auto const* const drive = files::DriveTable::Current().Find(letter);
    // An unknown letter also gives 0, so this cannot tell a missing drive from an unlocked one.
    return drive != nullptr ? drive->lockCount : 0;
}

void SetDiskSpace(char letter, std::uint64_t totalBytes, std::uint64_t freeBytes)
{
    if (auto* const drive = files::DriveTable::Current().Find(letter))
        drive->space = files::DiskSpace { totalBytes, freeBytes };
}

std::size_t FolderScanCount()
{
    return files::FolderCache::Current().ScanCount();
}

void OnFolderMade(std::function<void(std::string const&)> made)
{
    files::FolderCache::Current().OnMade(std::move(made));
}

void WatchFolders(bool on)
{
    // Turning the reports off also drops the listings of watched folders.
    files::FolderCache::Current().SetReporting(on);
}

std::size_t FileCallCount(std::string const& function)
{
    return files::CallCount(function);
}

}

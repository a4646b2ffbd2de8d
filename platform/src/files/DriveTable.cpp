/*
 * Holds the emulated drives and the starting current directory, and translates Linux paths to
 * drive paths. Load fills the table from the "drives" settings, or with a default drive C in the
 * runtime folder, and runs again on each reset. Drive folders are stored as real paths, which
 * WindowsPathOf compares as prefixes. The working folder is worked out last because it is mapped
 * through the finished table.
 */
#include "files/DriveTable.h"

#include "core/CodePage.h"
#include "core/Settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::files {

namespace {

std::optional<UINT> ParseType(std::string_view word)
{
    struct Name {
        char const* text;
        UINT type;
    };
    static constexpr Name kNames[] = {
        { "removable", DRIVE_REMOVABLE },
        { "fixed", DRIVE_FIXED },
        { "remote", DRIVE_REMOTE },
        { "cdrom", DRIVE_CDROM },
        { "ramdisk", DRIVE_RAMDISK },
    };
    for (auto const& name : kNames) {
        if (EqualNoCase(word, name.text))
            return name.type;
    }
    return std::nullopt;
}

// The real path of a folder, or empty when it is not a folder.
std::string RealFolder(std::string const& folder)
{
    char buffer[PATH_MAX];
    struct stat status {};
    // Symbolic links are resolved here, so that later prefix comparisons work on the real
    // location.
    if (realpath(folder.c_str(), buffer) == nullptr || stat(buffer, &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    return buffer;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}

DriveTable::DriveTable()
{
    // Called on this object directly: Current() cannot be used yet, since its static is still
    // being constructed.
    Load();
    RegisterReset([] { Current().Load(); });
}

DriveTable& DriveTable::Current()
{
    // Never destroyed (core/Process.h).
    static DriveTable& table = *new DriveTable;
    return table;
}

// Takes either case, as stored letters are upper case. The pointer refers into m_drives and does
// not outlive the next Load.
Drive* DriveTable::Find(char letter)
{
    for (auto& drive : m_drives) {
        if (drive.letter == Upper(letter))
            return &drive;
    }
    return nullptr;
}

bool DriveTable::SetMedia(char letter, std::string_view folder)
{
    auto* const drive = Find(letter);
    if (drive == nullptr)
        return false;
    if (folder.empty()) {
        drive->folder.clear();
        return true;
    }
    // Resolved into a local first, so a folder that cannot be used leaves the present media in
    // place.
    auto real = RealFolder(std::string(folder));
    if (real.empty())
        return false;
    drive->folder = std::move(real);
    return true;
}

std::optional<std::string> DriveTable::WindowsPathOf(std::string const& linuxPath) const
{
    Drive const* best = nullptr;
    for (auto const& drive : m_drives) {
        if (!drive.HasMedia() || linuxPath.compare(0, drive.folder.size(), drive.folder) != 0)
            continue;
        // The prefix must end at a path boundary: a drive on "/mnt/cd" does not claim
        // "/mnt/cdrom". The root folder already ends in its slash and needs no further one.
        bool const inside = linuxPath.size() == drive.folder.size() || linuxPath[drive.folder.size()] == '/'
            || drive.folder == "/";
        // With nested drive folders the longest one wins, so "/data/cd/a" goes to the drive on
        // "/data/cd" and not to one on "/data".
        if (inside && (best == nullptr || drive.folder.size() > best->folder.size()))
            best = &drive;
    }
    if (best == nullptr)
        return std::nullopt;
    // For a drive C on "/data/c", the path "/data/c/Games/a.txt" leaves "/Games/a.txt", then
    // "\Games\a.txt", and ends as "C:\Games\a.txt". The drive's folder itself gives "C:\".
    auto rest = Utf8ToAnsi(linuxPath.substr(best->folder == "/" ? 1 : best->folder.size()));
    if (!rest)
        return std::nullopt;
    std::replace(rest->begin(), rest->end(), '/', '\\');
    if (!rest->empty() && rest->front() == '\\')
        rest->erase(0, 1);
    return std::string(1, best->letter) + ":\\" + *rest;
}

void DriveTable::Load()
{
    m_drives.clear();
    auto entries = Settings::Current().Section("drives");
    if (entries.empty()) {
        // Without a table the machine has one fixed drive in the runtime folder, with
        // the folder that GetTempPathA names by default. The runtime folder must be this
        // user's alone: the temporary files in it have names others could guess.
        auto const runtime = RuntimeFolder();
        if (MakeRuntimeFolder()) {
            // The results are not checked, since the folders normally exist from an earlier run;
            // if C is missing, RealFolder below leaves the drive without media.
            mkdir((runtime + "/C").c_str(), 0755);
            mkdir((runtime + "/C/Temp").c_str(), 0755);
            entries.emplace_back("C", "fixed " + runtime + "/C");
        } else {
            std::fprintf(stderr, "platform: the runtime folder %s is not private to this user; no drive C\n",
                runtime.c_str());
        }
    }

    // Drives first, then their properties, so that the order of the keys does not matter.
    for (auto const& [key, value] : entries) {
        if (key.size() != 1 || !IsLetter(key[0]))
            continue;
        // "fixed /srv/c" splits at index 5 into the type "fixed" and the folder "/srv/c". A value
        // with no blank has an empty folder and is refused.
        auto const blank = value.find_first_of(" \t");
        auto const type = ParseType(std::string_view(value).substr(0, blank));
        auto folder = blank == std::string::npos ? std::string() : value.substr(value.find_first_not_of(" \t", blank));
        if (!type || folder.empty()) {
            std::fprintf(stderr, "platform: drive %s: expected \"<type> <folder>\", got \"%s\"\n", key.c_str(), value.c_str());
            continue;
        }
        Drive drive;
        drive.letter = Upper(key[0]);
        drive.type = *type;
        // Both "none" and a folder that does not resolve keep the drive in the table with an empty
        // folder, the state SetMedia leaves after an empty argument.
        drive.folder = folder == "none" ? std::string() : RealFolder(folder);
        // Keys that differ only in case, such as "c" and "C", name the same drive, and the later
        // entry replaces the earlier.
        if (auto* const existing = Find(drive.letter))
            *existing = drive;
        else
            m_drives.push_back(drive);
    }
    for (auto const& [key, value] : entries) {
        if (key.size() < 3 || key[1] != '.' || !IsLetter(key[0]))
            continue;
        auto* const drive = Find(key[0]);
        auto const property = std::string_view(key).substr(2);
        if (drive != nullptr && EqualNoCase(property, "label")) {
            drive->label = value;
        } else if (drive != nullptr && EqualNoCase(property, "serial")) {
            // Base 0 lets the prefix choose the number system: "0x10" is 16, "010" is 8 and "10"
            // is 10.
            drive->serial = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 0));
        } else {
            // Also reached for a known property whose letter has no drive.
            std::fprintf(stderr, "platform: unknown drive setting %s\n", key.c_str());
        }
    }
    // Sorting moves the entries, so it waits until the pointers from Find are no longer in use.
    std::sort(m_drives.begin(), m_drives.end(), [](Drive const& a, Drive const& b) { return a.letter < b.letter; });

    // A program started by the layer begins in the folder its parent gave it.
    char const* started = std::getenv("PLAT_CWD");
    // A non-empty PLAT_CWD comes first, then the setting, and the process's working folder only
    // when both are empty.
    m_currentDirectory = started != nullptr && *started != '\0' ? started : Settings::Current().Get("system", "current_dir");
    if (m_currentDirectory.empty())
        m_currentDirectory = WorkingFolder();
}

std::string DriveTable::WorkingFolder() const
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return std::string(1, '/');
    auto mapped = WindowsPathOf(buffer);
    if (mapped)
        return std::move(*mapped);
    // A folder outside the drives is returned as its Linux path in the ANSI code page, or as "/"
    // when it cannot be converted.
    return Utf8ToAnsi(buffer).value_or(std::string(1, '/'));
}

}

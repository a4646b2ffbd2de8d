#include "files/NativePath.h"

#include "core/CodePage.h"
#include "core/Settings.h"
#include "files/FolderCache.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <linux/openat2.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace plat::files {

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(std::string_view text)
{
    return text.size() >= 2 && IsLetter(text[0]) && text[1] == ':';
}

bool IsValidName(std::string_view name, bool wildcards)
{
    if (name == "." || name == "..")
        return false;
    for (char const c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c == '<' || c == '>' || c == ':' || c == '"' || c == '|')
            return false;
        if (!wildcards && (c == '?' || c == '*'))
            return false;
    }
    return true;
}

// The absolute form "X:\..." of a path that is not absolute already: joined to the
// current folder when it has no drive or no separator after the drive; empty when the
// current folder has no drive.
std::string MadeAbsolute(std::string_view text)
{
    auto const& current = DriveTable::Current().CurrentDirectory();
    bool const currentHasDrive = HasDrive(current);
    if (HasDrive(text)) {
        auto const rest = text.substr(2);
        bool const sameDrive = currentHasDrive && (current[0] | 0x20) == (text[0] | 0x20);
        return sameDrive ? current + "\\" + std::string(rest) : std::string(text.substr(0, 2)) + "\\" + std::string(rest);
    }
    if (!currentHasDrive)
        return {};
    if (IsSeparator(text.front()))
        return current.substr(0, 2) + std::string(text);
    return current + "\\" + std::string(text);
}

// The absolute form of a path: the path itself when it is absolute ("X:" or "X:\..."),
// else the form made in `made`.
std::string_view Absolute(std::string_view text, std::string& made)
{
    if (HasDrive(text) && (text.size() == 2 || IsSeparator(text[2])))
        return text;
    made = MadeAbsolute(text);
    return made;
}

bool IsInside(std::string const& path, std::string const& folder)
{
    return path.compare(0, folder.size(), folder) == 0
        && (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

bool LinkStaysInDrive(std::string const& path, Drive const& drive)
{
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr && IsInside(real, drive.folder);
}

// The status that tells a folder and nothing else.
void SetFolderKind(struct stat& status)
{
    status = {};
    status.st_mode = S_IFDIR;
}

// Finds a name in a Linux folder of a drive: its name on disk, and its status. A caller
// that needs to know only whether the name is a folder may take the listing's word for
// it: the status then holds just the kind. In a watched folder the kept listing names
// every entry, and the entries found are kept with their status. `kept` tells whether the
// answer is one that the watched folders keep up.
DWORD Lookup(Drive const& drive, std::string const& folder, std::string_view ansi, std::string& found,
    struct stat& status, bool& kept, bool kindOnly = false)
{
    auto& cache = FolderCache::Current();
    kept = false;
    if (auto const* known = cache.Known(folder, ansi)) {
        found = known->name;
        status = known->status;
        kept = true;
        return ERROR_SUCCESS;
    }
    // The watch begins before the folder is asked, so that no change after the answer goes unreported.
    bool const watched = cache.Watch(folder);
    bool haveName = false;
    if (kindOnly || watched) {
        if (auto const entries = cache.Kept(folder)) {
            auto const* entry = FolderCache::FindExact(*entries, ansi);
            if (entry == nullptr)
                entry = FolderCache::FindNoCase(*entries, ansi);
            if (entry == nullptr && watched) {
                kept = true;
                return ERROR_FILE_NOT_FOUND;
            }
            if (entry != nullptr && kindOnly && entry->isFolder) {
                found = entry->name;
                SetFolderKind(status);
                kept = watched;
                return ERROR_SUCCESS;
            }
            if (entry != nullptr && watched) {
                found = entry->name;
                haveName = true;
            }
        }
    }
    if (!haveName)
        found = AnsiToUtf8(ansi);
    if (lstat((folder + "/" + found).c_str(), &status) != 0) {
        if (errno != ENOENT || haveName)
            return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorOf(errno);
        auto const entries = cache.Entries(folder);
        if (!entries)
            return ErrorOf(errno);
        auto const* const entry = FolderCache::FindNoCase(*entries, ansi);
        if (entry == nullptr) {
            kept = watched;
            return ERROR_FILE_NOT_FOUND;
        }
        found = entry->name;
        if (kindOnly && entry->isFolder) {
            SetFolderKind(status);
            kept = watched;
            return ERROR_SUCCESS;
        }
        if (lstat((folder + "/" + found).c_str(), &status) != 0)
            return ERROR_FILE_NOT_FOUND;
    }
    if (S_ISLNK(status.st_mode)) {
        auto const path = folder + "/" + found;
        if (!LinkStaysInDrive(path, drive) || stat(path.c_str(), &status) != 0)
            return ERROR_ACCESS_DENIED;
    } else if (watched) {
        kept = cache.Keep(folder, ansi, found, status);
    }
    return ERROR_SUCCESS;
}

// Whole answers of resolutions made only of what watched folders keep, by the absolute path:
// they hold while nothing kept changes.
class Answers {
public:
    static Answers& Current()
    {
        static Answers answers;
        return answers;
    }
    // The kept answer, on the given drive (the same folder, perhaps another entry of the table).
    ResolvedPath const* Find(std::string_view absolute, Drive& drive, std::uint64_t generation)
    {
        auto const found = m_answers.find(absolute);
        if (found == m_answers.end() || found->second.generation != generation || found->second.driveFolder != drive.folder)
            return nullptr;
        found->second.resolved.drive = &drive;
        return &found->second.resolved;
    }
    void Keep(std::string_view absolute, ResolvedPath const& resolved, std::uint64_t generation)
    {
        if (m_answers.size() >= kMostAnswers)
            m_answers.clear();
        m_answers.insert_or_assign(std::string(absolute), Answer { generation, resolved.drive->folder, resolved });
    }

private:
    static constexpr std::size_t kMostAnswers = 1024;
    struct Answer {
        std::uint64_t generation = 0;
        std::string driveFolder;
        ResolvedPath resolved;
    };
    Answers()
    {
        RegisterReset([] { Current().m_answers.clear(); });
    }
    // Found by the path's view, so that a lookup makes no text.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
    };
    std::unordered_map<std::string, Answer, PathHash, std::equal_to<>> m_answers;
};

// From this many names on, one walk by the kernel costs less than a lookup per name.
constexpr std::size_t kNamesForOneWalk = 3;

// The path by the exact names, when it leads through no symbolic link to an existing
// entry that is no link either: the kernel walks it in one call and refuses links,
// which the walk name by name would have to check. `folder` and `found` are then as
// that walk leaves them. False when the walk by names is needed.
bool FindByExactNames(Drive const& drive, std::vector<std::string_view> const& names, std::string& folder,
    std::string& found, struct stat& status)
{
    static bool available = true;
    if (!available)
        return false;
    folder = drive.folder;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        folder += '/';
        folder += AnsiToUtf8(names[i]);
    }
    found = AnsiToUtf8(names.back());
    auto const path = folder + "/" + found;
    open_how how {};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int const descriptor = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    if (descriptor < 0) {
        // A kernel or a sandbox without the call.
        if (errno == ENOSYS || errno == EPERM)
            available = false;
        return false;
    }
    bool const exists = fstat(descriptor, &status) == 0 && !S_ISLNK(status.st_mode);
    close(descriptor);
    return exists;
}

// ResolvePath; with a place for it, a kept answer is given there instead of copied.
DWORD Resolve(char const* text, ResolvedPath& resolved, LastName last, ResolvedPath const** kept)
{
    resolved = {};
    if (text == nullptr || *text == '\0')
        return ERROR_PATH_NOT_FOUND;
    std::string_view const given = text;
    if (given.size() >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    // Network and device paths ("\\server\share", "\\.\X:") are not files of a drive.
    if (given.size() >= 2 && IsSeparator(given[0]) && IsSeparator(given[1]))
        return ERROR_BAD_PATHNAME;
    std::string made;
    auto const absolute = Absolute(given, made);
    if (absolute.empty())
        return ERROR_PATH_NOT_FOUND;
    if (absolute.size() >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;

    auto* const drive = DriveTable::Current().Find(absolute[0]);
    auto& cache = FolderCache::Current();
    cache.Update();
    bool const watched = drive != nullptr && drive->HasMedia() && cache.Watch(drive->folder);
    auto& answers = Answers::Current();
    // Taken before any step: a change of what is kept during the resolution leaves its answer
    // out of date at once.
    auto const generation = cache.Generation();
    // Only a path that resolved before has an answer: its names passed every check.
    if (watched && last == LastName::Find) {
        if (auto const* const answer = answers.Find(absolute, *drive, generation)) {
            if (kept)
                *kept = answer;
            else
                resolved = *answer;
            return ERROR_SUCCESS;
        }
    }

    std::vector<std::string_view> names;
    names.reserve(16);
    std::string_view rest = absolute.substr(2);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        if (end > 0)
            names.push_back(rest.substr(0, end));
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
    }
    resolved.trailingSeparator = !names.empty() && IsSeparator(absolute.back());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!IsValidName(names[i], last == LastName::Pattern && i + 1 == names.size()))
            return ERROR_INVALID_NAME;
    }

    if (drive == nullptr)
        return ERROR_PATH_NOT_FOUND;
    if (!drive->HasMedia())
        return ERROR_NOT_READY;
    resolved.drive = drive;
    resolved.folder = drive->folder;

    if (names.empty()) {
        resolved.isRoot = true;
        resolved.exists = true;
        resolved.path = drive->folder;
        if (auto const* const known = cache.KnownStatus(drive->folder)) {
            resolved.status = *known;
            return ERROR_SUCCESS;
        }
        if (stat(drive->folder.c_str(), &resolved.status) != 0)
            return ERROR_NOT_READY;
        cache.KeepStatus(drive->folder, resolved.status);
        return ERROR_SUCCESS;
    }
    auto const lastName = names.back();
    resolved.givenName = std::string(lastName);
    std::string found;
    // Watched folders answer from what is kept, which the walk name by name keeps up.
    bool const foundByExactNames = !watched && last == LastName::Find && names.size() >= kNamesForOneWalk
        && FindByExactNames(*drive, names, resolved.folder, found, resolved.status);
    // The answer may be kept when every step came from what watched folders keep.
    bool keptThroughout = watched && !foundByExactNames;
    if (!foundByExactNames) {
        resolved.folder = drive->folder;
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            struct stat status {};
            bool kept = false;
            auto const error = Lookup(*drive, resolved.folder, names[i], found, status, kept, true);
            keptThroughout = keptThroughout && kept;
            if (error == ERROR_FILE_NOT_FOUND || (error == ERROR_SUCCESS && !S_ISDIR(status.st_mode)))
                return ERROR_PATH_NOT_FOUND;
            if (error != ERROR_SUCCESS)
                return error;
            resolved.folder += '/';
            resolved.folder += found;
        }
    }

    if (last == LastName::Find) {
        bool kept = false;
        auto const error =
            foundByExactNames ? ERROR_SUCCESS : Lookup(*drive, resolved.folder, lastName, found, resolved.status, kept);
        keptThroughout = keptThroughout && kept;
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
            return error;
        resolved.exists = error == ERROR_SUCCESS;
        if (resolved.exists && resolved.trailingSeparator && !S_ISDIR(resolved.status.st_mode))
            return ERROR_INVALID_NAME;
    }
    if (resolved.exists) {
        resolved.name = Utf8ToAnsi(found).value_or(std::string(lastName));
        resolved.path.reserve(resolved.folder.size() + 1 + found.size());
        resolved.path = resolved.folder;
        resolved.path += '/';
        resolved.path += found;
    } else {
        resolved.name = resolved.givenName;
        resolved.path = resolved.folder + "/" + AnsiToUtf8(lastName);
    }
    if (keptThroughout && last == LastName::Find)
        answers.Keep(absolute, resolved, generation);
    return ERROR_SUCCESS;
}

}

DWORD ResolvePath(char const* text, ResolvedPath& resolved, LastName last)
{
    return Resolve(text, resolved, last, nullptr);
}

DWORD ResolveExisting(char const* text, ResolvedPath& resolved)
{
    auto const error = ResolvePath(text, resolved);
    return error == ERROR_SUCCESS && !resolved.exists ? ERROR_FILE_NOT_FOUND : error;
}

DWORD ResolveExisting(char const* text, ResolvedPath& resolved, ResolvedPath const*& answer)
{
    answer = &resolved;
    auto const error = Resolve(text, resolved, LastName::Find, &answer);
    return error == ERROR_SUCCESS && !answer->exists ? ERROR_FILE_NOT_FOUND : error;
}

std::string FullPathText(std::string_view text)
{
    if (text.empty())
        return {};
    std::string made;
    auto const absolute = Absolute(text, made);
    if (absolute.empty())
        return {};
    std::string full(absolute.substr(0, 2));
    std::string_view rest = absolute.substr(2);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        if (end > 0) {
            full += '\\';
            full += rest.substr(0, end);
        }
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
    }
    if (full.size() == 2)
        full += '\\';
    return full;
}

bool StaysInDrive(std::string const& path, Drive const& drive)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && (!S_ISLNK(status.st_mode) || LinkStaysInDrive(path, drive));
}

DWORD AttributesOf(mode_t mode, std::string const& ansiName, Drive const& drive)
{
    DWORD attributes = S_ISDIR(mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((mode & S_IWUSR) == 0 || drive.IsReadOnly())
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (!ansiName.empty() && ansiName.front() == '.' && ansiName != "." && ansiName != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

DWORD ErrorOf(int errnoValue)
{
    switch (errnoValue) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_BUSY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_GEN_FAILURE;
    }
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsReadOnly(ResolvedPath const& resolved)
{
    return resolved.drive->IsReadOnly() || (resolved.status.st_mode & S_IWUSR) == 0;
}

}

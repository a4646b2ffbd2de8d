// Folders: attributes, searches, creation and removal, the current folder and
// the folder for temporary files.

#include "core/CodePage.h"
#include "core/HandleTable.h"
#include "core/Settings.h"
#include "files/CallCounts.h"
#include "files/FolderCache.h"
#include "files/NativePath.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat::files {

namespace {

// Holds a finished list of matches and a position in it. FindFirstFileA fills the list completely
// before the handle exists, so changes in the folder during a search do not alter its results.
class Search : public KernelObject {
public:
    explicit Search(std::vector<WIN32_FIND_DATAA> found)
        : m_found(std::move(found))
    {
    }
    HandleKind Kind() const override { return HandleKind::Find; }
    // At the end of the list data is left untouched and the position stays, so further calls keep
    // returning false.
    bool Next(WIN32_FIND_DATAA& data)
    {
        if (m_next == m_found.size())
            return false;
        data = m_found[m_next++];
        return true;
    }

private:
    std::vector<WIN32_FIND_DATAA> m_found;
    std::size_t m_next = 0;
};

// Windows wildcards without regard to case: '*' any run of characters, '?' any one.
bool Matches(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    // Matching runs in one pass that backs up only to the last '*': star is that star's place in
    // the pattern (npos until one is met), and resume is where in the name the text after it is
    // being tried. With "a*b" and "acb", 'c' fails against 'b', the star takes in 'c', and 'b'
    // then matches.
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    auto const same = [](char a, char b) {
        // The casts keep bytes from 0x80 up from turning negative where char is signed.
        return FoldAnsi(static_cast<unsigned char>(a)) == FoldAnsi(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        // Tested before the plain comparison, so that a '*' in the pattern is a wildcard even
        // against a name that holds the same character. The star first stands for an empty run.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // The last star takes one more character and the rest of the pattern starts over.
            // Earlier stars need no retry: the text between them already matched at its earliest
            // place, which leaves the most name for the rest.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing:
    // "a*" matches "a", but "a?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// FILETIME counts 100 ns steps from 1601-01-01; Linux times count seconds from 1970.
FILETIME ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    // 134774 days of 86400 seconds.
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    std::int64_t const since1601 = seconds + kSecondsFrom1601To1970;
    // A time before 1601 becomes 0, since the unsigned count cannot hold it. The start of 1970
    // gives 116444736000000000; a remainder below 100 ns is cut off.
    auto const ticks = since1601 < 0 ? 0 : static_cast<std::uint64_t>(since1601) * 10000000u + nanoseconds / 100;
    return { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
}

// Fills data from the file's status and the ANSI name to show. Links are followed, so a link
// appears with its target's attributes, size and times; a link without a target fails. On failure
// data keeps its former content.
bool Describe(std::string const& path, std::string const& ansiName, Drive const& drive, WIN32_FIND_DATAA& data)
{
    struct statx status {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return false;
    data = {};
    data.dwFileAttributes = AttributesOf(status.stx_mode, ansiName, drive);
    // Not every file system records a creation time; the mask tells whether one was returned, and
    // the modification time stands in otherwise.
    auto const& born = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
    data.ftCreationTime = ToFileTime(born.tv_sec, born.tv_nsec);
    data.ftLastAccessTime = ToFileTime(status.stx_atime.tv_sec, status.stx_atime.tv_nsec);
    data.ftLastWriteTime = ToFileTime(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec);
    // A folder's size stays 0. A file's size is split in two halves: 5368709120 bytes (5 GiB) give
    // high 1 and low 1073741824.
    if (!S_ISDIR(status.stx_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(status.stx_size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(status.stx_size);
    }
    // At most 259 bytes are copied into the zeroed field, so the name always ends with a NUL; a
    // longer one is cut.
    std::memcpy(data.cFileName, ansiName.c_str(), std::min<std::size_t>(ansiName.size(), MAX_PATH - 1));
    return true;
}

// Copies a text and its NUL into a caller's buffer: the length without the NUL,
// or the size needed with it when the buffer is too small.
DWORD GiveText(std::string const& text, DWORD bufferLength, LPSTR buffer)
{
    // The result tells the two cases apart: for the 7 characters of "C:\Temp", a buffer of 8 gets
    // the text and returns 7, while a buffer of 7 stays untouched and returns 8.
    if (buffer == nullptr || bufferLength < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}

}

using namespace plat::files;
using plat::Fail;

DWORD WINAPI GetFileAttributesA(LPCSTR fileName)
{
    CountCall("GetFileAttributesA");
    ResolvedPath resolved;
    ResolvedPath const* answer = nullptr;
    auto const error = ResolveExisting(fileName, resolved, answer);
    if (error != ERROR_SUCCESS)
        return Fail(error, INVALID_FILE_ATTRIBUTES);
    // Read through answer, the pointer that the lookup set, and not from resolved.
    return AttributesOf(answer->status.st_mode, answer->name, *answer->drive);
}

BOOL WINAPI SetFileAttributesA(LPCSTR fileName, DWORD attributes)
{
    CountCall("SetFileAttributesA");
    ResolvedPath resolved;
    if (auto const error = ResolveExisting(fileName, resolved); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    if (resolved.drive->IsReadOnly())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Read-only is the one attribute with a place on Linux, the owner's write bit; hidden
    // comes from the name, and the others are not kept. As on Windows, read-only does not
    // guard a folder, so a folder's bits stay.
    if (S_ISDIR(resolved.status.st_mode))
        return TRUE;
    // Drops the file type bits, which are no part of a mode for chmod.
    mode_t const mode = resolved.status.st_mode & 07777;
    // Only the owner's bit moves: 0664 becomes 0464 when read-only is set, and 0464 becomes 0664
    // when it is cleared.
    mode_t const wanted = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    if (wanted != mode && chmod(resolved.path.c_str(), wanted) != 0)
        return Fail(ErrorOf(errno), FALSE);
    return TRUE;
}

HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData)
{
    CountCall("FindFirstFileA");
    ResolvedPath resolved;
    if (auto const error = ResolvePath(fileName, resolved, LastName::Pattern); error != ERROR_SUCCESS)
        return Fail(error, INVALID_HANDLE_VALUE);
    if (resolved.name.empty() || resolved.trailingSeparator)
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    auto const entries = FolderCache::Current().Entries(resolved.folder);
    // A missing folder is reported as a missing path, unlike a folder without matches, which gives
    // ERROR_FILE_NOT_FOUND below. errno comes from Entries, so no other call may come between.
    if (!entries)
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorOf(errno), INVALID_HANDLE_VALUE);

    // On Windows "*.*" also finds names without a dot, which Matches would refuse, as it takes the
    // dot literally.
    auto const pattern = resolved.name == "*.*" ? std::string("*") : resolved.name;
    auto const& drive = *resolved.drive;
    std::vector<WIN32_FIND_DATAA> found;
    WIN32_FIND_DATAA data {};
    // Folders other than a root list themselves and their parent first, as Windows does.
    if (resolved.folder != drive.folder) {
        // The listing leaves these two out, so they are matched and described here.
        for (char const* dots : { ".", ".." }) {
            if (Matches(pattern, dots) && Describe(resolved.folder + "/" + dots, dots, drive, data))
                found.push_back(data);
        }
    }
    for (auto const& entry : *entries) {
        if (!Matches(pattern, entry.ansi))
            continue;
        // The pattern is matched against the ANSI name, but the disk is asked by the name as it is
        // stored there.
        auto const path = resolved.folder + "/" + entry.name;
        // A link may lead out of the drive's folder, and such entries are not shown. Entries that
        // the listing told are no links skip the check.
        if (entry.mayBeLink && !StaysInDrive(path, drive))
            continue;
        // An entry that cannot be described, such as one deleted since the listing was read or a
        // link without a target, is passed over without failing the search.
        if (Describe(path, entry.ansi, drive, data))
            found.push_back(data);
    }
    if (found.empty())
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    // Must come before the list is moved into the search.
    if (findFileData != nullptr)
        *findFileData = found.front();
    auto search = std::make_shared<Search>(std::move(found));
    // The caller already has the first match, so it is skipped here and FindNextFileA starts with
    // the second.
    search->Next(data);
    SetLastError(ERROR_SUCCESS);
    return plat::HandleTable::Current().Add(std::move(search));
}

BOOL WINAPI FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData)
{
    CountCall("FindNextFileA");
    auto const search = plat::HandleTable::Current().FindAs<Search>(findFile, plat::HandleKind::Find);
    if (!search)
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    // Taken into a local first, so that a call without a result buffer still moves the search on.
    WIN32_FIND_DATAA data {};
    if (!search->Next(data))
        return Fail(ERROR_NO_MORE_FILES, FALSE);
    if (findFileData != nullptr)
        *findFileData = data;
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE findFile)
{
    CountCall("FindClose");
    // Asked by kind, so that a handle of another kind is refused and not removed.
    if (!plat::HandleTable::Current().Find(findFile, plat::HandleKind::Find))
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    plat::HandleTable::Current().Remove(findFile);
    return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES)
{
    CountCall("CreateDirectoryA");
    ResolvedPath resolved;
    if (auto const error = ResolvePath(pathName, resolved); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    // An existing file of that name fails this way too, not only a folder.
    if (resolved.exists)
        return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (resolved.drive->IsReadOnly())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (mkdir(resolved.path.c_str(), 0777) != 0)
        return Fail(ErrorOf(errno), FALSE);
    // The cache is told only once mkdir has succeeded, the parent's listing first and then the new
    // folder itself. BaseName gives the name as on disk, which the cache expects.
    FolderCache::Current().Added(resolved.folder, BaseName(resolved.path));
    FolderCache::Current().Made(resolved.path);
    return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR pathName)
{
    CountCall("RemoveDirectoryA");
    ResolvedPath resolved;
    auto const error = ResolveExisting(pathName, resolved);
    if (error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    if (!S_ISDIR(resolved.status.st_mode))
        return Fail(ERROR_DIRECTORY, FALSE);
    if (resolved.isRoot || IsReadOnly(resolved))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // A folder that still has entries may be reported by either errno value, depending on the file
    // system.
    if (rmdir(resolved.path.c_str()) != 0)
        return Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : ErrorOf(errno), FALSE);
    // Two things are out of date: the name in the parent's listing, and whatever was kept of the
    // folder and those below it.
    FolderCache::Current().Removed(resolved.folder, BaseName(resolved.path));
    FolderCache::Current().Forget(resolved.path);
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer)
{
    CountCall("GetCurrentDirectoryA");
    return GiveText(DriveTable::Current().CurrentDirectory(), bufferLength, buffer);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR pathName)
{
    CountCall("SetCurrentDirectoryA");
    ResolvedPath resolved;
    if (auto const error = ResolveExisting(pathName, resolved); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    if (!S_ISDIR(resolved.status.st_mode))
        return Fail(ERROR_DIRECTORY, FALSE);
    // What is kept is the full Windows path text, not the Linux path; GetCurrentDirectoryA hands
    // it out as it is.
    auto full = FullPathText(pathName);
    if (full.size() >= MAX_PATH)
        return Fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
    DriveTable::Current().SetCurrentDirectory(std::move(full));
    return TRUE;
}

// The module handle is ignored: every module gets the path of the program.
DWORD WINAPI GetModuleFileNameA(HMODULE, LPSTR fileName, DWORD size)
{
    CountCall("GetModuleFileNameA");
    std::string path;
    // The path a starting parent gave, the setting, or where the program lies on a drive.
    if (char const* given = std::getenv("PLAT_MODULE_PATH"); given != nullptr && *given != '\0')
        path = given;
    if (path.empty())
        path = plat::Settings::Current().Get("system", "module");
    if (path.empty()) {
        char real[PATH_MAX];
        // A program that lies on no drive leaves the path empty, which ends in
        // ERROR_FILE_NOT_FOUND.
        if (realpath("/proc/self/exe", real) != nullptr)
            path = DriveTable::Current().WindowsPathOf(real).value_or(std::string());
    }
    if (path.empty())
        return Fail(ERROR_FILE_NOT_FOUND, DWORD { 0 });
    if (fileName == nullptr || size == 0)
        return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD { 0 });
    // A path of 10 characters needs a size of 11. With 10, the caller gets 9 characters and a NUL,
    // and the result 10 equals the size; the error code marks the cut.
    if (path.size() >= size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        return Fail(ERROR_INSUFFICIENT_BUFFER, size);
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
    CountCall("GetTempPathA");
    auto folder = plat::Settings::Current().Get("system", "temp_dir", "C:\\Temp");
    // Callers append a file name directly, so the text must end in a separator; one already there,
    // of either kind, is kept.
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return GiveText(folder, bufferLength, buffer);
}

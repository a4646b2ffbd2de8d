// Private profile files on the drives: GetPrivateProfileStringA and
// WritePrivateProfileStringA. A file named without a folder lies in the Windows folder,
// the machine's "SystemRoot". A change reads the file under an exclusive lock on it,
// writes the new text to a hidden file beside it and renames that over it, so that a
// reader sees the old text or the new one, and two writers never lose each other's lines.

#include "core/Fail.h"
#include "core/Settings.h"
#include "files/FolderCache.h"
#include "files/NativePath.h"
#include "registry/ProfileText.h"

#include <win32/registry.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::registry {

namespace {

// A larger file is not a profile: it is neither read nor changed.
constexpr off_t kMaxProfileBytes = 16 << 20;
constexpr char const* kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char const* kDefaultWindowsFolder = "C:\\WINDOWS";

std::string WindowsFolder()
{
    HKEY key = nullptr;
    std::string folder = kDefaultWindowsFolder;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWindowsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return folder;
    char value[MAX_PATH] {};
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, "SystemRoot", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS
        && value[0] != '\0')
        folder = value;
    RegCloseKey(key);
    return folder;
}

// The Windows path of a profile file: a bare name is one of the Windows folder.
std::string ProfilePath(std::string const& name)
{
    if (name.find_first_of("\\/:") != std::string::npos)
        return name;
    return WindowsFolder() + "\\" + name;
}

// Reads a whole file from its descriptor; nothing when it cannot be read or is too large.
std::optional<std::string> ReadAll(int descriptor)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxProfileBytes)
        return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        auto const count = pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.size() > static_cast<std::size_t>(kMaxProfileBytes))
            return std::nullopt;
    }
}

// The text of a profile file, or nothing when there is none that can be read.
std::optional<std::string> ReadProfile(char const* fileName)
{
    files::ResolvedPath resolved;
    if (files::ResolveExisting(ProfilePath(fileName).c_str(), resolved) != ERROR_SUCCESS)
        return std::nullopt;
    int const descriptor = open(resolved.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    auto text = ReadAll(descriptor);
    close(descriptor);
    return text;
}

bool WriteAll(int descriptor, std::string const& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        auto const count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Replaces the file at the Linux path by the text, through a hidden file beside it with the
// file's mode.
DWORD Replace(std::string const& path, std::string const& text, mode_t mode)
{
    auto temporary = path.substr(0, path.rfind('/') + 1) + ".profile-XXXXXX";
    int const descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return files::ErrorOf(errno);
    bool const written = WriteAll(descriptor, text) && fchmod(descriptor, mode & 07777) == 0 && fsync(descriptor) == 0;
    int const error = errno;
    close(descriptor);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        int const failure = written ? errno : error;
        unlink(temporary.c_str());
        return files::ErrorOf(failure);
    }
    return ERROR_SUCCESS;
}

std::string Changed(std::string_view text, LPCSTR section, LPCSTR key, LPCSTR value)
{
    if (key == nullptr)
        return profile::RemoveSection(text, section);
    if (value == nullptr)
        return profile::RemoveKey(text, section, key);
    return profile::SetValue(text, section, key, value);
}

// Applies a change to a profile file under its lock; a removal from a missing file
// succeeds and makes none.
DWORD ChangeProfile(char const* fileName, LPCSTR section, LPCSTR key, LPCSTR value)
{
    files::ResolvedPath resolved;
    if (auto const error = files::ResolvePath(ProfilePath(fileName).c_str(), resolved); error != ERROR_SUCCESS)
        return error;
    if (resolved.isRoot || (resolved.exists && (S_ISDIR(resolved.status.st_mode) || files::IsReadOnly(resolved))))
        return ERROR_ACCESS_DENIED;
    if (resolved.drive->IsReadOnly())
        return ERROR_ACCESS_DENIED;
    bool const removal = key == nullptr || value == nullptr;
    // A file renamed over the one locked makes the lock worthless: take the new one's. Each
    // turn follows a change that another writer completed.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        bool made = false;
        int descriptor = open(resolved.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0 && errno == ENOENT) {
            if (removal)
                return ERROR_SUCCESS;
            descriptor = open(resolved.path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            made = descriptor >= 0;
            if (descriptor < 0 && errno == EEXIST)
                continue;
        }
        if (descriptor < 0)
            return files::ErrorOf(errno);
        struct stat locked {};
        struct stat named {};
        if (flock(descriptor, LOCK_EX) != 0 || fstat(descriptor, &locked) != 0) {
            auto const error = files::ErrorOf(errno);
            close(descriptor);
            return error;
        }
        if (stat(resolved.path.c_str(), &named) != 0 || named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
            close(descriptor);
            continue;
        }
        if (made)
            files::FolderCache::Current().Added(resolved.folder, files::BaseName(resolved.path));
        auto const text = ReadAll(descriptor);
        DWORD error = ERROR_SUCCESS;
        if (!text) {
            error = ERROR_INVALID_DATA;
        } else if (auto const changed = Changed(*text, section, key, value); changed != *text) {
            // The file a symbolic link leads to is replaced, not the link.
            char real[PATH_MAX];
            error = realpath(resolved.path.c_str(), real) == nullptr ? files::ErrorOf(errno) : Replace(real, changed, locked.st_mode);
        }
        close(descriptor);
        return error;
    }
    return ERROR_SHARING_VIOLATION;
}

// Copies names, each ending in a NUL, and a final NUL, as far as they fit; returns the
// characters copied without the final NUL, size - 2 when they did not all fit.
DWORD GiveNames(std::vector<std::string> const& names, LPSTR buffer, DWORD size)
{
    if (size < 2) {
        if (size == 1)
            buffer[0] = '\0';
        return 0;
    }
    std::size_t used = 0;
    for (auto const& name : names) {
        if (used + name.size() + 1 > size - 1) {
            // Cut, as Windows does, with the last name cut short and two NULs at the end.
            auto const room = size - 1 - used;
            std::memcpy(buffer + used, name.data(), room);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    buffer[used] = '\0';
    return static_cast<DWORD>(used);
}

DWORD GiveValue(std::string const& value, LPSTR buffer, DWORD size)
{
    if (size == 0)
        return 0;
    auto const count = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

}

}

using namespace plat::registry;

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
    LPCSTR fileName)
{
    if (buffer == nullptr || fileName == nullptr)
        return plat::Fail(ERROR_INVALID_PARAMETER, DWORD { 0 });
    auto const text = ReadProfile(fileName);
    if (section == nullptr)
        return GiveNames(text ? profile::SectionNames(*text) : std::vector<std::string> {}, buffer, size);
    if (key == nullptr)
        return GiveNames(text ? profile::KeyNames(*text, section) : std::vector<std::string> {}, buffer, size);
    if (auto const found = text ? profile::Find(*text, section, key) : std::nullopt) {
        SetLastError(ERROR_SUCCESS);
        return GiveValue(*found, buffer, size);
    }
    // The default loses its trailing blanks, as Windows gives it.
    std::string fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    SetLastError(text ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return GiveValue(fallback, buffer, size);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (fileName == nullptr)
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    // All three null only asks for the cached profile to be written out; nothing is cached.
    if (section == nullptr)
        return key == nullptr && value == nullptr ? TRUE : plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!profile::CanWriteSection(section) || (key != nullptr && !profile::CanWriteKey(key))
        || (key != nullptr && value != nullptr && !profile::CanWriteValue(value)))
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (auto const error = ChangeProfile(fileName, section, key, value); error != ERROR_SUCCESS)
        return plat::Fail(error, FALSE);
    return TRUE;
}

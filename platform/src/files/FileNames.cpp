// Deleting, moving and copying files, with the Windows rules that Linux lacks:
// a move never replaces an existing name, read-only files are not deleted, and
// files that this process holds open without delete sharing stay where they are.

#include "core/CodePage.h"
#include "files/CallCounts.h"
#include "files/FolderCache.h"
#include "files/NativePath.h"
#include "files/ShareTable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::files {

namespace {

bool SameFile(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies a file's bytes, mode bits and times to a new file, or over an existing one
// through a new file in its folder that replaces it once complete, so that a failed
// copy leaves the existing file as it was. On failure the new file is removed.
DWORD CopyContents(std::string const& source, std::string const& target, bool exclusive)
{
    std::string replaced;
    std::string written = target;
    if (!exclusive) {
        // The file a symbolic link leads to is replaced, not the link.
        char real[PATH_MAX];
        if (realpath(target.c_str(), real) == nullptr)
            return ErrorOf(errno);
        replaced = real;
        written = replaced.substr(0, replaced.rfind('/') + 1) + ".copy-XXXXXX";
    }
    int const in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return ErrorOf(errno);
    int const out = exclusive ? open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                              : mkostemp(written.data(), O_CLOEXEC);
    if (out < 0) {
        auto const error = errno == EEXIST ? ERROR_FILE_EXISTS : ErrorOf(errno);
        close(in);
        return error;
    }
    DWORD error = ERROR_SUCCESS;
    char buffer[65536];
    for (;;) {
        auto const count = read(in, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count < 0)
                error = ErrorOf(errno);
            break;
        }
        for (ssize_t done = 0; done < count && error == ERROR_SUCCESS;) {
            auto const written = write(out, buffer + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                error = written == 0 ? ERROR_DISK_FULL : ErrorOf(errno);
            else
                done += written;
        }
        if (error != ERROR_SUCCESS)
            break;
    }
    struct stat status {};
    if (error == ERROR_SUCCESS && fstat(in, &status) == 0) {
        timespec const times[2] = { status.st_atim, status.st_mtim };
        fchmod(out, status.st_mode & 07777);
        futimens(out, times);
    }
    if (close(out) != 0 && error == ERROR_SUCCESS)
        error = ErrorOf(errno);
    close(in);
    if (error == ERROR_SUCCESS && !exclusive && rename(written.c_str(), replaced.c_str()) != 0)
        error = ErrorOf(errno);
    if (error != ERROR_SUCCESS)
        unlink(written.c_str());
    return error;
}

// Renames without replacing an existing name; files that cannot be renamed onto
// another file system are copied.
DWORD Rename(ResolvedPath const& source, std::string const& target)
{
    if (renameat2(AT_FDCWD, source.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return ERROR_SUCCESS;
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace rename: check first, then rename.
        struct stat status {};
        if (lstat(target.c_str(), &status) == 0)
            return ERROR_ALREADY_EXISTS;
        if (rename(source.path.c_str(), target.c_str()) == 0)
            return ERROR_SUCCESS;
    }
    if (errno != EXDEV)
        return ErrorOf(errno);
    if (S_ISDIR(source.status.st_mode))
        return ERROR_NOT_SAME_DEVICE;
    if (auto const error = CopyContents(source.path, target, true); error != ERROR_SUCCESS)
        return error;
    if (unlink(source.path.c_str()) != 0) {
        auto const error = ErrorOf(errno);
        unlink(target.c_str());
        return error;
    }
    return ERROR_SUCCESS;
}

}

}

using namespace plat::files;
using plat::Fail;

BOOL WINAPI DeleteFileA(LPCSTR fileName)
{
    CountCall("DeleteFileA");
    ResolvedPath file;
    if (auto const error = ResolveExisting(fileName, file); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    if (S_ISDIR(file.status.st_mode) || IsReadOnly(file))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!ShareTable::Current().AllowsDelete(file.status.st_dev, file.status.st_ino))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    if (unlink(file.path.c_str()) != 0)
        return Fail(ErrorOf(errno), FALSE);
    FolderCache::Current().Removed(file.folder, BaseName(file.path));
    return TRUE;
}

BOOL WINAPI MoveFileA(LPCSTR existingFileName, LPCSTR newFileName)
{
    CountCall("MoveFileA");
    ResolvedPath source;
    if (auto const error = ResolveExisting(existingFileName, source); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    ResolvedPath target;
    if (auto const error = ResolvePath(newFileName, target); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    if (source.isRoot || source.drive->IsReadOnly() || target.drive->IsReadOnly())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    bool const isFolder = S_ISDIR(source.status.st_mode);
    if (target.exists) {
        // The one name that may exist is the source's own, in another case: a rename
        // that only changes the case. Anything else would be replaced, as Linux does.
        bool const sameName = !target.isRoot && target.folder == source.folder && SameFile(target.status, source.status);
        if (!sameName)
            return Fail(ERROR_ALREADY_EXISTS, FALSE);
        if (target.givenName == source.name)
            return TRUE;
    }
    if (isFolder && source.drive != target.drive)
        return Fail(ERROR_NOT_SAME_DEVICE, FALSE);
    if (!isFolder && !ShareTable::Current().AllowsDelete(source.status.st_dev, source.status.st_ino))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    auto const targetPath = target.folder + "/" + plat::AnsiToUtf8(target.givenName);
    if (auto const error = Rename(source, targetPath); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    auto& cache = FolderCache::Current();
    cache.Removed(source.folder, BaseName(source.path));
    cache.Added(target.folder, BaseName(targetPath));
    if (isFolder)
        cache.Forget(source.path);
    return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists)
{
    CountCall("CopyFileA");
    ResolvedPath source;
    if (auto const error = ResolveExisting(existingFileName, source); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    if (!S_ISREG(source.status.st_mode))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    auto& shares = ShareTable::Current();
    if (!shares.Admits(source.status.st_dev, source.status.st_ino, GENERIC_READ, FILE_SHARE_READ))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    ResolvedPath target;
    if (auto const error = ResolvePath(newFileName, target); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    if (target.drive->IsReadOnly())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (target.exists) {
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS, FALSE);
        if (!S_ISREG(target.status.st_mode) || IsReadOnly(target))
            return Fail(ERROR_ACCESS_DENIED, FALSE);
        // Copying a file onto itself would empty it before reading it.
        if (SameFile(source.status, target.status) || !shares.Admits(target.status.st_dev, target.status.st_ino, GENERIC_WRITE, 0))
            return Fail(ERROR_SHARING_VIOLATION, FALSE);
    } else if (target.trailingSeparator) {
        return Fail(ERROR_INVALID_NAME, FALSE);
    }
    if (auto const error = CopyContents(source.path, target.path, !target.exists); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    FolderCache::Current().Added(target.folder, BaseName(target.path));
    return TRUE;
}

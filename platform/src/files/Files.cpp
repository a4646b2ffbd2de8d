// Open files: CreateFileA and the transfers on its handles.

#include "core/HandleTable.h"
#include "files/CallCounts.h"
#include "files/DriveDevice.h"
#include "files/FolderCache.h"
#include "files/NativePath.h"
#include "files/ShareTable.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plat::files {

namespace {

// The kernel object behind a file handle. It owns its descriptor and its entry in the share table,
// and both end with the last shared pointer to it. A call that got the object from FindFile
// therefore keeps the descriptor open until it returns, even if the handle is closed meanwhile.
class OpenFile : public KernelObject {
public:
    OpenFile(int descriptor, DWORD access, std::uint64_t ticket)
        : m_descriptor(descriptor)
        , m_access(access)
        , m_ticket(ticket)
    {
    }
    ~OpenFile() override
    {
        ShareTable::Current().Remove(m_ticket);
        close(m_descriptor);
    }
    HandleKind Kind() const override { return HandleKind::File; }
    int Descriptor() const { return m_descriptor; }
    // The rights come from what the caller asked for, not from the descriptor, which may allow
    // more (see CreateFileA).
    bool Reads() const { return (m_access & GENERIC_READ) != 0; }
    bool Writes() const { return (m_access & GENERIC_WRITE) != 0; }

private:
    int m_descriptor;
    DWORD m_access;
    std::uint64_t m_ticket;
};

// Sets the last error itself when the handle is not an open file, so callers just return their own
// failure value.
std::shared_ptr<OpenFile> FindFile(HANDLE handle)
{
    auto file = HandleTable::Current().FindAs<OpenFile>(handle, HandleKind::File);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Reads or writes until the count is done: a read ends early at the end of the file,
// a write that moves nothing has filled the disk.
template<typename Step>
BOOL Transfer(HANDLE file, DWORD direction, DWORD count, LPDWORD transferred, LPOVERLAPPED overlapped, Step step)
{
    // Cleared before any check, so that a refused call reports 0 bytes.
    if (transferred != nullptr)
        *transferred = 0;
    auto const open = FindFile(file);
    if (!open)
        return FALSE;
    if (overlapped != nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!(direction == GENERIC_READ ? open->Reads() : open->Writes()))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD done = 0;
    BOOL result = TRUE;
    // A single call may move less than asked. With 4 bytes left in the file, a read of 10 gets 4,
    // then 0, and succeeds with 4 transferred. A count of 0 succeeds without calling the step.
    while (done < count) {
        auto const moved = step(open->Descriptor(), done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0 || (moved == 0 && direction == GENERIC_WRITE)) {
            result = Fail(moved < 0 ? ErrorOf(errno) : ERROR_DISK_FULL, FALSE);
            break;
        }
        if (moved == 0)
            break;
        done += static_cast<DWORD>(moved);
    }
    // Also set after a failure: the bytes moved before the error have been read or written, and
    // the file position has advanced past them.
    if (transferred != nullptr)
        *transferred = done;
    return result;
}

int OpenFlags(bool reads, bool writes)
{
    if (reads && writes)
        return O_RDWR;
    if (writes)
        return O_WRONLY;
    if (reads)
        return O_RDONLY;
    // A handle without access only answers questions about the file.
    return O_PATH;
}

}

}

using namespace plat::files;
using plat::Fail;

// Settles every refusal that can be known from the resolved path before opening, so that a refused
// call neither creates nor empties a file. The opened file is then entered in the share table and
// wrapped in a handle.
HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
    DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    CountCall("CreateFileA");
    // Device paths leave here, before the checks on disposition and flags, which hold for files
    // only.
    if (IsDevicePath(fileName))
        return OpenDevice(fileName);
    if (creationDisposition != CREATE_NEW && creationDisposition != CREATE_ALWAYS && creationDisposition != OPEN_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // Deletion on close is not emulated; refusing it is better than leaving the file behind.
    if (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

    ResolvedPath resolved;
    if (auto const error = ResolvePath(fileName, resolved); error != ERROR_SUCCESS)
        return Fail(error, INVALID_HANDLE_VALUE);
    bool const reads = (desiredAccess & GENERIC_READ) != 0;
    bool const writes = (desiredAccess & GENERIC_WRITE) != 0;
    DWORD const access = desiredAccess & (GENERIC_READ | GENERIC_WRITE);
    // CREATE_ALWAYS empties a file only when there is one; otherwise it creates it, just as
    // CREATE_NEW does.
    bool const truncates = resolved.exists && creationDisposition == CREATE_ALWAYS;
    auto const& drive = *resolved.drive;

    int descriptor = -1;
    if (resolved.exists) {
        if (!S_ISREG(resolved.status.st_mode))
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        if (creationDisposition == CREATE_NEW)
            return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
        bool const changes = writes || truncates;
        if (changes && IsReadOnly(resolved))
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        // Emptying the file counts as writing here, even when the caller asked only to read,
        // because it changes the data under those who have the file open.
        if (!ShareTable::Current().Admits(resolved.status.st_dev, resolved.status.st_ino,
                access | (truncates ? GENERIC_WRITE : 0), shareMode))
            return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
        // A file to be emptied needs a writable descriptor for ftruncate. CREATE_ALWAYS with
        // GENERIC_READ thus opens O_RDWR, while the handle keeps only its read right and WriteFile
        // refuses it.
        descriptor = open(resolved.path.c_str(), OpenFlags(reads, changes) | O_CLOEXEC);
    } else {
        if (resolved.trailingSeparator)
            return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
        if (creationDisposition == OPEN_EXISTING)
            return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
        if (drive.IsReadOnly())
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        // Reading is always asked for, since O_PATH would ignore O_CREAT and make no file. O_EXCL
        // makes the call fail if another process created the name after it was resolved.
        descriptor = open(resolved.path.c_str(), OpenFlags(true, writes) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            FolderCache::Current().Added(resolved.folder, BaseName(resolved.path));
    }
    if (descriptor < 0)
        return Fail(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorOf(errno), INVALID_HANDLE_VALUE);
    if (truncates && ftruncate(descriptor, 0) != 0) {
        // Taken before close, which may change errno.
        auto const error = ErrorOf(errno);
        close(descriptor);
        return Fail(error, INVALID_HANDLE_VALUE);
    }

    struct stat status {};
    // The status comes from the descriptor, because a file just created had none when its path was
    // resolved.
    fstat(descriptor, &status);
    auto const ticket = ShareTable::Current().Add(status.st_dev, status.st_ino, access, shareMode);
    auto const handle = plat::HandleTable::Current().Add(std::make_shared<OpenFile>(descriptor, access, ticket));
    // Set last, so that no earlier step leaves its own value. A successful CREATE_ALWAYS over an
    // existing file reports ERROR_ALREADY_EXISTS along with a valid handle.
    SetLastError(truncates ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
    LPOVERLAPPED overlapped)
{
    CountCall("ReadFile");
    auto* const bytes = static_cast<char*>(buffer);
    // Each step continues after the bytes already read and asks only for the rest.
    return Transfer(file, GENERIC_READ, numberOfBytesToRead, numberOfBytesRead, overlapped,
        [&](int descriptor, DWORD done) { return read(descriptor, bytes + done, numberOfBytesToRead - done); });
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten,
    LPOVERLAPPED overlapped)
{
    CountCall("WriteFile");
    auto const* const bytes = static_cast<char const*>(buffer);
    return Transfer(file, GENERIC_WRITE, numberOfBytesToWrite, numberOfBytesWritten, overlapped,
        [&](int descriptor, DWORD done) { return write(descriptor, bytes + done, numberOfBytesToWrite - done); });
}

HANDLE WINAPI GetStdHandle(DWORD standardHandle)
{
    CountCall("GetStdHandle");
    int descriptor = -1;
    if (standardHandle == STD_OUTPUT_HANDLE)
        descriptor = STDOUT_FILENO;
    else if (standardHandle == STD_ERROR_HANDLE)
        descriptor = STDERR_FILENO;
    else
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // One handle per device while it stays open; it writes to a copy of the descriptor, so
    // that closing it leaves the process's own output alone. It takes part in no sharing.
    static HANDLE handles[2] = {};
    // Standard output (1) uses slot 0 and standard error (2) slot 1.
    HANDLE& handle = handles[descriptor - STDOUT_FILENO];
    // The program may have closed the handle it got earlier; a new copy is then made.
    if (handle == nullptr || !plat::HandleTable::Current().Find(handle, plat::HandleKind::File)) {
        int const copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return Fail(ErrorOf(errno), INVALID_HANDLE_VALUE);
        handle = plat::HandleTable::Current().Add(std::make_shared<OpenFile>(copy, GENERIC_WRITE, 0));
    }
    return handle;
}

// Computes the absolute position first and moves only once it has passed the checks, so a refused
// call leaves the position alone. With a high part, both halves join as unsigned bits: high -1 and
// low -4 give -4, where a sign-extended low half would overwrite the high one.
DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod)
{
    CountCall("SetFilePointer");
    auto const open = FindFile(file);
    if (!open)
        return INVALID_SET_FILE_POINTER;
    auto const descriptor = open->Descriptor();
    // Without the high part the distance is a signed 32-bit number.
    std::int64_t const distance = distanceToMoveHigh != nullptr
        ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceToMoveHigh)) << 32)
            | static_cast<DWORD>(distanceToMove))
        : distanceToMove;
    std::int64_t base = 0;
    if (moveMethod == FILE_CURRENT) {
        // A move by 0 only asks for the current position.
        base = lseek(descriptor, 0, SEEK_CUR);
    } else if (moveMethod == FILE_END) {
        struct stat status {};
        base = fstat(descriptor, &status) == 0 ? status.st_size : -1;
    } else if (moveMethod != FILE_BEGIN) {
        return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    }
    if (base < 0)
        return Fail(ErrorOf(errno), INVALID_SET_FILE_POINTER);
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, distance, &target))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    if (target < 0)
        return Fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
    // Without a high part the caller could not be told a position above 32 bits: 0xFFFFFFFF still
    // passes, 0x100000000 is refused.
    if (distanceToMoveHigh == nullptr && target > 0xFFFFFFFFLL)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    // A position past the end is allowed; the file itself does not grow until something is written
    // there or SetEndOfFile is called.
    if (lseek(descriptor, target, SEEK_SET) < 0)
        return Fail(ErrorOf(errno), INVALID_SET_FILE_POINTER);
    if (distanceToMoveHigh != nullptr)
        *distanceToMoveHigh = static_cast<LONG>(target >> 32);
    auto const low = static_cast<DWORD>(target);
    // A valid low half can equal the failure value, as for position 0x1FFFFFFFF. The cleared last
    // error tells the caller that the move succeeded.
    if (low == INVALID_SET_FILE_POINTER)
        SetLastError(ERROR_SUCCESS);
    return low;
}

// Cuts or extends the file to the current position, which stays where it is. At position 100 a
// file of 40 bytes grows to 100, and the added 60 read as zeros.
BOOL WINAPI SetEndOfFile(HANDLE file)
{
    CountCall("SetEndOfFile");
    auto const open = FindFile(file);
    if (!open)
        return FALSE;
    // The handle's right decides, since the descriptor of a file emptied for reading only is
    // writable too.
    if (!open->Writes())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    auto const position = lseek(open->Descriptor(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(open->Descriptor(), position) != 0)
        return Fail(ErrorOf(errno), FALSE);
    return TRUE;
}

// Needs neither read nor write access, as fstat also works on an O_PATH descriptor.
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    CountCall("GetFileSize");
    auto const open = FindFile(file);
    struct stat status {};
    if (!open || fstat(open->Descriptor(), &status) != 0) {
        // For a bad handle FindFile has already set the error, and errno would say nothing about
        // it.
        if (open)
            SetLastError(ErrorOf(errno));
        return INVALID_FILE_SIZE;
    }
    auto const size = static_cast<std::uint64_t>(status.st_size);
    // A size of 0x100000005 gives 1 here and returns 5.
    if (fileSizeHigh != nullptr)
        *fileSizeHigh = static_cast<DWORD>(size >> 32);
    auto const low = static_cast<DWORD>(size);
    // As in SetFilePointer, a real low half of 0xFFFFFFFF is told from a failure by the cleared
    // error.
    if (low == INVALID_FILE_SIZE)
        SetLastError(ERROR_SUCCESS);
    return low;
}

/*
 * Reads, writes, resizes and renames an open file through one platform file handle. PerformRead
 * and PerformWrite both end in Transfer, which compares the requested offset with m_position and
 * moves the platform pointer only when they differ. That works only while m_position equals the
 * real pointer, so MovePointer and Transfer update it together with the pointer. Name has to close
 * the platform file for the rename, and Reopen then restores the pointer from m_position.
 */
#include "framework/storage/Win32FileHandle.h"

#include "framework/core/Error.h"
#include "framework/core/Win32Calls.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/Win32StorageEngine.h"

#include <win32/kernel.h>

namespace Ravo::Omk {

Win32FileHandle::Win32FileHandle(ResourceEngine* engine, String const& name, AccessStyle const& style,
                                 HANDLE platformFile, DWORD attributes, bool directoryWriteable)
    : FileHandle(engine, name, name, style)
    , m_platformFile(platformFile == INVALID_HANDLE_VALUE ? nullptr : platformFile)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so without this test unknown attributes would
    // read as read-only, archived and hidden.
    bool const known = attributes != INVALID_FILE_ATTRIBUTES;
    m_readable = true;
    m_writeable = !(known && (attributes & FILE_ATTRIBUTE_READONLY)) && directoryWriteable;
    m_deletable = m_writeable;
    m_archived = known && (attributes & FILE_ATTRIBUTE_ARCHIVE);
    m_hidden = known && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

Win32FileHandle::~Win32FileHandle()
{
    ClosePlatformFile();
}

void Win32FileHandle::ClosePlatformFile()
{
    if (m_platformFile)
        CloseHandle(m_platformFile);
    // Null marks the file as closed, so a later call, such as the destructor's, does not close the
    // handle twice.
    m_platformFile = nullptr;
}

bool Win32FileHandle::MovePointer(std::uint64_t offset)
{
    // The offset travels in two halves, and high also receives the upper half of the new position:
    // 0x100000010 goes in as high 1 and low 0x10.
    LONG high = static_cast<LONG>(offset >> 32);
    // INVALID_SET_FILE_POINTER is also a valid low half, as in offset 0x1FFFFFFFF. Only the last
    // error tells the two apart, so a stale one must be cleared first.
    SetLastError(ERROR_SUCCESS);
    DWORD const low = SetFilePointer(m_platformFile, static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
        return false;
    m_position = (std::uint64_t(static_cast<DWORD>(high)) << 32) | low;
    return true;
}

AccessStatus* Win32FileHandle::PerformRead(AccessStatus* status)
{
    return Transfer(status, Direction::Read);
}

AccessStatus* Win32FileHandle::PerformWrite(AccessStatus* status)
{
    return Transfer(status, Direction::Write);
}

AccessStatus* Win32FileHandle::Transfer(AccessStatus* status, Direction direction)
{
    ErrorId const failure =
        direction == Direction::Read ? StorageEngineError::kReadFailed : StorageEngineError::kWriteFailed;
    if (!m_platformFile) {
        ReportFailure(StorageEngineError::kNoOpenFile);
        return status;
    }
    // m_length carries the request in and the moved byte count out. It is zeroed here so that a
    // failed pointer move reports 0 bytes.
    std::uint32_t const length = status->m_length;
    status->m_length = 0;
    if (length != 0) {
        // A transfer that goes on where the last one ended leaves the pointer alone.
        if (status->m_offset != m_position && !MovePointer(status->m_offset)) {
            ReportFailure(failure);
            return status;
        }
        DWORD moved = 0;
        BOOL const done = direction == Direction::Read
            ? ReadFile(m_platformFile, status->m_data, length, &moved, nullptr)
            : WriteFile(m_platformFile, status->m_data, length, &moved, nullptr);
        // The pointer moved by what did move, also when the call then failed.
        status->m_length = moved;
        // For example, 100 bytes asked at offset 4096 with only 60 moved leave m_length 60 and
        // m_position 4156, and the status is returned without kComplete.
        m_position += moved;
        if (!done) {
            ReportFailure(failure);
            return status;
        }
        if (moved < length)
            return status;
    }
    // Reached when the full length moved, and also for a length of 0, which completes without a
    // platform call.
    status->m_state = AccessStatus::kComplete;
    return status;
}

bool Win32FileHandle::SetSize(std::uint64_t size)
{
    if (!m_platformFile)
        return ReportFailure(StorageEngineError::kNoOpenFile);
    std::uint64_t const position = m_position;
    // Without the pointer at the new end, SetEndOfFile would cut the file elsewhere.
    if (!MovePointer(size))
        return ReportFailure(Win32StorageEngineError::kSetEndOfFileFailed);
    // The result is kept until the pointer has been put back. With position 100 and size 300 the
    // pointer returns to 100; with position 500 it stays at 300, and MovePointer has already set
    // m_position to match.
    bool const cut = SetEndOfFile(m_platformFile) != FALSE;
    // A position beyond the new end becomes the end, where the pointer now stands.
    if (position <= size)
        MovePointer(position);
    if (!cut)
        return ReportFailure(Win32StorageEngineError::kSetEndOfFileFailed);
    return true;
}

std::uint64_t Win32FileHandle::Size()
{
    if (!m_platformFile) {
        ReportFailure(StorageEngineError::kNoOpenFile);
        return 0;
    }
    DWORD high = 0;
    // As in MovePointer, the failure value can be a real low half, so the last error decides. A
    // failed call gives 0 without a report, so 0 alone does not prove an empty file.
    SetLastError(ERROR_SUCCESS);
    DWORD const low = GetFileSize(m_platformFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
        return 0;
    return (std::uint64_t(high) << 32) | low;
}

bool Win32FileHandle::Name(String const& newName)
{
    if (!m_style.m_write)
        return ReportFailure(StorageEngineError::kTransferFailed);
    String to;
    if (!NativeRenamePath(*this, Directory(), newName, StorageEngineError::kNoFileDirectory, to))
        return false;
    // Both paths are built before anything changes: from serves the move and also the way back
    // when the move fails.
    String const from = FullName(true, true);
    // The platform does not rename a file that is open.
    ClosePlatformFile();
    if (!Win32::MoveFile(from, to)) {
        Reopen(from);
        return ReportFailure(StorageEngineError::kTransferFailed);
    }
    Reopen(to);
    // The names change only once the move has succeeded. They change even if Reopen got no
    // platform file, since the file on disk already bears the new name; the true result speaks for
    // the rename alone.
    m_nativeName = newName;
    m_name = m_nativeName;
    return true;
}

void Win32FileHandle::Reopen(String const& nativePath)
{
    auto* engine = dynamic_cast<Win32StorageEngine*>(Engine());
    m_platformFile = engine ? engine->OpenFile(nativePath, m_style, false) : nullptr;
    // ClosePlatformFile leaves m_position alone, so it still holds the place from before the
    // rename, and the new platform file's pointer is brought to it.
    if (m_platformFile)
        MovePointer(m_position);
}

}

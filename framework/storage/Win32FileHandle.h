#pragma once

#include "framework/storage/FileHandle.h"

#include <win32/base.h>

#include <cstdint>

namespace Ravo::Omk {

// An open file of a drive over a platform file. The position follows the platform file
// pointer: a transfer that starts where the last one ended does not move the pointer.
class Win32FileHandle : public FileHandle {
public:
    // A readable file of the engine (not owned) named name, opened with the style, over the
    // platform file (owned; null for none). Writeable and deletable unless the attributes
    // say read-only or the directory is not writeable; archived and hidden as they say.
    Win32FileHandle(ResourceEngine* engine, String const& name, AccessStyle const& style, HANDLE platformFile,
                    DWORD attributes, bool directoryWriteable);
    // Closes the platform file when it is still open.
    ~Win32FileHandle() override;

    // Carry out a registered transfer at its offset. Without a platform file
    // StorageEngineError::kNoOpenFile, a failed platform call
    // StorageEngineError::kReadFailed (read) or StorageEngineError::kWriteFailed (write);
    // the status is then returned incomplete, as it is after a short transfer (no report).
    AccessStatus* PerformRead(AccessStatus* status) override;
    AccessStatus* PerformWrite(AccessStatus* status) override;
    // Cuts or extends the file; the position moves to the new end when it lay beyond it.
    // StorageEngineError::kNoOpenFile without a platform file,
    // Win32StorageEngineError::kSetEndOfFileFailed when the platform refuses; false then.
    bool SetSize(std::uint64_t size) override;
    // The file's size in bytes; 0 after StorageEngineError::kNoOpenFile without a platform
    // file.
    std::uint64_t Size() override;
    // Renames the file on disk and keeps it open at the same position.
    // StorageEngineError::kTransferFailed (not opened for writing, or the platform
    // refused), StorageEngineError::kForeignEngine (not a Win32 file),
    // StorageEngineError::kInvalidName (not a valid name) or
    // StorageEngineError::kNoFileDirectory (no directory); false then. When the file cannot
    // be opened again the handle is left without a platform file
    // (StorageEngineError::kPlatformOpenFailed reported).
    bool Name(String const& newName) override;

    // The platform file, or null.
    HANDLE PlatformFile() const { return m_platformFile; }
    // Closes the platform file; the handle has none afterwards.
    void ClosePlatformFile();

private:
    enum class Direction { Read, Write };

    AccessStatus* Transfer(AccessStatus* status, Direction direction);
    // Moves the platform file pointer to the offset; false when the platform refuses.
    bool MovePointer(std::uint64_t offset);
    // Opens the file at the native path again and puts the pointer back to the position.
    void Reopen(String const& nativePath);

    HANDLE m_platformFile = nullptr;
};

}

#pragma once

#include "framework/core/ResourceEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// Codes of the StorageEngine facility (kind 2, base 0x30000).
namespace StorageEngineError {
// A transfer between directories failed (context: the name, where given); also a file open
// refused by the share rule or by a directory that is not writeable.
inline constexpr ErrorId kTransferFailed = MakeErrorId(kStorageEngineFacility, 1);
// A volume name names no drive (context: the name).
inline constexpr ErrorId kNoSuchDrive = MakeErrorId(kStorageEngineFacility, 2);
// Creating a directory failed (context: the path).
inline constexpr ErrorId kCreateDirectoryFailed = MakeErrorId(kStorageEngineFacility, 3);
// The directory does not exist and may not be created (context: the path).
inline constexpr ErrorId kNoSuchDirectory = MakeErrorId(kStorageEngineFacility, 4);
// The directory exists and may not be opened (context: the path).
inline constexpr ErrorId kDirectoryExists = MakeErrorId(kStorageEngineFacility, 5);
// Creating a file failed (context: the path).
inline constexpr ErrorId kCreateFileFailed = MakeErrorId(kStorageEngineFacility, 6);
// The platform refused to open a file or device (context: the path or device).
inline constexpr ErrorId kPlatformOpenFailed = MakeErrorId(kStorageEngineFacility, 7);
// The file does not exist and may not be created; a copy without such an entry.
inline constexpr ErrorId kNoSuchFile = MakeErrorId(kStorageEngineFacility, 8);
// The file exists and may not be opened; a move onto an existing file.
inline constexpr ErrorId kFileExists = MakeErrorId(kStorageEngineFacility, 9);
inline constexpr ErrorId kReserved10 = MakeErrorId(kStorageEngineFacility, 10);
inline constexpr ErrorId kNotReadable = MakeErrorId(kStorageEngineFacility, 11);
inline constexpr ErrorId kNotWriteable = MakeErrorId(kStorageEngineFacility, 12);
// Delete not supported or not allowed.
inline constexpr ErrorId kDeleteRefused = MakeErrorId(kStorageEngineFacility, 13);
inline constexpr ErrorId kHasRoot = MakeErrorId(kStorageEngineFacility, 14);
inline constexpr ErrorId kNoRoot = MakeErrorId(kStorageEngineFacility, 15);
// The directory offered as root belongs to another volume.
inline constexpr ErrorId kForeignRoot = MakeErrorId(kStorageEngineFacility, 16);
inline constexpr ErrorId kNotLockable = MakeErrorId(kStorageEngineFacility, 17);
inline constexpr ErrorId kReserved18 = MakeErrorId(kStorageEngineFacility, 18);
inline constexpr ErrorId kNotRemovable = MakeErrorId(kStorageEngineFacility, 19);
inline constexpr ErrorId kReserved20 = MakeErrorId(kStorageEngineFacility, 20);
// The volume or directory is not a child of the directory (context: its name).
inline constexpr ErrorId kNotChildVolume = MakeErrorId(kStorageEngineFacility, 21);
inline constexpr ErrorId kNotChildDirectory = MakeErrorId(kStorageEngineFacility, 22);
// No open file of that name in the directory (context: the name); also a file operation
// on a handle without an open platform file.
inline constexpr ErrorId kNoOpenFile = MakeErrorId(kStorageEngineFacility, 23);
// The file handle is not among the open files of its name (context: the name).
inline constexpr ErrorId kFileNotListed = MakeErrorId(kStorageEngineFacility, 24);
// Name on a root directory.
inline constexpr ErrorId kRootRename = MakeErrorId(kStorageEngineFacility, 25);
// No entry of that name to delete.
inline constexpr ErrorId kNoSuchEntry = MakeErrorId(kStorageEngineFacility, 26);
inline constexpr ErrorId kNullStatus = MakeErrorId(kStorageEngineFacility, 27);
inline constexpr ErrorId kForeignStatus = MakeErrorId(kStorageEngineFacility, 28);
inline constexpr ErrorId kNoReadBuffer = MakeErrorId(kStorageEngineFacility, 29);
inline constexpr ErrorId kNoWriteBuffer = MakeErrorId(kStorageEngineFacility, 30);
inline constexpr ErrorId kReadFailed = MakeErrorId(kStorageEngineFacility, 31);
inline constexpr ErrorId kWriteFailed = MakeErrorId(kStorageEngineFacility, 32);
// The name is not a valid name (context: the name).
inline constexpr ErrorId kInvalidName = MakeErrorId(kStorageEngineFacility, 33);
// The file has no directory.
inline constexpr ErrorId kNoFileDirectory = MakeErrorId(kStorageEngineFacility, 34);
// Rename through an engine of another kind.
inline constexpr ErrorId kForeignEngine = MakeErrorId(kStorageEngineFacility, 35);
}

// The base of every storage engine: the plain handles of each kind, the share rule for
// opening files, and the test of names. Concrete engines make handles over real storage.
class StorageEngine : public ResourceEngine {
public:
    // An engine with the given id (family 0x3 in the high 16 bits) and name.
    StorageEngine(std::uint32_t id, String const& name);
    ~StorageEngine() override;

    // The plain handle of the criterion's kind, touching no storage; null when the criterion
    // lacks what the kind needs (no report). The engine owns the handle.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;

    // Refuses a name that is not a safe entry name (StorageEngineError::kInvalidName) and a
    // file open that conflicts with the open handles of the same file or needs a directory
    // that is not writeable (StorageEngineError::kTransferFailed). False after the report.
    bool PreOpen(ResourceSearchCriterion const& criterion, Resource* resource) override;

    // True when the name contains neither ':' nor '/' (the empty name is valid).
    virtual bool IsValidName(String const& name);

    // True when the name is valid for this engine and is one entry of a folder (see
    // IsSafeComponent); otherwise reports StorageEngineError::kInvalidName with the name
    // and returns false.
    bool AcceptEntryName(String const& name);
};

// Runs CreateResourceEngine on the given engine, or on a new plain StorageEngine (0x30000,
// "Storage Engine") when given is null. On failure deletes the engine only when it was made
// here and returns null. The caller owns the result and adds it to the storage system.
StorageEngine* CreateStorageEngine(StorageEngine* given);

// The storage engine that made the handle, or null.
StorageEngine* StorageEngineOf(ResourceHandle const* handle);

}

#pragma once

#include "framework/storage/StorageEngine.h"

#include <win32/base.h>

#include <cstdint>

namespace Ravo::Omk {

class AccessStyle;
class DirectoryHandle;
class StorageSearchCriterion;

// The id of the Win32 storage engine.
inline constexpr std::uint32_t kWin32StorageEngineId = 0x30001;

// Codes of the Win32StorageEngine facility (kind 2, base 0x30001).
namespace Win32StorageEngineError {
// The disk space query of a volume failed.
inline constexpr ErrorId kDiskSpaceFailed = MakeErrorId(kWin32StorageEngineFacility, 1);
// The volume information query of a volume failed.
inline constexpr ErrorId kVolumeInformationFailed = MakeErrorId(kWin32StorageEngineFacility, 2);
// Setting the volume label failed (context: the label).
inline constexpr ErrorId kSetLabelFailed = MakeErrorId(kWin32StorageEngineFacility, 3);
// The media lock, unlock or eject request failed.
inline constexpr ErrorId kMediaRequestFailed = MakeErrorId(kWin32StorageEngineFacility, 4);
// Setting the end of a file failed.
inline constexpr ErrorId kSetEndOfFileFailed = MakeErrorId(kWin32StorageEngineFacility, 5);
}

// Serves the drives, folders and files of the Windows file system. Drives are named by
// volume names: one or more of the letters F, H, C, R (the first chooses floppy, fixed,
// CD-ROM or other drives), then D and a decimal number counting the drives of that kind in
// drive-letter order ("HD0" is the first fixed drive).
class Win32StorageEngine : public StorageEngine {
public:
    Win32StorageEngine(std::uint32_t id, String const& name);
    ~Win32StorageEngine() override;

    // A Win32VolumeHandle, Win32DirectoryHandle or Win32FileHandle for the criterion, made
    // over the platform's drives, folders and files; null after a report when the thing
    // cannot be found, created or opened, and null without a report when the criterion
    // lacks what its kind needs. The engine owns the handle.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Deletes a handle that nothing references, closing a file handle's platform file first;
    // keeps a referenced one. Always true.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    // True for volume names without a parent folder, and for criteria whose parent, source
    // volume or source file belongs to this engine.
    bool MatchSearchCriterion(ResourceSearchCriterion const& criterion) override;
    // Not supported: ResourceSystemError::kNotSupported, false.
    bool MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion) override;
    // True when the name holds none of \ / : * ? " < > | (the empty name is valid).
    bool IsValidName(String const& name) override;

    // Opens (create false) or creates (create true; never over an existing file) the file at
    // the native path with the style's access and sharing. Returns the platform file, or
    // null after reporting StorageEngineError::kPlatformOpenFailed with the path. The caller
    // closes the file.
    virtual HANDLE OpenFile(String const& nativePath, AccessStyle const& style, bool create);
    // True when the name has the form of a volume name.
    virtual bool IsVolumeName(String const& name);
    // The drive letter of a volume name as a one-character text; empty when the name is no
    // volume name or names no drive of the machine.
    virtual String ResolveVolumeName(String const& name);

private:
    ResourceHandle* NewVolumeHandle(StorageSearchCriterion const& criterion);
    ResourceHandle* NewDirectoryHandle(StorageSearchCriterion const& criterion);
    ResourceHandle* NewFileHandle(StorageSearchCriterion const& criterion);
};

// Runs CreateStorageEngine on the given engine, or on a new Win32StorageEngine (0x30001,
// "Win32 Storage Engine") when given is null. On failure deletes the engine only when it was
// made here and returns null. The caller owns the result and adds it to the storage system.
Win32StorageEngine* CreateWin32StorageEngine(Win32StorageEngine* given);

// The native path of an entry of a directory: the directory's native full name, '\' and
// the name.
String NativeEntryPath(DirectoryHandle& directory, String const& name);

// The new native path of a rename through the handle into folder: the entry newName of
// folder. Reports StorageEngineError::kForeignEngine when the handle is not of a Win32
// storage engine, StorageEngineError::kInvalidName when newName is not one entry name, and
// noFolder when folder is null; false then.
bool NativeRenamePath(ResourceHandle const& handle, DirectoryHandle* folder, String const& newName, ErrorId noFolder,
                      String& path);

}

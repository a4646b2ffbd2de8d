#pragma once

#include "framework/storage/DirectoryHandle.h"

#include <win32/base.h>

namespace Ravo::Omk {

class StorageEngine;

// A folder of a drive. It holds no platform resources: every operation works on native
// paths (its native full name, such as C:\Data, then '\' and an entry's name) and opens and
// closes what it needs. What the platform cannot do on one drive falls back to the generic
// copy and move.
//
// The entry operations take one entry name: an empty name, "." or "..", and names with
// separators or wildcards are refused (StorageEngineError::kInvalidName; the queries answer
// false), so that no operation reaches beyond the folder's own entries.
class Win32DirectoryHandle : public DirectoryHandle {
public:
    // A folder of the engine (not owned) named name (empty for a volume's root), readable,
    // writeable and deletable, archived and hidden as the attributes say
    // (INVALID_FILE_ATTRIBUTES: neither).
    Win32DirectoryHandle(StorageEngine* engine, String const& name, DWORD attributes);
    ~Win32DirectoryHandle() override;

    // Deletes a file, or a folder with everything it holds. False when a part could not be
    // deleted; the parts deleted stay deleted.
    bool Delete(String const& name) override;
    // Moves the entry name of source here: one platform move for a file on the same drive,
    // else the generic move. An existing file here is replaced only with overwrite
    // (otherwise StorageEngineError::kFileExists), and never when it is the source file
    // itself or the source could not be moved after it
    // (StorageEngineError::kTransferFailed); other failures
    // StorageEngineError::kTransferFailed.
    bool Move(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite) override;
    // Copies the entry name of source here: one platform copy for a file
    // (StorageEngineError::kTransferFailed on failure), else the generic copy.
    bool Copy(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite) override;
    // The folder holds nothing but "." and "..".
    bool IsEmpty() override;
    // The entry exists and is a folder; false for "." and "..".
    bool HasDirectory(String const& name) override;
    // The attributes of the entry when HasDirectory would say true, else
    // INVALID_FILE_ATTRIBUTES: one question to the platform for both.
    DWORD DirectoryAttributes(String const& name);
    // The attributes that the last HasDirectory found, when it was asked for that name and
    // said true; else DirectoryAttributes asks again.
    DWORD FoundDirectoryAttributes(String const& name);
    // The entry exists and is not a folder.
    bool HasFile(String const& name) override;
    // Appends a new Descriptor (owned by the caller) per entry that the platform's wildcard
    // pattern matches, in the platform's order, and returns their number. A pattern that
    // reaches into another folder: StorageEngineError::kInvalidName, 0.
    int Enumerate(String const& pattern, BasicList<Descriptor*>& entries) override;
    // Renames the folder on disk. StorageEngineError::kForeignEngine (not a Win32 folder),
    // StorageEngineError::kInvalidName (not a valid name), StorageEngineError::kRootRename
    // (a root) or StorageEngineError::kTransferFailed (the platform refused); false then.
    bool Name(String const& newName) override;

private:
    // The attributes of an entry, or INVALID_FILE_ATTRIBUTES when it does not exist or the
    // name is not one entry of a folder.
    DWORD EntryAttributes(String const& name);
    bool DeleteFolder(String const& name, String const& path);

    // The engine, as the storage engine that judges names.
    StorageEngine* m_storageEngine;
    // What the last HasDirectory found.
    bool m_found = false;
    String m_foundName;
    DWORD m_foundAttributes = 0;
};

}

#pragma once

#include "framework/core/ExactFirstCast.h"
#include "framework/core/ResourceSearchCriterion.h"

#include <cstdint>

namespace Ravo::Omk {

class AccessStyle;
class Directory;
class DirectoryHandle;
class File;
class FileHandle;
class String;
class VolumeHandle;

// What a storage front object asks the storage system for. Always for the storage system,
// in the plain search mode, without an engine filter. The pointers are not owned; a
// criterion lives on the stack of the operation that opens.
class StorageSearchCriterion : public ResourceSearchCriterion {
public:
    static constexpr std::uint32_t kVolume = 1;
    static constexpr std::uint32_t kDirectory = 2;
    static constexpr std::uint32_t kFile = 3;

    StorageSearchCriterion();
    ~StorageSearchCriterion() override;

    // kVolume, kDirectory or kFile.
    std::uint32_t m_kind = 0;
    // The thing may be created when it does not exist.
    bool m_mayCreate = false;
    // An existing thing may be opened.
    bool m_mayOpenExisting = false;
    // The name to open inside the parent (or the volume's name).
    String const* m_name = nullptr;
    // The directory in which the name is looked for (directories and files).
    DirectoryHandle* m_parent = nullptr;
    // For a directory: the caller has just asked m_parent whether it holds a directory of
    // that name, and it does; the engine may take that answer for its own check.
    bool m_foundByCaller = false;
    // The open mode of a file; null means read with share-read.
    AccessStyle const* m_accessStyle = nullptr;
    // For a volume: the open file that holds an archive volume.
    File const* m_archiveFile = nullptr;
    // For a volume given by name: the folder in which an archive of that name lies.
    Directory const* m_parentDirectory = nullptr;
    // For a file: an open file handle to open the same file again.
    FileHandle* m_sourceFile = nullptr;
    // For a directory: an open directory handle to share.
    DirectoryHandle* m_sourceDirectory = nullptr;
    // For a volume: an open volume handle to share; for a directory: the volume whose root
    // directory is meant.
    VolumeHandle* m_sourceVolume = nullptr;
};

// The criterion as a storage criterion, or null when it is another family's.
inline StorageSearchCriterion const* AsStorageCriterion(ResourceSearchCriterion const& criterion)
{
    return ExactFirstCast<StorageSearchCriterion const>(&criterion);
}

}

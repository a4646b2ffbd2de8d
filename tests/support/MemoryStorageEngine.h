#pragma once

#include "framework/core/String.h"
#include "framework/storage/StorageEngine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ravo::Omk {

// One entry of the in-memory storage: a folder with entries in the order made, or a file
// with bytes. A file may hold an archive: a folder tree that opens as a volume, as a ".zob"
// file does on disk.
struct MemoryNode {
    String name;
    bool isDirectory = false;
    bool writeable = true;
    // The most bytes that a file in this folder grows to, as on a full disk: a write
    // past it moves what fits and stays incomplete.
    std::size_t fileSizeLimit = SIZE_MAX;
    // A file that its folder lists as writeable but that refuses to open for writing, as
    // another user's file does.
    bool refusesWriteOpen = false;
    std::vector<unsigned char> data;
    std::vector<std::shared_ptr<MemoryNode>> entries;
    std::shared_ptr<MemoryNode> archive;

    // The entry of that exact name, or null.
    MemoryNode* Find(String const& entryName) const;
    std::shared_ptr<MemoryNode> Entry(String const& entryName) const;
    // Adds a folder (or returns the one there) and returns it.
    MemoryNode& AddFolder(char const* folderName);
    // Adds a file with the bytes and returns it.
    MemoryNode& AddFile(char const* fileName, std::vector<unsigned char> bytes = {});
    // Adds the file name + ".zob" holding an empty archive and returns the archive's root.
    MemoryNode& AddArchive(char const* archiveName);
    // Removes the entry of that name; false when there is none.
    bool Remove(String const& entryName);
};

// A storage engine over MemoryNode trees, built on the engine and handle bases, for tests
// that need no disk: drives by exact name (a native name and '\' separators as on Windows),
// archives inside folders, the share rule, enumeration in creation order, and the generic
// copy and move. Names compare exactly. It serves only its own drives and handles, so two
// engines can stand for two kinds of storage.
class MemoryStorageEngine : public StorageEngine {
public:
    MemoryStorageEngine(std::uint32_t id = 0x30100, String const& name = "Memory Storage Engine");
    ~MemoryStorageEngine() override;

    // A drive volume of that name; its native name is the drive letter. Returns its root.
    MemoryNode& AddDrive(char const* name, char const* driveLetter, bool writeable = true);
    // The root of the drive of that name, or null.
    MemoryNode* Drive(char const* name) const;

    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    bool MatchSearchCriterion(ResourceSearchCriterion const& criterion) override;

    // Handles of this engine made and not yet destroyed.
    int LiveHandles() const { return m_liveHandles; }
    // Handles of this engine destroyed so far.
    int DestroyedHandles() const { return m_destroyedHandles; }

    // Transfers carried out by the file handles of this engine.
    int Reads() const { return m_reads; }
    int Writes() const { return m_writes; }

    // Kept by the handles of this engine.
    void Transferred(bool write) { ++(write ? m_writes : m_reads); }
    void HandleMade() { ++m_liveHandles; }
    void HandleDestroyed()
    {
        --m_liveHandles;
        ++m_destroyedHandles;
    }

private:
    struct DriveEntry {
        String name;
        String letter;
        std::shared_ptr<MemoryNode> root;
    };

    bool Owns(ResourceHandle const* handle) const;

    std::vector<DriveEntry> m_drives;
    int m_liveHandles = 0;
    int m_destroyedHandles = 0;
    int m_reads = 0;
    int m_writes = 0;
};

}

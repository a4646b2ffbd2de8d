#pragma once

#include "framework/core/String.h"
#include "framework/storage/CRC32.h"
#include "framework/storage/MonolithStorageEngine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Ravo::Omk {

class ZobrStore;

// Writes a new Monolith archive into a store in one pass: the bytes of every chunk once, in
// file order, each header as soon as its chunk's size and checksum are known, and the tree
// and the headers above it at the end. Entries are given depth first: a folder's entries
// between its BeginFolder and EndFolder, a file's bytes between its BeginFile and EndFile.
// The archive is what the engine makes of the same tree, byte for byte. A call after a
// failure fails too; nothing is reported, the caller names what failed.
class MonolithArchiveWriter {
public:
    // A writer into store (not owned), which it empties at Begin.
    explicit MonolithArchiveWriter(ZobrStore& store);
    ~MonolithArchiveWriter();
    MonolithArchiveWriter(MonolithArchiveWriter const&) = delete;
    MonolithArchiveWriter& operator=(MonolithArchiveWriter const&) = delete;

    // Starts the archive: its file header, the root chunk and descriptor, the root folder.
    bool Begin();
    // A folder in the folder open now; its entries follow until EndFolder.
    bool BeginFolder(String const& name);
    bool EndFolder();
    // A file in the folder open now; its bytes follow until EndFile.
    bool BeginFile(String const& name);
    bool WriteFileData(void const* bytes, std::uint64_t count);
    bool EndFile();
    // Ends the folders still open, writes the tree and the headers above it; true when every
    // byte of the archive is in the store.
    bool Finish();

private:
    // A chunk whose header waits for its size and checksum.
    struct Open {
        std::uint64_t position = 0;
        std::uint16_t id = 0;
        std::uint32_t flags = 0;
        // Over the data of a data chunk, over the children's headers of a container.
        CRC32 crc;
        // Its entry in the tree, null for the root chunk.
        MonolithStorageEngine::MonolithTreeEntry* entry = nullptr;
    };

    bool BeginChunk(std::uint16_t id, std::uint32_t flags, MonolithStorageEngine::MonolithTreeEntry* entry);
    bool EndChunk();
    // Appends bytes at the end of what is written.
    bool Append(void const* bytes, std::uint64_t count);
    // Overwrites bytes already appended.
    bool Patch(std::uint64_t position, void const* bytes, std::uint64_t count);
    bool Flush();
    MonolithStorageEngine::MonolithTreeDirectory* Folder() const;

    ZobrStore& m_store;
    bool m_failed = false;
    // The bytes appended since the last flush, which start at m_pendingStart.
    std::vector<std::uint8_t> m_pending;
    std::uint64_t m_pendingStart = 0;
    std::vector<Open> m_open;
    std::unique_ptr<MonolithStorageEngine::MonolithTreeDirectory> m_tree;
};

}

#pragma once

#include "framework/core/BasicSet.h"
#include "framework/storage/ZobrStorageEngine.h"
#include "framework/storage/ZobrStore.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

class Directory;
class File;

// One open ZOBR container: it checks or writes the 18-byte file header, keeps its length and
// CRC up to date, finds and creates top-level chunks, moves the bytes behind a chunk that
// changes size, transfers bytes for its chunks and verifies every checksum. Every failure is
// reported, and the operation returns false.
//
// Nothing read from the bytes is trusted: a chunk size below the header size or reaching past
// the end of its level ends a walk as damage.
class ZobrStorageEngine::ZobrFile {
public:
    static constexpr std::uint64_t kNoOffset = ~std::uint64_t(0);

    ZobrFile() = default;
    ZobrFile(ZobrFile const&) = delete;
    ZobrFile& operator=(ZobrFile const&) = delete;
    // Closes the store; the open chunks lose their file and then fail with kNotOpen.
    virtual ~ZobrFile();

    // Opens the container held in store, which the container owns from then on (and drops
    // when the open fails). An empty store gets a new header when create is set. False, and
    // still unopened, when a container is open already (kAlreadyOpen) or the bytes hold no
    // container (kNotAContainer with the store's name).
    bool Open(std::unique_ptr<ZobrStore> store, bool create);
    // Opens the container file name in the folder parent through the storage system, the
    // extension ".zob" appended unless the name ends in it (in any case). The file is opened
    // for writing when the folder lists it as writeable, or when create makes it; create
    // also gives an empty file a new header. False, and still unopened, after a report:
    // kAlreadyOpen, StorageEngineError::kNoSuchFile (no such file, no create),
    // kFileOpenFailed (the name) or kNotAContainer.
    bool Open(String const& name, Directory const* parent, bool create);
    // Opens the container held in source, an open file whose name ends in ".zob" (in any
    // case), through a file of its own that writes when source may. False after a report:
    // kAlreadyOpen, kNotAContainer (the name), kFileOpenFailed (the name).
    bool Open(File const& source);
    // The storage file of a container opened by name or from a file (owned by the
    // container), or null.
    File* StorageFile() const;
    // True while a store is open.
    bool IsOpen() const { return m_store != nullptr; }
    // The open store (owned by the container), or null.
    ZobrStore* Store() const { return m_store.get(); }

    // Reads and checks the file header (magic, length equal to the size, version 1); false
    // with kNotAContainer otherwise.
    bool ReadHeader();
    // Cuts the bytes to nothing and writes a fresh header of this version; false when either fails.
    bool WriteHeader(std::uint16_t version);
    // Recomputes the header CRC over the top-level chunk headers and, when the store is
    // writeable, writes it and the length; false, writing nothing, on a damaged layout.
    bool UpdateHeader();

    // Finds the first top-level chunk that matches chunk's ident, from after's end, from
    // 18 + from, or from the first chunk, and makes chunk stand for it; false when none matches.
    bool FindChunk(ZobrChunk& chunk, ZobrChunk* after, std::uint64_t from);
    // Appends an empty top-level chunk with chunk's ident and flags and makes chunk stand for it.
    bool CreateChunk(ZobrChunk& chunk);
    // Changes the size of an open top-level chunk (at least a header), moving every byte
    // behind it; no header is rewritten. On failure the bytes are as they were.
    bool ResizeChunk(ZobrChunk& chunk, std::uint64_t newSize);
    // Reads length bytes at offset from chunk's start (from the file's start without a chunk)
    // into buffer; false, without a report, when the run reaches past the end of the file.
    bool ReadChunk(ZobrChunk* chunk, std::uint64_t offset, std::uint64_t length, void* buffer);
    // Writes length bytes at offset from chunk's start (or the file's start).
    bool WriteChunk(ZobrChunk* chunk, std::uint64_t offset, std::uint64_t length, void const* buffer);
    // Moves a run of bytes inside the file, in bounded blocks; the runs may overlap.
    bool MoveData(std::uint64_t from, std::uint64_t to, std::uint64_t length);

    // Checks the layout and every checksum of the file: kBadLayout when the chunks do not
    // fill their levels exactly, kChecksumMismatch when a CRC differs.
    bool Verify();
    // Checks the CRC of the length data bytes at start.
    bool VerifyData(std::uint64_t start, std::uint64_t length, std::uint32_t crc);
    // Checks the chunks that fill the length bytes at start, to any depth, and the CRC of their headers.
    bool VerifyChildren(std::uint64_t start, std::uint64_t length, std::uint32_t crc);

    // The version read or written; 0 before either.
    std::uint16_t Version() const { return m_version; }
    // The header CRC read or last computed.
    std::uint32_t HeaderCrc() const { return m_headerCrc; }

private:
    friend class ZobrChunk;

    // Walks the top-level chunks; crc gets the CRC of their headers. False with a report on a
    // damaged layout.
    bool WalkTopLevel(std::uint32_t& crc);
    // The open top-level chunk at position, or null.
    ZobrChunk* MemberAt(std::uint64_t position) const;
    bool IsMember(ZobrChunk const* chunk) const { return chunk && m_members.count(const_cast<ZobrChunk*>(chunk)) > 0; }
    // The absolute offset of offset inside chunk (or the file); false with a report when it is not an open chunk.
    bool Locate(ZobrChunk* chunk, std::uint64_t offset, std::uint64_t length, std::uint64_t& position);
    bool ReportTransferFailure() const;
    void Leave(ZobrChunk& chunk) { m_members.erase(&chunk); }

    std::uint16_t m_version = 0;
    std::uint32_t m_headerCrc = 0;
    std::unique_ptr<ZobrStore> m_store;
    // The open top-level chunk objects. Several objects may stand for one chunk, so positions
    // are found by a scan rather than kept in a set ordered by position.
    BasicSet<ZobrChunk*> m_members;
};

}

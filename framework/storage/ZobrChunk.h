#pragma once

#include "framework/core/BasicSet.h"
#include "framework/storage/ZobrChunkIdent.h"
#include "framework/storage/ZobrStorageEngine.h"

#include <cstdint>
#include <functional>

namespace Ravo::Omk {

// One chunk of an open ZOBR container: a top-level chunk of a ZobrFile, or a child of another
// chunk. A child passes every request to its parent with its own position added, so each
// request reaches the file as a plain transfer at an absolute offset.
//
// A chunk object is closed after construction and open once Open or Create has found or made
// its chunk; it stays open until it is destroyed, following every resize and delete that its
// owner performs. Failures are reported and return false.
class ZobrStorageEngine::ZobrChunk {
public:
    static constexpr std::uint64_t kNoOffset = ~std::uint64_t(0);

    // A top-level chunk of file (not owned). Without an open file the chunk is not writable
    // and StorageEngineError::kNoFileDirectory "ZobrFile::Writeable" is reported.
    ZobrChunk(ZobrFile& file, ZobrChunkIdent ident, std::uint32_t flags);
    // A child of parent (not owned), writable as the parent is.
    ZobrChunk(ZobrChunk& parent, ZobrChunkIdent ident, std::uint32_t flags);
    ZobrChunk(ZobrChunk const&) = delete;
    ZobrChunk& operator=(ZobrChunk const&) = delete;
    // Leaves the owner; the open children lose their parent and then fail with kNotOpen.
    virtual ~ZobrChunk();

    // Appends this chunk, empty, at the end of its owner's level; needs a non-zero type and id.
    virtual bool Create();
    // Finds this chunk by its ident (0 matching anything) from after's end, from the data
    // offset plus from, or from the start; creates it when missing and create is set.
    virtual bool Open(bool create, ZobrChunk* after, std::uint64_t from);
    // The open flag, which nothing sets; while set, Create and Open refuse.
    virtual bool IsOpen() const { return m_openFlag; }
    // Called once the chunk's header is known; stores the data offset. Derived kinds load here.
    virtual bool OnOpened(std::uint64_t dataOffset);
    // Finds the first child matching child's ident, as Open does, and makes child stand for it.
    virtual bool FindChild(ZobrChunk& child, ZobrChunk* after, std::uint64_t from);
    // Appends an empty child at the end of this chunk's body; only while this chunk's flags are 0.
    virtual bool CreateChild(ZobrChunk& child);
    // Changes an open child's size (at least a header), moving the bytes behind it; no header
    // is rewritten.
    virtual bool ResizeChild(ZobrChunk& child, std::uint64_t newSize);
    // Removes the child whose header starts offset bytes into the data; refused while an
    // object is open on it.
    virtual bool DeleteChild(std::uint64_t offset);
    // The offset of the chunk's header from the start of the file.
    virtual std::uint64_t Position() const;
    // Makes the data size bytes long and brings the checksums up to date.
    virtual bool SetDataSize(std::uint64_t size);
    // The size of the body.
    virtual std::uint64_t DataSize() const { return m_size - m_dataOffset; }
    // Writes length bytes at offset from this chunk's start (or from child's start), growing
    // this chunk to exactly the end of the run when it reaches past it; no checksum is updated.
    virtual bool Write(ZobrChunk* child, std::uint64_t offset, std::uint64_t length, void const* buffer);

    // Reads up to length bytes at offset from this chunk's start (or from child's start)
    // into buffer, stopping at this chunk's end; *read (when given) gets the count.
    // kReadBeyondEnd when the run starts past the end.
    bool Read(ZobrChunk* child, std::uint64_t offset, std::uint64_t length, void* buffer,
              std::uint64_t* read = nullptr);
    // Recomputes the CRC from the bytes, writes the size and CRC fields when writable, and
    // brings the levels above up to date.
    bool UpdateChecksum();
    // Moves a run of bytes inside this chunk (offsets from its start); the runs may overlap.
    bool MoveData(std::uint64_t from, std::uint64_t to, std::uint64_t length);

    // The ident given at construction, or the stored one once found.
    ZobrChunkIdent const& Ident() const { return m_ident; }
    // The whole chunk in bytes, header included; 0 until found or created.
    std::uint64_t Size() const { return m_size; }
    // The flags given at construction, or the stored ones once found.
    std::uint32_t Flags() const { return m_flags; }
    // The CRC stored when found, or the one UpdateChecksum last computed.
    std::uint32_t Crc() const { return m_crc; }
    // Where the body starts: 20 once found or created, 0 before.
    std::uint64_t DataOffset() const { return m_dataOffset; }
    // True when the chunk's file could be written when the object was made.
    bool Writable() const { return m_writable; }
    // The file of a top-level chunk, or null.
    ZobrFile* File() const { return m_file; }
    // The parent of a child, or null.
    ZobrChunk* Parent() const { return m_parent; }

private:
    friend class ZobrFile;

    bool IsChild(ZobrChunk const* chunk) const { return chunk && m_children.count(const_cast<ZobrChunk*>(chunk)) > 0; }
    bool HasOwner() const { return m_file || m_parent; }
    // Resizes this chunk through its owner; reports kResizeFailed (or kNotOpen without owner).
    bool ResizeThrough(std::uint64_t newSize);
    // Transfers through the owner, offsets from this chunk's start, without clamping.
    bool ReadThrough(std::uint64_t offset, std::uint64_t length, void* buffer, std::uint64_t* read);
    bool WriteThrough(std::uint64_t offset, std::uint64_t length, void const* buffer);
    using Visit = std::function<bool(std::uint64_t position, std::uint64_t size, std::uint8_t const* header)>;
    // Walks the children from the first, calling visit with each one's position, size and 20
    // header bytes until it returns false. False with a report when a header is damaged.
    bool WalkChildren(Visit const& visit);
    // The offset of the child header that starts offset bytes into the data, found by walking
    // the children; false with a report when no header starts there.
    bool FindChildHeader(std::uint64_t offset, std::uint64_t& position, std::uint64_t& size);
    // Gives resized its new size, and every other object of the same chunk as well; moves
    // every object behind it by the change.
    static void FollowResize(BasicSet<ZobrChunk*> const& chunks, ZobrChunk& resized, std::uint64_t newSize);
    // The open child at position, or null.
    ZobrChunk* OpenChildAt(std::uint64_t position) const;
    // Takes the stored header of a chunk found or created at position.
    void Take(std::uint64_t position, std::uint16_t type, std::uint16_t id, std::uint64_t size,
              std::uint32_t flags, std::uint32_t crc);

    ZobrFile* m_file = nullptr;
    ZobrChunk* m_parent = nullptr;
    // The open child objects; several may stand for one child, so positions are scanned.
    BasicSet<ZobrChunk*> m_children;
    bool m_openFlag = false;
    std::uint64_t m_position = kNoOffset;
    bool m_writable = false;
    ZobrChunkIdent m_ident;
    std::uint64_t m_size = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_crc = 0;
    std::uint64_t m_dataOffset = 0;
};

}

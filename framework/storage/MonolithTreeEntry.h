#pragma once

#include "framework/core/String.h"
#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrChunkHeader.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

class Stream;

// One node of an archive's tree: a folder or a file, with its attributes, its name and the
// size of its chunk. Entries are made by a tree directory, which owns them.
class MonolithStorageEngine::MonolithTreeEntry {
public:
    // The kind that precedes every entry in the serialised tree.
    static constexpr std::uint16_t kDirectoryKind = 1;
    static constexpr std::uint16_t kFileKind = 2;
    // Attribute bits.
    static constexpr std::uint32_t kReadable = 1u << 0;
    static constexpr std::uint32_t kWriteable = 1u << 1;
    static constexpr std::uint32_t kDeletable = 1u << 2;
    static constexpr std::uint32_t kArchived = 1u << 3;
    static constexpr std::uint32_t kHidden = 1u << 4;
    // What every entry that the engine makes gets: readable, writeable, deletable.
    static constexpr std::uint32_t kNewAttributes = kReadable | kWriteable | kDeletable;
    // The chunk header that every entry's size includes.
    static constexpr std::uint64_t kChunkHeaderSize = ZobrChunkHeader::kSize;

    // The five flags of a handle or a Descriptor on an entry.
    struct Flags {
        bool readable = false;
        bool writeable = false;
        bool deletable = false;
        bool archived = false;
        bool hidden = false;
    };

    MonolithTreeEntry(MonolithTreeEntry const&) = delete;
    MonolithTreeEntry& operator=(MonolithTreeEntry const&) = delete;

    // Reads the entry from its attributes on (its kind has been read already). A field that
    // the data cannot hold reads as 0; false only where the derived class says so.
    virtual bool Read(Stream& stream) = 0;
    // Writes the entry, its kind first; false when a part of it is missing.
    virtual bool Write(Stream& stream) = 0;
    // The number of bytes that Write produces.
    virtual std::uint64_t SerializedSize() const = 0;
    // Stores the whole tree again through the tree chunk; false (reported) when that fails.
    virtual bool WriteTree();
    virtual ~MonolithTreeEntry();

    std::uint32_t Attributes() const { return m_attributes; }
    void SetAttributes(std::uint32_t attributes) { m_attributes = attributes; }
    String const& Name() const { return m_name; }
    // The size of the entry's chunk, header included, as the tree records it.
    std::uint64_t Size() const { return m_size; }
    // Also tells the parent, whose offsets follow from the sizes.
    void SetSize(std::uint64_t size);
    // The tree chunk that stores the tree (not owned).
    MonolithTreeChunk* TreeChunk() const { return m_treeChunk; }
    // The directory that holds the entry (not owned), or null for the root.
    MonolithTreeDirectory* Parent() const { return m_parent; }
    // The attribute bits as flags, readable limited by readable, and writeable and deletable
    // by writeable: the flags of the handle or listing above.
    Flags FlagsWithin(bool readable, bool writeable) const;
    // The number of directories above the entry: 0 for the root.
    std::uint32_t Depth() const;

    // The chunk object open on the entry's chunk, shared by every handle on the entry, or
    // null when none is open.
    std::shared_ptr<ZobrChunk> OpenChunk() const { return m_openChunk.lock(); }
    // Records the chunk object that the handles on the entry share (not owned).
    void SetOpenChunk(std::shared_ptr<ZobrChunk> const& chunk) { m_openChunk = chunk; }

protected:
    MonolithTreeEntry(String const& name, std::uint32_t attributes, std::uint64_t size,
                      MonolithTreeChunk* treeChunk, MonolithTreeDirectory* parent);

    // The fields that both kinds share, in their order: attributes, name, size.
    void ReadHead(Stream& stream);
    void WriteHead(Stream& stream, std::uint16_t kind) const;
    // The bytes of the kind, attributes, name and size.
    std::uint64_t HeadSize() const;

private:
    std::uint32_t m_attributes;
    String m_name;
    std::uint64_t m_size;
    MonolithTreeChunk* m_treeChunk;
    MonolithTreeDirectory* m_parent;
    std::weak_ptr<ZobrChunk> m_openChunk;
};

}

#pragma once

#include "framework/core/BasicList.h"
#include "framework/storage/MonolithTreeEntry.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

struct Descriptor;

// A folder of an archive's tree: an entry whose children, in the order of their chunks in
// the folder's chunk, it owns. Child i's chunk lies at the sum of the sizes of the children
// before it, so no chunk header has to be scanned to find it. Names match exactly.
class MonolithStorageEngine::MonolithTreeDirectory : public MonolithTreeEntry {
public:
    // The deepest nesting read or made: a crafted tree cannot exhaust the stack, and a real
    // one never comes near it.
    static constexpr std::uint32_t kMaxDepth = 256;

    // A directory entry named name in parent (not owned; null for the root), stored through
    // treeChunk (not owned).
    MonolithTreeDirectory(String const& name, std::uint32_t attributes, std::uint64_t size,
                          MonolithTreeChunk* treeChunk, MonolithTreeDirectory* parent);
    // Deletes the children.
    ~MonolithTreeDirectory() override;

    // Attributes, name, size, count and the children; false when a child's kind is missing
    // or unknown, when a child fails, or when the tree nests deeper than kMaxDepth. The
    // children read before a failure stay; the one that failed is deleted.
    bool Read(Stream& stream) override;
    // Kind 1, attributes, name, size, count and every child.
    bool Write(Stream& stream) override;
    // 20 + 2 × the name's length + the children's serialised sizes.
    std::uint64_t SerializedSize() const override;

    // The first child directory (FindFile: file) named exactly name, and its position among
    // all children; false when there is none.
    bool FindDirectory(String const& name, std::uint32_t& index, MonolithTreeDirectory*& entry) const;
    bool FindFile(String const& name, std::uint32_t& index, MonolithTreeFile*& entry) const;
    // Appends a new empty child (attributes 7, size 20) and corrects the sizes of this
    // directory and those above; the tree is not stored. False, adding nothing, when a
    // directory would nest deeper than kMaxDepth.
    bool AddDirectory(String const& name);
    bool AddFile(String const& name);
    // Takes the child out of the children and deletes it with everything below it; false
    // when it is not a child. The sizes are not corrected.
    bool DeleteChild(MonolithTreeEntry* child);
    // The offset of child index within the directory chunk's data; all ones when there are
    // fewer children than index or the sizes before it add up to more than 64 bits hold.
    std::uint64_t ChildOffset(std::uint32_t index) const;
    // Appends a new Descriptor (owned by the caller) for each child whose name matches the
    // pattern, its flags limited by readable and writeable; returns how many.
    std::uint32_t Enumerate(String const& pattern, BasicList<Descriptor*>& out, bool readable, bool writeable) const;
    // True when the name matches the pattern: '*' any run of characters, '?' any one, every
    // other character itself (case matters).
    static bool MatchesPattern(String const& name, String const& pattern);
    // Sets the size of from and of every directory above it to 20 + their children's sizes;
    // true.
    static bool RecomputeSizes(MonolithTreeDirectory* from);

    // The children in order (owned by the directory).
    BasicList<MonolithTreeEntry*> const& Children() const { return m_children; }

    // Drops what the lookups know after a change of the children, their names or sizes.
    void ForgetLookup() const;

private:
    // The children by position, the first of each kind by name and the offsets, made on
    // first use after a change, so that finding an entry costs no walk of the children.
    struct Lookup;
    Lookup const& Looked() const;

    template <class Entry>
    bool Find(String const& name, std::uint32_t& index, Entry*& entry) const;
    bool Append(MonolithTreeEntry* child);

    BasicList<MonolithTreeEntry*> m_children;
    mutable std::unique_ptr<Lookup> m_lookup;
};

}

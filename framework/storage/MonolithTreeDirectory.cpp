/*
 * Keeps the children of one archive folder: parses and serialises them recursively, finds them by
 * name, gives their chunk offsets, lists them by wildcard and keeps the recorded sizes in step.
 * Searches and offsets go through a lookup table that is built on first use and dropped whenever a
 * child is added, removed, renamed by reading or resized. Adding or deleting changes only the tree
 * in memory; WriteTree has to follow to store it. Adding corrects the sizes up to the root at
 * once, while deleting leaves that to RecomputeSizes.
 */
#include "framework/storage/MonolithTreeDirectory.h"

#include "framework/storage/Descriptor.h"
#include "framework/storage/MonolithTreeFile.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/Stream.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Ravo::Omk {

using MonolithTreeDirectory = MonolithStorageEngine::MonolithTreeDirectory;
using MonolithTreeEntry = MonolithStorageEngine::MonolithTreeEntry;
using MonolithTreeFile = MonolithStorageEngine::MonolithTreeFile;

namespace {

// Marks an offset that cannot be given, both in the lookup table and as the result of ChildOffset.
constexpr std::uint64_t kNoOffset = std::numeric_limits<std::uint64_t>::max();

std::string_view View(String const& name)
{
    return {name.CStr(), name.Length()};
}

}

struct MonolithTreeDirectory::Lookup {
    std::vector<MonolithTreeEntry*> children;
    // offsets[i]: child i's offset, all ones from the first sum that 64 bits cannot hold.
    std::vector<std::uint64_t> offsets;
    // The keys are views into the children's own names, so the table must be dropped before a
    // child is deleted or its name changes. Folders and files have separate maps, so a folder and
    // a file of the same name are both found.
    std::unordered_map<std::string_view, std::uint32_t> firstDirectory;
    std::unordered_map<std::string_view, std::uint32_t> firstFile;
};

void MonolithTreeDirectory::ForgetLookup() const
{
    m_lookup.reset();
}

// The reference holds only until the next ForgetLookup, which destroys the table.
MonolithTreeDirectory::Lookup const& MonolithTreeDirectory::Looked() const
{
    if (m_lookup)
        return *m_lookup;
    auto lookup = std::make_unique<Lookup>();
    lookup->children.assign(m_children.begin(), m_children.end());
    // One more than the children: the last offset is the end of them all. Sizes 20, 120 and 50
    // give offsets 0, 20, 140 and 190.
    lookup->offsets.reserve(m_children.size() + 1);
    std::uint64_t offset = 0;
    std::uint32_t position = 0;
    for (MonolithTreeEntry* child : m_children) {
        lookup->offsets.push_back(offset);
        std::uint64_t const size = child ? child->Size() : 0;
        // Sizes come from the file: a sum that wraps round would land on another child.
        offset = (offset == kNoOffset || size >= kNoOffset - offset) ? kNoOffset : offset + size;
        // emplace leaves an existing key alone, so among children of the same kind and name the
        // first one is found.
        if (dynamic_cast<MonolithTreeDirectory*>(child))
            lookup->firstDirectory.emplace(View(child->Name()), position);
        else if (dynamic_cast<MonolithTreeFile*>(child))
            lookup->firstFile.emplace(View(child->Name()), position);
        ++position;
    }
    lookup->offsets.push_back(offset);
    m_lookup = std::move(lookup);
    return *m_lookup;
}

MonolithTreeDirectory::MonolithTreeDirectory(String const& name, std::uint32_t attributes, std::uint64_t size,
                                             MonolithTreeChunk* treeChunk, MonolithTreeDirectory* parent)
    : MonolithTreeEntry(name, attributes, size, treeChunk, parent)
{
}

MonolithTreeDirectory::~MonolithTreeDirectory()
{
    for (MonolithTreeEntry* child : m_children)
        delete child;
}

bool MonolithTreeDirectory::Read(Stream& stream)
{
    ReadHead(stream);
    std::uint32_t count = 0;
    stream.ReadU32(count);
    // A folder at depth 255 may still hold folders, which then lie at depth 256; those may hold
    // only files.
    bool const mayNest = Depth() < kMaxDepth;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t kind = 0;
        // The count comes from the data and is not used to reserve memory: a count that is too
        // large ends here, when the stream has no further kind to give.
        if (stream.ReadU16(kind) == 0)
            return false;
        MonolithTreeEntry* child = nullptr;
        if (kind == kDirectoryKind && mayNest)
            child = new MonolithTreeDirectory(String(), 0, 0, TreeChunk(), this);
        else if (kind == kFileKind)
            child = new MonolithTreeFile(String(), 0, 0, TreeChunk(), this);
        else
            return false;
        if (!child->Read(stream)) {
            // The child is not yet in m_children, so the destructor would not delete it.
            delete child;
            return false;
        }
        m_children.push_back(child);
        ForgetLookup();
    }
    return true;
}

bool MonolithTreeDirectory::Write(Stream& stream)
{
    WriteHead(stream, kDirectoryKind);
    stream.WriteU32(std::uint32_t(m_children.size()));
    for (MonolithTreeEntry* child : m_children) {
        if (!child || !child->Write(stream))
            return false;
    }
    return true;
}

std::uint64_t MonolithTreeDirectory::SerializedSize() const
{
    // The 4 bytes are the child count. This sum must match what Write produces, since the tree
    // chunk sizes its buffer by it: an empty folder "Data" takes 24 for the head and 4 for the
    // count, 28 in all.
    std::uint64_t size = HeadSize() + 4;
    for (MonolithTreeEntry const* child : m_children)
        size += child->SerializedSize();
    return size;
}

template <class Entry>
bool MonolithTreeDirectory::Find(String const& name, std::uint32_t& index, Entry*& entry) const
{
    Lookup const& lookup = Looked();
    auto const& first = std::is_same_v<Entry, MonolithTreeDirectory> ? lookup.firstDirectory : lookup.firstFile;
    auto const found = first.find(View(name));
    if (found == first.end())
        return false;
    index = found->second;
    // The cast needs no check, because Looked enters a position in each map only after a
    // dynamic_cast to that type. On a miss, index and entry stay as they were.
    entry = static_cast<Entry*>(lookup.children[found->second]);
    return true;
}

bool MonolithTreeDirectory::FindDirectory(String const& name, std::uint32_t& index,
                                          MonolithTreeDirectory*& entry) const
{
    return Find(name, index, entry);
}

bool MonolithTreeDirectory::FindFile(String const& name, std::uint32_t& index, MonolithTreeFile*& entry) const
{
    return Find(name, index, entry);
}

bool MonolithTreeDirectory::Append(MonolithTreeEntry* child)
{
    m_children.push_back(child);
    // SetSize drops only the parent's table, so this directory has to drop its own.
    ForgetLookup();
    // The new child's size joins this directory's and each one's above it: a folder of many
    // entries is not summed again for each one added.
    for (MonolithTreeDirectory* directory = this; directory; directory = directory->Parent())
        directory->SetSize(directory->Size() + child->Size());
    return true;
}

bool MonolithTreeDirectory::AddDirectory(String const& name)
{
    // The same limit as in Read, so that a tree made here can be read again. It is tested before
    // the allocation, so a refusal leaves nothing to free.
    if (Depth() >= kMaxDepth)
        return false;
    return Append(new MonolithTreeDirectory(name, kNewAttributes, kChunkHeaderSize, TreeChunk(), this));
}

bool MonolithTreeDirectory::AddFile(String const& name)
{
    return Append(new MonolithTreeFile(name, kNewAttributes, kChunkHeaderSize, TreeChunk(), this));
}

bool MonolithTreeDirectory::DeleteChild(MonolithTreeEntry* child)
{
    auto const found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return false;
    m_children.erase(found);
    // The table goes before the child does, because its keys point into the child's name.
    ForgetLookup();
    delete child;
    return true;
}

std::uint64_t MonolithTreeDirectory::ChildOffset(std::uint32_t index) const
{
    std::vector<std::uint64_t> const& offsets = Looked().offsets;
    // An index equal to the number of children is valid and gives the end offset, where the chunk
    // of a child appended next begins.
    return index < offsets.size() ? offsets[index] : kNoOffset;
}

std::uint32_t MonolithTreeDirectory::Enumerate(String const& pattern, BasicList<Descriptor*>& out, bool readable,
                                               bool writeable) const
{
    std::uint32_t count = 0;
    for (MonolithTreeEntry const* child : m_children) {
        if (!MatchesPattern(child->Name(), pattern))
            continue;
        Flags const flags = child->FlagsWithin(readable, writeable);
        auto* descriptor = new Descriptor;
        descriptor->m_name = child->Name();
        descriptor->m_readable = flags.readable;
        descriptor->m_writeable = flags.writeable;
        descriptor->m_deletable = flags.deletable;
        descriptor->m_archived = flags.archived;
        descriptor->m_hidden = flags.hidden;
        if (auto const* file = dynamic_cast<MonolithTreeFile const*>(child)) {
            descriptor->m_creationTime = file->CreationTime();
            descriptor->m_lastWriteTime = file->LastWriteTime();
            descriptor->m_lastAccessTime = file->LastAccessTime();
            descriptor->m_size = file->DataSize();
        } else {
            // A folder's descriptor gets no times and no size; these keep the values that a new
            // Descriptor has.
            descriptor->m_isDirectory = true;
        }
        out.push_back(descriptor);
        ++count;
    }
    return count;
}

// The wildcards of a folder search on a drive, over exact characters: a '*' first matches
// nothing, and on a mismatch the last '*' takes one more character.
bool MonolithTreeDirectory::MatchesPattern(String const& name, String const& pattern)
{
    std::uint32_t p = 0;
    std::uint32_t n = 0;
    std::uint32_t star = String::kNotFound;
    std::uint32_t resume = 0;
    std::uint32_t const patternLength = pattern.Length();
    while (n < name.Length()) {
        // Tested before the comparison of characters, so a '*' in the pattern is a wildcard even
        // where the name itself holds a '*'.
        if (p < patternLength && pattern.At(p) == '*') {
            star = p++;
            resume = n;
        } else if (p < patternLength && (pattern.At(p) == '?' || pattern.At(p) == name.At(n))) {
            ++p;
            ++n;
        } else if (star != String::kNotFound) {
            // Going back to the last '*' is enough; earlier ones never need to take more. For
            // "abcb" and "a*b", the '*' first takes nothing and 'b' matches too early, with "cb"
            // left over; it then takes "b" and next "bc", after which the final 'b' matches the
            // end.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "a*" matches "a". An empty pattern matches only an
    // empty name.
    while (p < patternLength && pattern.At(p) == '*')
        ++p;
    return p == patternLength;
}

bool MonolithTreeDirectory::RecomputeSizes(MonolithTreeDirectory* from)
{
    // Works from the bottom up, because each parent's sum uses the size just set below it. A
    // folder with children of 120 and 50 gets 20 + 170 = 190, and its parent then adds up that
    // 190.
    for (MonolithTreeDirectory* directory = from; directory; directory = directory->Parent()) {
        std::uint64_t size = kChunkHeaderSize;
        for (MonolithTreeEntry const* child : directory->m_children)
            size += child->Size();
        directory->SetSize(size);
    }
    return true;
}

}

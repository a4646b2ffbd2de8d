/*
 * Builds and checks Monolith archives for the tests, apart from the engine under test, so that a
 * mistake there is not repeated in the expected bytes. An Entry tree is turned into two parallel
 * forms, nested chunks with the file data and a flat tree of names, attributes and sizes, and
 * RootChunk joins them behind a descriptor. Parse goes the other way and accepts an archive only
 * when both forms agree. Describe turns an entry into short text for comparisons.
 */
#include "MonolithImage.h"

namespace MonolithImage {

namespace {

// Appends the low width bytes of value in the chosen byte order: 0x0102 with width 2 gives 01 02
// big-endian and 02 01 little-endian.
void PutUnits(std::vector<std::uint8_t>& out, std::uint64_t value, int width, bool littleEndian)
{
    for (int i = 0; i < width; ++i) {
        int const shift = littleEndian ? 8 * i : 8 * (width - 1 - i);
        out.push_back(std::uint8_t(value >> shift));
    }
}

// Every chunk counts 20 bytes of its own plus its contents, so a folder with a single one-byte
// file is 20 + 21 = 41. A change deep down therefore alters the size of every folder above it.
std::uint64_t ChunkSize(Entry const& entry)
{
    if (!entry.directory)
        return 20 + entry.data.size();
    std::uint64_t size = 20;
    for (Entry const& child : entry.children)
        size += ChunkSize(child);
    return size;
}

// Writes an entry and, for a folder, all its children straight after it. TreeReader reads the same
// field order, so the two must change together.
void PutEntry(std::vector<std::uint8_t>& out, Entry const& entry, bool littleEndian)
{
    PutUnits(out, entry.directory ? 1 : 2, 2, littleEndian);
    PutUnits(out, entry.attributes, 4, littleEndian);
    // Each byte of the name becomes one 2-byte unit without any decoding, and a zero unit ends the
    // name.
    for (unsigned char c : entry.name)
        PutUnits(out, c, 2, littleEndian);
    PutUnits(out, 0, 2, littleEndian);
    PutUnits(out, ChunkSize(entry), 8, littleEndian);
    if (entry.directory) {
        PutUnits(out, entry.children.size(), 4, littleEndian);
        for (Entry const& child : entry.children)
            PutEntry(out, child, littleEndian);
    } else {
        // A file has three 8-byte values where a folder has its child count and children; they are
        // written as zeros.
        for (int i = 0; i < 3; ++i)
            PutUnits(out, 0, 8, littleEndian);
    }
}

// Children keep the order that PutEntry gives them, because chunks and tree entries are matched by
// position and chunks carry no names.
ZobrImage::Chunk EntryChunk(Entry const& entry)
{
    if (!entry.directory)
        return ZobrImage::Data(1, 4, entry.data);
    std::vector<ZobrImage::Chunk> children;
    for (Entry const& child : entry.children)
        children.push_back(EntryChunk(child));
    return ZobrImage::Container(1, 3, children);
}

// Reads tree entries from bytes at offset, big- or little-endian.
class TreeReader {
public:
    TreeReader(std::vector<std::uint8_t> const& bytes, bool littleEndian)
        : m_bytes(bytes), m_littleEndian(littleEndian)
    {
    }

    bool Get(int width, std::uint64_t& value)
    {
        // The subtraction can't wrap, since m_offset advances only after this check. On failure
        // neither the offset nor value changes.
        if (m_bytes.size() - m_offset < std::size_t(width))
            return false;
        value = 0;
        for (int i = 0; i < width; ++i) {
            int const shift = m_littleEndian ? 8 * i : 8 * (width - 1 - i);
            value |= std::uint64_t(m_bytes[m_offset + i]) << shift;
        }
        m_offset += width;
        return true;
    }

    // An entry and its size field; false when the bytes end inside it. The size fields are
    // kept in m_sizes in tree order.
    bool ReadEntry(Entry& entry, std::uint64_t& size, std::string& why)
    {
        std::uint64_t kind = 0, attributes = 0, unit = 0;
        if (!Get(2, kind) || (kind != 1 && kind != 2) || !Get(4, attributes)) {
            why = "bad entry kind";
            return false;
        }
        entry.directory = kind == 1;
        entry.attributes = std::uint32_t(attributes);
        // The loop also ends when the bytes run out. Fewer than two are left then, so the size
        // read that follows fails and reports the entry as cut short.
        while (Get(2, unit) && unit != 0)
            entry.name += char(unit);
        std::uint64_t count = 0, time = 0;
        if (!Get(8, size) || (entry.directory && !Get(4, count))) {
            why = "entry cut short";
            return false;
        }
        // Stored before the children are read, which puts a folder's size ahead of theirs, the
        // order SizesAgree walks in.
        m_sizes.push_back(size);
        // A count that is too large does no harm, because the first child that can't be read ends
        // the loop with a failure.
        for (std::uint64_t i = 0; i < count; ++i) {
            Entry child;
            std::uint64_t childSize = 0;
            if (!ReadEntry(child, childSize, why))
                return false;
            entry.children.push_back(child);
        }
        for (int i = 0; !entry.directory && i < 3; ++i) {
            if (!Get(8, time)) {
                why = "file times cut short";
                return false;
            }
        }
        return true;
    }

    bool AtEnd() const { return m_offset == m_bytes.size(); }
    std::vector<std::uint64_t> m_sizes;

private:
    // A reference, so the bytes must outlive the reader.
    std::vector<std::uint8_t> const& m_bytes;
    bool m_littleEndian;
    std::size_t m_offset = 0;
};

// Fills the file data of entry from its chunk and checks that the chunk agrees with it.
bool Match(Entry& entry, ZobrImage::Chunk const& chunk, std::string& why)
{
    // Folders need id 3 and no flags, files id 4 and flag 1, the same values that EntryChunk gives
    // them.
    if (chunk.type != 1 || chunk.id != (entry.directory ? 3 : 4) || chunk.flags != (entry.directory ? 0u : 1u)) {
        why = "chunk of the wrong kind for " + entry.name;
        return false;
    }
    if (!entry.directory) {
        entry.data.assign(chunk.data.begin(), chunk.data.end());
        return true;
    }
    if (chunk.children.size() != entry.children.size()) {
        why = "child count differs in " + entry.name;
        return false;
    }
    for (std::size_t i = 0; i < chunk.children.size(); ++i)
        if (!Match(entry.children[i], chunk.children[i], why))
            return false;
    return true;
}

// Compares the sizes read from the tree with those computed from the chunks. next runs through
// sizes in step with the walk: for a root holding sub with a, then b, the list is root, sub, a, b,
// and next goes 1, 2, 3.
bool SizesAgree(Entry const& entry, std::vector<std::uint64_t> const& sizes, std::size_t& next)
{
    for (Entry const& child : entry.children) {
        if (next >= sizes.size() || sizes[next++] != ChunkSize(child))
            return false;
        if (child.directory && !SizesAgree(child, sizes, next))
            return false;
    }
    return true;
}

}

Entry FolderEntry(std::string name, std::vector<Entry> children, std::uint32_t attributes)
{
    return Entry{true, std::move(name), attributes, {}, std::move(children)};
}

Entry FileEntry(std::string name, std::string data, std::uint32_t attributes)
{
    return Entry{false, std::move(name), attributes, std::move(data), {}};
}

std::vector<std::uint8_t> TreeBytes(Entry const& root, bool littleEndian)
{
    std::vector<std::uint8_t> out;
    PutEntry(out, root, littleEndian);
    return out;
}

// A tree passed in replaces the one made from root, which lets a test build an archive whose tree
// and chunks disagree. An empty tree means that the matching one is made here.
ZobrImage::Chunk RootChunk(Entry const& root, bool littleEndian, std::uint16_t version, std::vector<std::uint8_t> tree)
{
    ZobrImage::Chunk descriptor;
    descriptor.type = 1;
    descriptor.id = 2;
    descriptor.flags = 1;
    // The descriptor is big-endian even when the tree is not, because it is what tells a reader
    // the tree's byte order. Version 1 with a little-endian tree gives 00 01 00 00 00 01.
    PutUnits(descriptor.data, version, 2, false);
    PutUnits(descriptor.data, littleEndian ? 1 : 0, 4, false);
    ZobrImage::Chunk treeChunk;
    treeChunk.type = 1;
    treeChunk.id = 5;
    treeChunk.flags = 1;
    treeChunk.data = tree.empty() ? TreeBytes(root, littleEndian) : tree;
    return ZobrImage::Container(1, 1, {descriptor, EntryChunk(root), treeChunk});
}

std::vector<std::uint8_t> Archive(Entry const& root, bool littleEndian)
{
    return ZobrImage::Build({RootChunk(root, littleEndian)});
}

bool Parse(std::vector<std::uint8_t> const& bytes, Entry& root, std::string& why)
{
    std::vector<ZobrImage::Chunk> chunks;
    if (!ZobrImage::Parse(bytes, chunks, why))
        return false;
    if (chunks.size() != 1 || chunks[0].type != 1 || chunks[0].id != 1 || chunks[0].children.size() != 3) {
        why = "not one root chunk of three children";
        return false;
    }
    ZobrImage::Chunk const& descriptor = chunks[0].children[0];
    ZobrImage::Chunk const& directory = chunks[0].children[1];
    ZobrImage::Chunk const& tree = chunks[0].children[2];
    // Accepts version 1 alone. The type, id and flags of the directory chunk are checked later, in
    // Match.
    if (descriptor.id != 2 || descriptor.data.size() != 6 || descriptor.data[0] != 0 || descriptor.data[1] != 1 ||
        tree.id != 5) {
        why = "bad descriptor or tree chunk";
        return false;
    }
    TreeReader reader(tree.data, (descriptor.data[5] & 1) != 0);
    std::uint64_t rootSize = 0;
    // ReadEntry appends to the name and the children, so anything the caller left in root would
    // mix with what is read.
    root = Entry();
    if (!reader.ReadEntry(root, rootSize, why))
        return false;
    if (!root.directory || !reader.AtEnd()) {
        why = "tree is not one directory entry";
        return false;
    }
    // Must run before the sizes are compared: it fills in the file data, and without it ChunkSize
    // would count every file as 20 bytes.
    if (!Match(root, directory, why))
        return false;
    // Element 0 is the root's own size, compared directly below, so the walk over the children
    // starts at 1.
    std::size_t next = 1;
    if (rootSize != ChunkSize(root) || !SizesAgree(root, reader.m_sizes, next)) {
        why = "entry sizes disagree with the chunks";
        return false;
    }
    return true;
}

// Files give name[data] and folders name{children} with single spaces between, so an unnamed root
// holding sub and last reads {sub{deep[D]} last[L]}. Attributes are left out, and a comparison of
// this text won't notice them.
std::string Describe(Entry const& entry)
{
    if (!entry.directory)
        return entry.name + "[" + entry.data + "]";
    std::string text = entry.name + "{";
    for (std::size_t i = 0; i < entry.children.size(); ++i)
        text += (i ? " " : "") + Describe(entry.children[i]);
    return text + "}";
}

}

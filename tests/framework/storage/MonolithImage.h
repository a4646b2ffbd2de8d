#pragma once

// A Monolith archive described as a tree of folders and files, laid out and read back by test
// code that shares nothing with the library: the independent reader and writer that the
// archive engine's bytes are checked against.

#include "ZobrImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MonolithImage {

struct Entry {
    bool directory = true;
    std::string name;
    std::uint32_t attributes = 7;
    std::string data;             // a file's bytes
    std::vector<Entry> children;  // a folder's entries, in chunk order
};

Entry FolderEntry(std::string name, std::vector<Entry> children = {}, std::uint32_t attributes = 7);
Entry FileEntry(std::string name, std::string data = {}, std::uint32_t attributes = 7);

// The serialised tree of root (name units, sizes from the contents), in either byte order.
std::vector<std::uint8_t> TreeBytes(Entry const& root, bool littleEndian = false);
// The root chunk (1,1): descriptor (version, flags), root directory chunk, tree chunk holding
// tree (TreeBytes of root when empty).
ZobrImage::Chunk RootChunk(Entry const& root, bool littleEndian = false, std::uint16_t version = 1,
                           std::vector<std::uint8_t> tree = {});
// A whole container holding that root chunk.
std::vector<std::uint8_t> Archive(Entry const& root, bool littleEndian = false);

// Reads an archive container back: false with the reason when its layout, its CRCs or the
// agreement of tree and chunks is wrong.
bool Parse(std::vector<std::uint8_t> const& bytes, Entry& root, std::string& why);
// A text of the tree for comparisons: "{a.txt[abc] sub{}}" (file bytes, folder contents).
std::string Describe(Entry const& entry);

}

#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrChunk.h"

#include <cstdint>

namespace Ravo::Omk {

// The descriptor chunk (1,2) of an archive: six bytes, always big-endian, holding the
// version (u16, 1) and the flags (u32; bit 0: the tree is little-endian).
class MonolithStorageEngine::MonolithDescriptorChunk : public ZobrChunk {
public:
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::uint32_t kLittleEndianTree = 1;

    // A child (1,2) of root (not owned), with flags 1.
    explicit MonolithDescriptorChunk(MonolithChunk& root);
    ~MonolithDescriptorChunk() override;

    // Loads the version and flags; a field that the data cannot hold stays 0. True.
    bool OnOpened(std::uint64_t dataOffset) override;

    // 0 until loaded.
    std::uint16_t Version() const { return m_version; }
    std::uint32_t DescriptorFlags() const { return m_descriptorFlags; }
    MonolithChunk* Root() const { return m_root; }

private:
    std::uint16_t m_version = 0;
    std::uint32_t m_descriptorFlags = 0;
    MonolithChunk* m_root;
};

}

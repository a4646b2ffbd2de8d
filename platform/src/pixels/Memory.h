#pragma once
// Owned pixel memory: rows 64-byte aligned at the start, the pitch a multiple of 16,
// zeroed when made.

#include "pixels/Blitter.h"

#include <cstdint>
#include <memory>

namespace plat::pixels {

class Memory {
public:
    // Null when the size is not positive or the memory cannot be had.
    static std::shared_ptr<Memory> Make(int width, int height, Layout const& layout);
    ~Memory();
    Memory(Memory const&) = delete;
    Memory& operator=(Memory const&) = delete;

    Buffer View(Palette palette = {}) const { return Buffer { m_bytes, m_pitch, m_width, m_height, m_layout, palette }; }
    std::uint8_t* Bytes() const { return m_bytes; }
    long Pitch() const { return m_pitch; }
    void Zero();

private:
    Memory() = default;

    std::uint8_t* m_bytes = nullptr;
    long m_pitch = 0;
    int m_width = 0;
    int m_height = 0;
    Layout m_layout;
};

// The bytes a row of width pixels takes, rounded up to a whole byte.
long RowBytes(int width, int bits);

}

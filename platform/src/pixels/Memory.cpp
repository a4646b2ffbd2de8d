/*
 * Allocates zeroed pixel memory that a shared Memory object owns and frees with its last holder.
 */
#include "pixels/Memory.h"

#include <cstdlib>
#include <cstring>

namespace plat::pixels {

long RowBytes(int width, int bits)
{
    return (static_cast<long>(width) * bits + 7) / 8;
}

std::shared_ptr<Memory> Memory::Make(int width, int height, Layout const& layout)
{
    if (width <= 0 || height <= 0 || layout.bits <= 0)
        return nullptr;
    // Five 24-bit pixels take 15 bytes and get a pitch of 16.
    long const pitch = (RowBytes(width, layout.bits) + 15) / 16 * 16;
    // aligned_alloc wants a size that is a multiple of the alignment, hence this second rounding,
    // to 64.
    std::size_t const size = (static_cast<std::size_t>(pitch) * height + 63) / 64 * 64;
    auto* bytes = static_cast<std::uint8_t*>(std::aligned_alloc(64, size));
    if (bytes == nullptr)
        return nullptr;
    std::shared_ptr<Memory> memory(new Memory);
    memory->m_bytes = bytes;
    memory->m_pitch = pitch;
    memory->m_width = width;
    memory->m_height = height;
    memory->m_layout = layout;
    memory->Zero();
    return memory;
}

Memory::~Memory()
{
    std::free(m_bytes);
}

void Memory::Zero()
{
    std::memset(m_bytes, 0, static_cast<std::size_t>(m_pitch) * m_height);
}

}

/*
 * Keeps a container's bytes in a vector and checks each range before copying; a write that runs
 * past the end grows the vector through SetSize.
 */
#include "framework/storage/MemoryZobrStore.h"

#include <cstring>
#include <utility>

namespace Ravo::Omk {

MemoryZobrStore::MemoryZobrStore(String name, std::vector<std::uint8_t> bytes, bool writeable)
    : m_name(std::move(name)), m_bytes(std::move(bytes)), m_writeable(writeable)
{
}

bool MemoryZobrStore::SetSize(std::uint64_t size)
{
    // Only growth is held to the capacity: with 10 bytes held and a capacity of 4, a size of 8
    // succeeds and 12 fails.
    if (!m_writeable || (size > m_bytes.size() && size > m_capacity) || size > m_bytes.max_size())
        return false;
    m_bytes.resize(size);
    return true;
}

bool MemoryZobrStore::Read(std::uint64_t offset, std::uint64_t length, void* buffer)
{
    // Subtracting after the offset check avoids a sum that could wrap.
    if (offset > m_bytes.size() || length > m_bytes.size() - offset)
        return false;
    if (length)
        std::memcpy(buffer, m_bytes.data() + offset, length);
    return true;
}

bool MemoryZobrStore::Write(std::uint64_t offset, std::uint64_t length, void const* buffer)
{
    if (!m_writeable || offset > m_bytes.size() || length > std::numeric_limits<std::uint64_t>::max() - offset)
        return false;
    if (length > m_bytes.size() - offset && !SetSize(offset + length))
        return false;
    if (length)
        std::memcpy(m_bytes.data() + offset, buffer, length);
    return true;
}

}

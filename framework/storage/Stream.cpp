/*
 * Moves integers and byte runs between a caller's buffer and variables, advancing one shared
 * position. The fixed-width operations all end in ReadValue or WriteValue, which check the room
 * first and move the position last, so a refused call leaves it unchanged.
 */
#include "framework/storage/Stream.h"

#include <cstring>

namespace Ravo::Omk {

Stream::Stream(void* data, std::uint64_t size, bool swap)
    : m_data(static_cast<std::uint8_t*>(data)), m_size(data ? size : 0), m_swap(swap), m_writable(true)
{
}

Stream::Stream(void const* data, std::uint64_t size, bool swap)
    : m_data(static_cast<std::uint8_t*>(const_cast<void*>(data))), m_size(data ? size : 0), m_swap(swap),
      m_writable(false)
{
}

// Values are assembled byte by byte so that the order does not depend on the machine's.
std::uint32_t Stream::ReadValue(std::uint64_t& out, std::uint32_t width)
{
    out = 0;
    if (!Fits(width))
        return 0;
    std::uint8_t const* bytes = m_data + m_position;
    for (std::uint32_t i = 0; i < width; ++i) {
        // The bytes 12 34 (hex) take shifts 8 and 0 with swap, giving 0x1234, and shifts 0 and 8
        // without, giving 0x3412.
        std::uint32_t const shift = m_swap ? 8 * (width - 1 - i) : 8 * i;
        out |= std::uint64_t(bytes[i]) << shift;
    }
    m_position += width;
    return width;
}

std::uint32_t Stream::WriteValue(std::uint64_t value, std::uint32_t width)
{
    if (!m_writable || !Fits(width))
        return 0;
    std::uint8_t* bytes = m_data + m_position;
    for (std::uint32_t i = 0; i < width; ++i) {
        std::uint32_t const shift = m_swap ? 8 * (width - 1 - i) : 8 * i;
        // The cast keeps the low eight bits of the shifted value.
        bytes[i] = std::uint8_t(value >> shift);
    }
    m_position += width;
    return width;
}

std::uint32_t Stream::ReadU8(std::uint8_t& out)
{
    return ReadNarrow(out);
}

std::uint32_t Stream::ReadU16(std::uint16_t& out)
{
    return ReadNarrow(out);
}

std::uint32_t Stream::ReadU32(std::uint32_t& out)
{
    return ReadNarrow(out);
}

std::uint32_t Stream::ReadU64(std::uint64_t& out)
{
    return ReadValue(out, 8);
}

std::uint32_t Stream::ReadBytes(void* destination, std::uint32_t count)
{
    if (count == 0 || !Fits(count))
        return 0;
    std::memcpy(destination, m_data + m_position, count);
    // Moving only after Fits keeps the position within the size, so the subtraction in Fits cannot
    // wrap.
    m_position += count;
    return count;
}

std::uint32_t Stream::WriteU8(std::uint8_t value)
{
    return WriteValue(value, 1);
}

std::uint32_t Stream::WriteU16(std::uint16_t value)
{
    return WriteValue(value, 2);
}

std::uint32_t Stream::WriteU32(std::uint32_t value)
{
    return WriteValue(value, 4);
}

std::uint32_t Stream::WriteU64(std::uint64_t value)
{
    return WriteValue(value, 8);
}

std::uint32_t Stream::WriteBytes(void const* source, std::uint32_t count)
{
    if (!m_writable || count == 0 || !Fits(count))
        return 0;
    std::memcpy(m_data + m_position, source, count);
    m_position += count;
    return count;
}

}

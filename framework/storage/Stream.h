#pragma once

#include <cstdint>

namespace Ravo::Omk {

// Reads and writes fixed-width unsigned values and byte runs in a buffer that the caller
// owns. Values are big-endian while the swap flag is set, little-endian otherwise. Every
// operation either transfers all its bytes or changes nothing, so the stream never touches
// a byte outside [data, data + size).
class Stream {
public:
    // A stream over size bytes at data (not owned), at position 0.
    Stream(void* data, std::uint64_t size, bool swap);
    // A read-only stream: the write operations refuse and return 0.
    Stream(void const* data, std::uint64_t size, bool swap);
    virtual ~Stream() = default;

    // Each read returns the bytes read (its width or count), or 0 when the value does not fit
    // in what remains; a refused value read sets out to 0; a refused run leaves destination as it was.
    std::uint32_t ReadU8(std::uint8_t& out);
    std::uint32_t ReadU16(std::uint16_t& out);
    std::uint32_t ReadU32(std::uint32_t& out);
    std::uint32_t ReadU64(std::uint64_t& out);
    // Copies count bytes unchanged; 0 for a count of 0.
    std::uint32_t ReadBytes(void* destination, std::uint32_t count);

    // Each write returns the bytes written, or 0 (nothing stored) when they do not fit.
    std::uint32_t WriteU8(std::uint8_t value);
    std::uint32_t WriteU16(std::uint16_t value);
    std::uint32_t WriteU32(std::uint32_t value);
    std::uint32_t WriteU64(std::uint64_t value);
    // Copies count bytes unchanged; 0 for a count of 0.
    std::uint32_t WriteBytes(void const* source, std::uint32_t count);

    // The offset of the next byte to transfer; never beyond Size().
    std::uint64_t Position() const { return m_position; }
    // The number of bytes the stream may touch.
    std::uint64_t Size() const { return m_size; }
    // The bytes not yet transferred.
    std::uint64_t Remaining() const { return m_size - m_position; }
    // True while multi-byte values are big-endian.
    bool Swap() const { return m_swap; }
    // Changes the byte order of the following operations.
    void SetSwap(bool swap) { m_swap = swap; }

private:
    bool Fits(std::uint64_t count) const { return count <= m_size - m_position; }
    std::uint32_t ReadValue(std::uint64_t& out, std::uint32_t width);
    template <typename T>
    std::uint32_t ReadNarrow(T& out)
    {
        std::uint64_t value;
        std::uint32_t const read = ReadValue(value, sizeof(T));
        out = T(value);
        return read;
    }
    std::uint32_t WriteValue(std::uint64_t value, std::uint32_t width);

    std::uint8_t* m_data;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
    bool m_swap;
    bool m_writable;
};

// The value with its four bytes in reverse order.
constexpr std::uint32_t SwapBytes32(std::uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// The value with its eight bytes in reverse order.
constexpr std::uint64_t SwapBytes64(std::uint64_t value)
{
    return (std::uint64_t(SwapBytes32(std::uint32_t(value))) << 32) | SwapBytes32(std::uint32_t(value >> 32));
}

}

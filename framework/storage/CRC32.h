#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The 256 entries of the reflected CRC-32 table (polynomial 0xEDB88320): entry i is byte i
// shifted right eight times, XORed with the polynomial after every shift that drops a 1.
constexpr std::array<std::uint32_t, 256> BuildCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
        table[i] = entry;
    }
    return table;
}

// The shared table, built by the compiler.
inline constexpr std::array<std::uint32_t, 256> kCrcTable = BuildCrcTable();

// The standard CRC-32 (as in zlib and PNG): initial value all ones, one table step per byte,
// final complement. The CRC-32 of no bytes is 0.
class CRC32 {
public:
    CRC32() = default;
    virtual ~CRC32() = default;

    // Feeds one byte.
    void Update(std::uint8_t byte) { m_state = (m_state >> 8) ^ kCrcTable[(m_state ^ byte) & 0xFF]; }
    // Feeds count bytes; the same result as feeding them one at a time, several bytes per step.
    void Update(void const* bytes, std::size_t count);
    // The checksum of the bytes fed so far.
    std::uint32_t Value() const { return ~m_state; }

private:
    std::uint32_t m_state = 0xFFFFFFFFu;
};

#include "framework/storage/CRC32.h"

#include "framework/storage/CRC32Forms.h"

namespace {

// Slicing by sixteen: table k gives the CRC contribution of a byte followed by k zero bytes, so
// sixteen independent table lookups advance the state over sixteen bytes at once.
using SliceTables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr SliceTables BuildSliceTables()
{
    SliceTables tables{};
    tables[0] = kCrcTable;
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ kCrcTable[tables[k - 1][i] & 0xFF];
    return tables;
}

constexpr SliceTables kSliceTables = BuildSliceTables();

// Assembled byte by byte: the order of the machine does not matter, and compilers turn it into one load.
inline std::uint32_t LoadLittle32(std::uint8_t const* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

using Advance = std::uint32_t (*)(std::uint32_t, std::uint8_t const*, std::size_t);

Advance ChooseAdvance()
{
    return CrcFoldingAvailable() ? AdvanceCrcByFolding : AdvanceCrcByTable;
}

}

std::uint32_t AdvanceCrcByTable(std::uint32_t state, std::uint8_t const* next, std::size_t count)
{
    auto const& t = kSliceTables;
    for (; count >= 16; count -= 16, next += 16) {
        std::uint32_t const a = LoadLittle32(next) ^ state;
        std::uint32_t const b = LoadLittle32(next + 4);
        std::uint32_t const c = LoadLittle32(next + 8);
        std::uint32_t const d = LoadLittle32(next + 12);
        state = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
                t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
                t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
                t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    }
    for (; count > 0; --count, ++next)
        state = (state >> 8) ^ kCrcTable[(state ^ *next) & 0xFF];
    return state;
}

void CRC32::Update(void const* bytes, std::size_t count)
{
    static Advance const advance = ChooseAdvance();
    m_state = advance(m_state, static_cast<std::uint8_t const*>(bytes), count);
}

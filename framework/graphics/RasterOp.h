#pragma once

#include <cstdint>

namespace Ravo::Omk {

// The sixteen raster operations are numbered by their truth table: for a source bit
// P and a destination bit D, operation k gives bit ((1 - P) * 2 + (1 - D)) of k.
inline constexpr std::uint32_t kRasterOpCount = 16;
// The source replaces the destination.
inline constexpr std::uint32_t kRasterOpCopy = 3;
// The destination stays.
inline constexpr std::uint32_t kRasterOpDestination = 5;

// The operation applied bit by bit to source and destination; only the low 4 bits of
// the operation count.
constexpr std::uint32_t ApplyRasterOp(std::uint32_t op, std::uint32_t source, std::uint32_t destination)
{
    std::uint32_t result = 0;
    if (op & 1)
        result |= source & destination;
    if (op & 2)
        result |= source & ~destination;
    if (op & 4)
        result |= ~source & destination;
    if (op & 8)
        result |= ~source & ~destination;
    return result;
}

static_assert(ApplyRasterOp(kRasterOpCopy, 0x5A, 0x0F) == 0x5A);
static_assert(ApplyRasterOp(kRasterOpDestination, 0x5A, 0x0F) == 0x0F);
static_assert(ApplyRasterOp(6, 0x5A, 0x0F) == 0x55);

}

#pragma once

#include "framework/graphics/images/PixelRowWriter.h"

#include <cstdint>
#include <cstring>

// The row converters that every codec shares, and the unaligned loads and stores they
// are built from (pixel values little-endian, as the graphics hold them).
namespace Ravo::Omk {

inline std::uint32_t Load16(std::uint8_t const* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

inline std::uint32_t Load32(std::uint8_t const* p)
{
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

inline void Store16(std::uint8_t* p, std::uint32_t value)
{
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
}

inline void Store24(std::uint8_t* p, std::uint32_t value)
{
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
    p[2] = std::uint8_t(value >> 16);
}

inline void Store32(std::uint8_t* p, std::uint32_t value)
{
    std::memcpy(p, &value, 4);
}

// 8-bit indices copied.
void IndexToIndex8(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
// 8-bit indices to the table's pixels: 16 bits, 3 bytes, 32 bits.
void IndexToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
void IndexToPixel24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
void IndexToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
// 16-bit pixels of the writer's source channels to bytes red, green, blue.
void Pixel16ToRgb24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
// Bytes blue, green, red copied.
void Bgr24Copy(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
// Bytes blue, green, red to red, green, blue.
void Bgr24ToRgb24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
// 32-bit pixels, blue in bits 0-7, to bytes red, green, blue.
void Bgrx32ToRgb24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);

}

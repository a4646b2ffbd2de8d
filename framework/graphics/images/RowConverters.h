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

// count pixels of bytesPerPixel bytes copied.
inline void CopyPixels(std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count, std::size_t bytesPerPixel)
{
    std::memcpy(destination + std::size_t(destinationX) * bytesPerPixel, source + std::size_t(sourceX) * bytesPerPixel,
        std::size_t(count) * bytesPerPixel);
}

// count pixels of 4 bytes to 3 bytes: source bytes first, 1 and last, the fourth dropped.
template <std::size_t First, std::size_t Last>
void Take24From32(std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 3;
    std::uint8_t const* in = source + std::size_t(sourceX) * 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i * 3] = in[i * 4 + First];
        out[i * 3 + 1] = in[i * 4 + 1];
        out[i * 3 + 2] = in[i * 4 + Last];
    }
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

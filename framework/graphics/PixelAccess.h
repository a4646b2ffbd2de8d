#pragma once

#include "framework/graphics/PixelFormat.h"

#include <cstdint>
#include <cstring>

namespace Ravo::Omk {

// Reading and writing one pixel of a row by its depth code: at 1 bit the leftmost pixel
// is the highest bit of its byte, at 2 bits the pixels sit at shifts 6, 4, 2 and 0, at
// 4 bits an even pixel is the high nibble; 24-bit pixels are three bytes, the lowest
// first, and 16- and 32-bit pixels are words in the machine's order. Writing touches only
// the pixel's own bits; an unknown depth reads 0 and writes nothing.

inline std::uint32_t ReadPixel(std::uint8_t const* row, std::uint32_t x, std::uint32_t depth)
{
    switch (depth) {
    case kDepth1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case kDepth2: return (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
    case kDepth4: return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
    case kDepth8: return row[x];
    case kDepth16: {
        std::uint16_t value = 0;
        std::memcpy(&value, row + 2 * std::size_t(x), 2);
        return value;
    }
    case kDepth24: {
        std::uint8_t const* bytes = row + 3 * std::size_t(x);
        return bytes[0] | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16;
    }
    case kDepth32: {
        std::uint32_t value = 0;
        std::memcpy(&value, row + 4 * std::size_t(x), 4);
        return value;
    }
    default: return 0;
    }
}

inline void WritePixel(std::uint8_t* row, std::uint32_t x, std::uint32_t depth, std::uint32_t pixel)
{
    auto const setBits = [&](std::uint32_t byte, std::uint32_t shift, std::uint32_t mask) {
        row[byte] = std::uint8_t((row[byte] & ~(mask << shift)) | (pixel & mask) << shift);
    };
    switch (depth) {
    case kDepth1: setBits(x / 8, 7 - x % 8, 1); break;
    case kDepth2: setBits(x / 4, 6 - 2 * (x % 4), 3); break;
    case kDepth4: setBits(x / 2, x % 2 == 0 ? 4 : 0, 0xF); break;
    case kDepth8: row[x] = std::uint8_t(pixel); break;
    case kDepth16: {
        auto const value = std::uint16_t(pixel);
        std::memcpy(row + 2 * std::size_t(x), &value, 2);
        break;
    }
    case kDepth24: {
        std::uint8_t* bytes = row + 3 * std::size_t(x);
        bytes[0] = std::uint8_t(pixel);
        bytes[1] = std::uint8_t(pixel >> 8);
        bytes[2] = std::uint8_t(pixel >> 16);
        break;
    }
    case kDepth32: std::memcpy(row + 4 * std::size_t(x), &pixel, 4); break;
    default: break;
    }
}

}

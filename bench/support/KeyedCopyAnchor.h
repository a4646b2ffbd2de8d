#pragma once
// The anchor of the keyed blits: a plain loop over pixel words of the picture's width
// (16 or 32 bits) that keeps the destination pixel where the source is the key, written
// without a jump so that the compiler vectorises it on lanes of the pixel's width.

#include <cstddef>
#include <cstdint>

template <class Pixel>
void KeyedCopyRows(std::uint8_t* destination, std::ptrdiff_t destinationPitch, std::uint8_t const* source,
    std::ptrdiff_t sourcePitch, std::int32_t width, std::int32_t height, Pixel key)
{
    for (std::int32_t y = 0; y < height; ++y) {
        auto* to = reinterpret_cast<Pixel*>(destination + y * destinationPitch);
        auto const* from = reinterpret_cast<Pixel const*>(source + y * sourcePitch);
        for (std::int32_t x = 0; x < width; ++x)
            to[x] = from[x] == key ? to[x] : from[x];
    }
}

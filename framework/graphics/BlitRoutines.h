#pragma once
// The specialised blit routines of the blit table and what they share: the lock and the
// walk over the clipped area.

#include "framework/graphics/BlitEffect.h"
#include "framework/graphics/GraphicHandle.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Ravo::Omk {

// 8-bit indexed to 8-bit indexed: the operations act on palette colours.
bool PaletteBlit(BlitEffect& effect);
// 8-bit indexed to direct colour through a table of the 256 converted palette entries.
bool IndexedTo16Blit(BlitEffect& effect);
bool IndexedTo24Blit(BlitEffect& effect);
bool IndexedTo32Blit(BlitEffect& effect);
// The 16-bit pairs of 5-5-5 and 5-6-5.
bool Blit555To555(BlitEffect& effect);
bool Blit555To565(BlitEffect& effect);
bool Blit565To555(BlitEffect& effect);
bool Blit565To565(BlitEffect& effect);
// 24-bit to 16-bit, bytes blue, green, red (format 9) or red, green, blue (format 10).
bool BlitBGR24To16(BlitEffect& effect);
bool BlitRGB24To16(BlitEffect& effect);

// The locked area of a blit. When source and destination are one picture and the
// areas overlap, the walk goes so that every source pixel is read before it is
// written: rows bottom-up (negative pitches) when the destination lies lower, and the
// columns right to left when it lies on the same rows further right.
struct BlitArea {
    std::uint8_t* destination = nullptr;
    std::ptrdiff_t destinationPitch = 0;
    std::uint8_t const* source = nullptr;
    std::ptrdiff_t sourcePitch = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool columnsBackwards = false;
};

// Locks the destination, then the source, runs rows(area) and unlocks in reverse. False
// when a lock fails or the pixels are not available.
template <class Rows>
bool WithLockedArea(BlitEffect& effect, std::uint32_t destinationBytes, std::uint32_t sourceBytes, Rows&& rows)
{
    GraphicHandle* destination = effect.Target();
    GraphicHandle* source = effect.Source();
    if (!destination->Lock())
        return false;
    if (!source->Lock()) {
        destination->Unlock();
        return false;
    }
    bool drawn = false;
    std::uint8_t* destinationBits = destination->GetBits();
    std::uint8_t const* sourceBits = source->GetBits();
    if (destinationBits && sourceBits) {
        Rect const& s = effect.SourceRect();
        Rect const& d = effect.DestinationRect();
        BlitArea area;
        area.width = s.right - s.left;
        area.height = s.bottom - s.top;
        area.destinationPitch = destination->GetPitch();
        area.sourcePitch = source->GetPitch();
        std::ptrdiff_t firstDestinationRow = d.top;
        std::ptrdiff_t firstSourceRow = s.top;
        if (destination == source && d.top > s.top) {
            firstDestinationRow += area.height - 1;
            firstSourceRow += area.height - 1;
            area.destinationPitch = -area.destinationPitch;
            area.sourcePitch = -area.sourcePitch;
        }
        area.columnsBackwards = destination == source && d.top == s.top && d.left > s.left;
        area.destination = destinationBits + firstDestinationRow * destination->GetPitch()
            + std::ptrdiff_t(d.left) * destinationBytes;
        area.source = sourceBits + firstSourceRow * source->GetPitch() + std::ptrdiff_t(s.left) * sourceBytes;
        rows(area);
        drawn = true;
    }
    source->Unlock();
    destination->Unlock();
    return drawn;
}

// Calls row(destination, source, count) for every row of the area: once for the whole
// row, or pixel by pixel from the right when the columns go backwards.
template <class Row>
void WalkRows(BlitArea const& area, std::uint32_t destinationBytes, std::uint32_t sourceBytes, Row&& row)
{
    std::uint8_t* destination = area.destination;
    std::uint8_t const* source = area.source;
    for (std::int32_t i = 0; i < area.height;
         ++i, destination += area.destinationPitch, source += area.sourcePitch) {
        if (!area.columnsBackwards) {
            row(destination, source, area.width);
            continue;
        }
        for (std::int32_t j = area.width - 1; j >= 0; --j)
            row(destination + std::ptrdiff_t(j) * destinationBytes, source + std::ptrdiff_t(j) * sourceBytes, 1);
    }
}

// Pixel words in memory, in the machine's order; 24-bit pixels are three bytes, the
// lowest first.
template <std::uint32_t Bytes>
struct PixelWord;

template <>
struct PixelWord<1> {
    using Type = std::uint8_t;
    static Type Load(std::uint8_t const* at) { return *at; }
    static void Store(std::uint8_t* at, Type value) { *at = value; }
};

template <>
struct PixelWord<2> {
    using Type = std::uint16_t;
    static Type Load(std::uint8_t const* at)
    {
        Type value;
        std::memcpy(&value, at, 2);
        return value;
    }
    static void Store(std::uint8_t* at, Type value) { std::memcpy(at, &value, 2); }
};

template <>
struct PixelWord<3> {
    using Type = std::uint32_t;
    static Type Load(std::uint8_t const* at) { return at[0] | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16; }
    static void Store(std::uint8_t* at, Type value)
    {
        at[0] = std::uint8_t(value);
        at[1] = std::uint8_t(value >> 8);
        at[2] = std::uint8_t(value >> 16);
    }
};

template <>
struct PixelWord<4> {
    using Type = std::uint32_t;
    static Type Load(std::uint8_t const* at)
    {
        Type value;
        std::memcpy(&value, at, 4);
        return value;
    }
    static void Store(std::uint8_t* at, Type value) { std::memcpy(at, &value, 4); }
};

}

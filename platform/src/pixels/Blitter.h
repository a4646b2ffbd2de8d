#pragma once
// The layer's pixel kernels: fills and blits on memory in any layout, with a source
// colour key, nearest-neighbour stretching, conversion between layouts and the ternary
// raster operations. DirectDraw's Blt and GDI's BitBlt, StretchBlt and FillRect all run
// here.

#include "pixels/Layout.h"

#include <win32/base.h>

#include <cstdint>

namespace plat::pixels {

// Pixel memory: row y starts at pixels + y * pitch (a negative pitch for rows stored
// bottom-up).
struct Buffer {
    std::uint8_t* pixels = nullptr;
    long pitch = 0;
    int width = 0;
    int height = 0;
    Layout layout;
    Palette palette;

    std::uint8_t* Row(int y) const { return pixels + static_cast<long>(y) * pitch; }
    RECT Bounds() const { return RECT { 0, 0, width, height }; }
};

// The index byte of a ternary raster operation (bits 16 to 23 of its code).
inline constexpr std::uint8_t kRopCopy = 0xCC;

struct BlitOptions {
    // Source pixels equal to the key (compared in the source's bits) are left out; a key
    // with bits above the source's depth never matches.
    bool keyed = false;
    std::uint32_t key = 0;
    std::uint8_t rop = kRopCopy;
};

// Whether a raster operation's result depends on the source, and on the pattern.
constexpr bool RopReadsSource(std::uint8_t rop) { return ((rop >> 2) & 0x3) != (rop & 0x3); }
constexpr bool RopReadsPattern(std::uint8_t rop) { return ((rop >> 4) & 0xF) != (rop & 0xF); }

// Combines the raw values of source and destination by a raster operation's index byte;
// the pattern counts as 0.
std::uint32_t CombineRop(std::uint8_t rop, std::uint32_t source, std::uint32_t destination);

// Fills the part of rect inside clip and the buffer with the operation of value (as the
// source) on the destination pixels.
void Fill(Buffer const& destination, RECT const& rect, RECT const& clip, std::uint32_t value, std::uint8_t rop = kRopCopy);

// Blits sourceRect to destinationRect; rectangles of different sizes stretch by the
// nearest pixel, source column sourceRect.left + dx * sourceWidth / destinationWidth for
// destination column dx. Only destination pixels inside clip (and the buffer) change;
// which source pixel each takes does not depend on the clip. The source rectangle must
// lie in the source buffer. Overlapping memory gives what a copy through a spare buffer
// would. Layouts that differ are converted through 0xAARRGGBB before the operation.
// False when sourceRect leaves the source or a rectangle is empty or inverted.
bool Blit(Buffer const& destination, RECT const& destinationRect, RECT const& clip, Buffer const& source,
    RECT const& sourceRect, BlitOptions const& options);

// An 8-bit coverage mask (0 leaves a pixel, 255 covers it), rows from the top.
struct Mask {
    std::uint8_t const* coverage = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Blends the colour (0x00RRGGBB) over the destination by the mask, whose top-left
// pixel lands on (x, y); only pixels inside clip and the buffer change.
void BlendMask(Buffer const& destination, int x, int y, Mask const& mask, RECT const& clip, std::uint32_t rgb);

RECT Intersect(RECT const& a, RECT const& b);
bool IsEmpty(RECT const& rect);

}

/*
 * Computes the expected result of fills and blits one pixel at a time, so that real drawing code
 * can be compared with it. ModelRead unpacks a surface into one raw value per pixel, ModelBlt and
 * ModelFill change those values, and ModelWrite packs them again. Colours pass between layouts
 * through 8-bit-per-channel ARGB: ModelToArgb widens, ModelFromArgb narrows or searches the
 * palette. Raster operations work on raw destination values, and results are cut to the pixel's
 * bits.
 */
#pragma once
// A slow, plain model of the layer's pixel rules, written apart from the layer's
// kernels: pictures as one raw value per pixel, conversion channel by channel and bit
// by bit, and raster operations by their truth tables.

#include <win32/base.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace test {

// How a raw pixel is read: its size in bits and a mask for each channel. A layout whose three
// colour masks are all 0 is a palette layout, and its pixels are indices.
struct ModelLayout {
    int bits = 0;
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
    // 0x00RRGGBB entries of a palette layout.
    std::vector<std::uint32_t> palette;

    bool Indexed() const { return red == 0 && green == 0 && blue == 0; }
    // 32 bits needs its own case, as shifting a 32-bit value by 32 is undefined. 16 bits gives
    // 0xFFFF.
    std::uint32_t Mask() const { return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
    // Palettes are not compared: between two palette layouts of the same size, ModelBlt moves the
    // indices unchanged, even if their colours differ.
    bool SameStorage(ModelLayout const& other) const
    {
        return bits == other.bits && red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

struct ModelPicture {
    int width = 0;
    int height = 0;
    ModelLayout layout;
    std::vector<std::uint32_t> pixels;

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Widening repeats a channel's bits from the top: output bit i (from the top) is input
// bit i mod width. Narrowing keeps the top bits.
inline std::uint32_t ModelWiden(std::uint32_t value, int width)
{
    if (width == 0)
        return 0;
    if (width >= 8)
        return (value >> (width - 8)) & 0xFF;
    // For the 5-bit value 10110 the bits are taken in the order 4, 3, 2, 1, 0, 4, 3, 2, giving
    // 10110101, or 0xB5. Full scale stays full scale: 11111 becomes 0xFF.
    std::uint32_t wide = 0;
    for (int i = 0; i < 8; ++i) {
        int const from = width - 1 - (i % width);
        wide |= ((value >> from) & 1u) << (7 - i);
    }
    return wide;
}

inline std::uint32_t ModelChannel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    // The count of set bits serves as the channel's width, so a mask must be one unbroken run.
    // Mask 0x07E0 is 6 bits wide and is shifted down by 5.
    int const width = std::popcount(mask);
    return ModelWiden((pixel & mask) >> std::countr_zero(mask), width);
}

inline std::uint32_t ModelToArgb(ModelLayout const& layout, std::uint32_t pixel)
{
    // An index past the palette's end reads as opaque black. Without an alpha mask, a pixel counts
    // as opaque too.
    if (layout.Indexed())
        return pixel < layout.palette.size() ? 0xFF000000 | layout.palette[pixel] : 0xFF000000;
    std::uint32_t const alpha = layout.alpha != 0 ? ModelChannel(pixel, layout.alpha) : 0xFF;
    return alpha << 24 | ModelChannel(pixel, layout.red) << 16 | ModelChannel(pixel, layout.green) << 8 | ModelChannel(pixel, layout.blue);
}

inline std::uint32_t ModelPlace(std::uint32_t value8, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int const width = std::popcount(mask);
    // Up to 8 bits the low bits are dropped: 0xFF in 5 bits is 31. Wider channels are scaled so
    // that 255 reaches the maximum: in 10 bits 255 gives 1023 and 128 gives 513. The product needs
    // 64 bits for wide masks.
    std::uint32_t const narrow = width <= 8 ? value8 >> (8 - width) : static_cast<std::uint32_t>(std::uint64_t(value8) * ((1ull << width) - 1) / 255);
    return narrow << std::countr_zero(mask);
}

inline std::uint32_t ModelFromArgb(ModelLayout const& layout, std::uint32_t argb)
{
    if (layout.Indexed()) {
        // The nearest entry, the first of equals.
        std::uint32_t best = 0;
        // -1 marks that no entry has been measured yet. The strict comparison below keeps the
        // first of equal distances; alpha takes no part, and an empty palette gives index 0.
        long bestDistance = -1;
        for (std::size_t i = 0; i < layout.palette.size(); ++i) {
            long distance = 0;
            for (int shift : { 0, 8, 16 }) {
                long const d = long((layout.palette[i] >> shift) & 0xFF) - long((argb >> shift) & 0xFF);
                distance += d * d;
            }
            if (bestDistance < 0 || distance < bestDistance) {
                best = static_cast<std::uint32_t>(i);
                bestDistance = distance;
            }
        }
        return best;
    }
    return ModelPlace(argb >> 24 & 0xFF, layout.alpha) | ModelPlace(argb >> 16 & 0xFF, layout.red)
        | ModelPlace(argb >> 8 & 0xFF, layout.green) | ModelPlace(argb & 0xFF, layout.blue);
}

// Each result bit is the operation's truth-table bit at (source bit, destination bit),
// the pattern being 0.
inline std::uint32_t ModelRop(std::uint8_t rop, std::uint32_t source, std::uint32_t destination)
{
    std::uint32_t result = 0;
    for (int bit = 0; bit < 32; ++bit) {
        int const s = (source >> bit) & 1;
        int const d = (destination >> bit) & 1;
        // s * 2 + d picks one of the low four bits of rop. 0xCC has bits 2 and 3 set, so the
        // result is the source; 0x66 has bits 1 and 2 set, which is exclusive or.
        result |= static_cast<std::uint32_t>((rop >> (s * 2 + d)) & 1) << bit;
    }
    return result;
}

struct ModelBlit {
    bool keyed = false;
    std::uint32_t key = 0;
    std::uint8_t rop = 0xCC;
};

// The right and bottom edges lie outside, so a rectangle with equal edges holds no pixel.
inline bool ModelInside(int x, int y, RECT const& rect)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The blit onto `destination` from a copy of the source taken before it.
inline void ModelBlt(ModelPicture& destination, RECT const& to, RECT const& clip, ModelPicture const& source, RECT const& from,
    ModelBlit const& blit)
{
    // 64-bit sizes keep the products in the scaling below from overflowing. An empty target never
    // enters the loops, so dw and dh are not 0 where they divide.
    long long const dw = to.right - to.left;
    long long const dh = to.bottom - to.top;
    long long const sw = from.right - from.left;
    long long const sh = from.bottom - from.top;
    bool const convert = !destination.layout.SameStorage(source.layout);
    // A key with bits above the source's pixel size switches keying off instead of being cut to
    // fit: 0x10005 on a 16-bit source does not match pixel 5.
    bool const keyFits = (blit.key & ~source.layout.Mask()) == 0;
    for (int y = to.top; y < to.bottom; ++y) {
        for (int x = to.left; x < to.right; ++x) {
            if (!ModelInside(x, y, clip) || x < 0 || y < 0 || x >= destination.width || y >= destination.height)
                continue;
            // The position is scaled from the whole target rectangle, not the clipped part, so
            // clipping does not shift the picture. Stretching 3 columns to 5 reads columns 0, 0,
            // 1, 1, 2.
            int const sx = static_cast<int>(from.left + (x - to.left) * sw / dw);
            int const sy = static_cast<int>(from.top + (y - to.top) * sh / dh);
            std::uint32_t pixel = source.At(sx, sy);
            // The key is compared with the raw source pixel, before conversion could make
            // different colours equal.
            if (blit.keyed && keyFits && pixel == blit.key)
                continue;
            if (convert)
                pixel = ModelFromArgb(destination.layout, ModelToArgb(source.layout, pixel));
            // The mask removes bits that an inverting operation sets above the pixel: 0x55 turns
            // an 8-bit 0 into 0xFFFFFFFF, kept as 0xFF.
            destination.At(x, y) = ModelRop(blit.rop, pixel, destination.At(x, y)) & destination.layout.Mask();
        }
    }
}

// The value is a raw pixel of the destination's layout and takes the source's place in the
// operation; no colour is converted.
inline void ModelFill(ModelPicture& destination, RECT const& rect, RECT const& clip, std::uint32_t value, std::uint8_t rop)
{
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (ModelInside(x, y, clip) && x >= 0 && y >= 0 && x < destination.width && y < destination.height)
                destination.At(x, y) = ModelRop(rop, value & destination.layout.Mask(), destination.At(x, y)) & destination.layout.Mask();
        }
    }
}

// Raw pixels in packed rows as the layer stores them: low byte first, pixels below a
// byte from the high bits down.
inline std::uint32_t ModelLoad(std::uint8_t const* row, int x, int bits)
{
    if (bits >= 8) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits / 8; ++i)
            value |= std::uint32_t(row[x * (bits / 8) + i]) << (8 * i);
        return value;
    }
    // The leftmost pixel sits in the high bits. At 4 bits, x = 0 is shifted down by 4 and x = 1 by
    // 0; at 1 bit, x = 10 is in byte 1, shifted by 5. Sizes of 1, 2 and 4 never cross a byte.
    int const bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

inline void ModelStore(std::uint8_t* row, int x, int bits, std::uint32_t value)
{
    if (bits >= 8) {
        for (int i = 0; i < bits / 8; ++i)
            row[x * (bits / 8) + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return;
    }
    int const bit = x * bits;
    int const shift = 8 - bits - bit % 8;
    // Only this pixel's bits are replaced, and its neighbours in the byte stay. At 2 bits, x = 1
    // has shift 4 and mask 0x30.
    std::uint8_t const mask = static_cast<std::uint8_t>(((1u << bits) - 1) << shift);
    row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

// The pitch is the signed byte distance from one row to the next, and pixels points at row 0.
inline ModelPicture ModelRead(std::uint8_t const* pixels, long pitch, int width, int height, ModelLayout const& layout)
{
    ModelPicture picture { width, height, layout, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.At(x, y) = ModelLoad(pixels + y * pitch, x, layout.bits);
    }
    return picture;
}

// Padding after each row, and unused low bits in its last byte, keep what they held, so a
// comparison of whole buffers still sees them.
inline void ModelWrite(ModelPicture const& picture, std::uint8_t* pixels, long pitch)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            ModelStore(pixels + y * pitch, x, picture.layout.bits, picture.At(x, y));
    }
}

// Pseudo-random pixels where about one in four is `often`.
inline void ModelScramble(ModelPicture& picture, unsigned seed, std::uint32_t often)
{
    // The standard fixes this generator's sequence, so a seed gives the same picture on each run.
    std::mt19937 random(seed);
    for (auto& pixel : picture.pixels) {
        std::uint32_t const value = static_cast<std::uint32_t>(random());
        // The low two bits are 0 for about one value in four, which picks `often`; the others mix
        // the remaining bits.
        pixel = (value & 3) == 0 ? often & picture.layout.Mask() : (value >> 2 ^ value << 7) & picture.layout.Mask();
        if (picture.layout.Indexed() && !picture.layout.palette.empty())
            pixel %= static_cast<std::uint32_t>(picture.layout.palette.size());
    }
}

}

/*
 * Converts between depth codes, bit counts and byte counts, and fills the PixelFormat records that
 * pack and unpack colour values. One layout table serves both directions: SetFormat looks up an id
 * and hands the row's masks to SetMasks, which measures them and searches the same table to settle
 * the id. Indexed formats bypass the table and carry a palette size instead of masks. The
 * conversions at the end use only the shifts and losses that SetMasks measured, so they also work
 * for masks that no row names.
 */
#include "framework/graphics/PixelFormat.h"

#include <cstdlib>
#include <iterator>

namespace Ravo::Omk {

namespace {

// The direct-colour layouts that SetMasks recognises, first match first. The first row
// of each id is the one SetFormat builds. A row with any info matches whatever the
// alpha info holds; the others need the kind with both 12-bit values 0.
struct Layout {
    std::uint32_t id;
    std::uint32_t depth;
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
    // In the two rows with depth bits this mask covers the upper 16 bits of the word, which gives
    // an alpha loss of 8 - 16 = -8.
    std::uint32_t alpha;
    std::uint8_t kind;
    bool anyInfo;
};

constexpr Layout kLayouts[] = {
    { PixelFormat::kARGB4444, kDepth16, 0x0F00, 0x00F0, 0x000F, 0xF000, PixelFormat::AlphaInfo::kAlpha, false },
    { PixelFormat::kARGB1555, kDepth16, 0x7C00, 0x03E0, 0x001F, 0x8000, PixelFormat::AlphaInfo::kAlpha, false },
    { PixelFormat::kXRGB1555, kDepth16, 0x7C00, 0x03E0, 0x001F, 0, PixelFormat::AlphaInfo::kNoExtra, true },
    { PixelFormat::kRGB565, kDepth16, 0xF800, 0x07E0, 0x001F, 0, PixelFormat::AlphaInfo::kNoExtra, true },
    { PixelFormat::kRGB888, kDepth24, 0xFF0000, 0xFF00, 0xFF, 0, PixelFormat::AlphaInfo::kNoExtra, true },
    { PixelFormat::kBGR888, kDepth24, 0xFF, 0xFF00, 0xFF0000, 0, PixelFormat::AlphaInfo::kNoExtra, true },
    { PixelFormat::kXRGB8888, kDepth32, 0xFF0000, 0xFF00, 0xFF, 0, PixelFormat::AlphaInfo::kNoExtra, true },
    // The top byte named but without an extra kind counts as not used.
    { PixelFormat::kXRGB8888, kDepth32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, PixelFormat::AlphaInfo::kNoExtra, false },
    { PixelFormat::kXBGR8888, kDepth32, 0xFF, 0xFF00, 0xFF0000, 0, PixelFormat::AlphaInfo::kNoExtra, true },
    { PixelFormat::kXBGR8888, kDepth32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, PixelFormat::AlphaInfo::kNoExtra, false },
    { PixelFormat::kARGB8888, kDepth32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, PixelFormat::AlphaInfo::kAlpha, false },
    { PixelFormat::kABGR8888, kDepth32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, PixelFormat::AlphaInfo::kAlpha, false },
    { PixelFormat::kRGBA8888, kDepth32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, PixelFormat::AlphaInfo::kAlpha, false },
    { PixelFormat::kBGRA8888, kDepth32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, PixelFormat::AlphaInfo::kAlpha, false },
    { PixelFormat::kZRGB1555, kDepth32, 0x7C00, 0x03E0, 0x001F, 0xFFFF0000, PixelFormat::AlphaInfo::kDepthBits, false },
    { PixelFormat::kZRGB565, kDepth32, 0xF800, 0x07E0, 0x001F, 0xFFFF0000, PixelFormat::AlphaInfo::kDepthBits, false },
};

bool Matches(Layout const& layout, PixelFormat const& format)
{
    // All four masks must be equal, not merely overlap. The 1555 masks with alpha 0x8000 but no
    // extra kind match neither 16-bit 1555 row, so that format stays kOther.
    return layout.depth == format.depthCode && layout.red == format.redMask && layout.green == format.greenMask
        && layout.blue == format.blueMask && layout.alpha == format.alphaMask
        && (layout.anyInfo || format.alphaInfo.IsPlain(layout.kind));
}

// The position of the mask's lowest set bit and 8 minus the width of the run of ones
// there; bits above that run are ignored.
void MeasureMask(std::uint32_t mask, std::uint8_t& shift, std::int8_t& loss)
{
    shift = 0;
    loss = 8;
    // The test for 0 ends the loop for an absent channel, which keeps shift 0 and loss 8. For
    // 0x07E0 the loop stops at shift 5, and the six ones then bring the loss down to 2.
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1) != 0) {
        mask >>= 1;
        --loss;
    }
}

// A loss below 0 (a channel wider than a byte) widens where a positive one narrows.
std::uint64_t Narrow(std::uint64_t value, std::int8_t loss)
{
    return loss >= 0 ? value >> loss : value << -loss;
}

std::uint64_t Widen(std::uint64_t value, std::int8_t loss)
{
    return loss >= 0 ? value << loss : value >> -loss;
}

std::uint32_t ChannelToPixel(std::uint32_t byte, std::int8_t loss, std::uint8_t shift)
{
    // With the green mask 0x07E0, byte 0xFF becomes 0x3F and lands at 0x07E0. An absent channel
    // has loss 8, which shifts the whole byte out and adds nothing to the pixel.
    return std::uint32_t(Narrow(byte, loss) << shift);
}

std::uint32_t PixelToChannel(std::uint32_t pixel, std::int8_t loss, std::uint8_t shift)
{
    // The channels above this one are still present after the shift, and the final mask removes
    // them. For green of a 565 pixel 0xFFFF: 0x7FF, widened to 0x1FFC, masked to 0xFC.
    return std::uint32_t(Widen(pixel >> shift, loss) & 0xFF);
}

}

std::uint32_t DepthFromBitsPerPixel(std::uint32_t bits)
{
    switch (bits) {
    case 1: return kDepth1;
    case 2: return kDepth2;
    case 4: return kDepth4;
    case 8: return kDepth8;
    case 16: return kDepth16;
    case 24: return kDepth24;
    case 32: return kDepth32;
    default: return kNoDepth;
    }
}

std::uint32_t BitsPerPixelFromDepth(std::uint32_t depth)
{
    constexpr std::uint32_t kBits[] = { 0, 1, 2, 4, 8, 16, 24, 32 };
    // Codes above 7 must not index the table; code 0 reads its first entry, which is also 0.
    return depth < std::size(kBits) ? kBits[depth] : 0;
}

std::uint32_t BytesForPixels(std::uint32_t count, std::uint32_t depth)
{
    // The product is formed in 64 bits because a large count times 32 would overflow 32 bits.
    // Three 4-bit pixels are 12 bits and round up to 2 bytes.
    std::uint64_t const bits = std::uint64_t(count) * BitsPerPixelFromDepth(depth);
    return std::uint32_t((bits + 7) / 8);
}

std::uint32_t PixelsForBytes(std::int32_t bytes, std::uint32_t depth)
{
    std::uint32_t const bits = BitsPerPixelFromDepth(depth);
    if (bits == 0)
        return 0;
    // Widening before taking the magnitude keeps the most negative 32-bit pitch representable.
    std::uint64_t const magnitude = std::uint64_t(std::llabs(bytes));
    return std::uint32_t(magnitude * 8 / bits);
}

std::uint32_t BytesPerPixel(std::uint32_t depth)
{
    std::uint32_t const bits = BitsPerPixelFromDepth(depth);
    return bits == 0 ? 0 : (bits + 7) / 8;
}

std::uint32_t BytesForPixelOffset(std::uint32_t& count, std::uint32_t depth)
{
    std::uint32_t const bits = BitsPerPixelFromDepth(depth);
    if (bits == 0) {
        count = 0;
        return 0;
    }
    // Below 8 bits several pixels share a byte: 13 pixels at 2 bits give 3 whole bytes and leave
    // count at 1.
    if (bits < 8) {
        std::uint32_t const perByte = 8 / bits;
        std::uint32_t const bytes = count / perByte;
        count %= perByte;
        return bytes;
    }
    std::uint32_t const bytes = count * (bits / 8);
    count = 0;
    return bytes;
}

void PixelFormat::AlphaInfo::Set(std::uint32_t extraKind, std::uint32_t firstValue, std::uint32_t secondValue)
{
    kind = std::uint8_t(extraKind);
    first = std::uint16_t(firstValue & 0xFFF);
    second = std::uint16_t(secondValue & 0xFFF);
}

void PixelFormat::SetFormat(std::uint32_t id)
{
    ResetId();
    ClearAlphaKind();
    // The indexed ids have the same numbers as the depth codes 1 to 4, so the id is passed on as
    // the depth.
    if (id >= kIndexed1 && id <= kIndexed8) {
        SetIndexed(id);
        return;
    }
    for (Layout const& layout : kLayouts) {
        if (layout.id == id) {
            // The kind goes in with both 12-bit values 0, as the strict rows demand, so the search
            // in SetMasks arrives at the same id again.
            SetMasks(layout.depth, layout.red, layout.green, layout.blue, layout.alpha, AlphaInfo(layout.kind));
            return;
        }
    }
    Clear();
}

void PixelFormat::SetIndexed(std::uint32_t depth)
{
    if (depth < kDepth1 || depth > kDepth32) {
        Clear();
        return;
    }
    Clear();
    depthCode = depth;
    // Depth codes from 5 up coincide with direct-colour ids, kDepth16 with kARGB4444 for one, so
    // they must not be stored as the id.
    formatId = depth <= kDepth8 ? depth : kOther;
    // A 32-bit index would need 2^32 entries, which the count cannot hold: it stops
    // at the largest count.
    std::uint32_t const bits = BitsPerPixelFromDepth(depth);
    // Shifting a 32-bit one by 32 is undefined, hence the test before the shift.
    paletteSize = bits < 32 ? std::uint32_t(1) << bits : 0xFFFFFFFF;
}

void PixelFormat::SetMasks(std::uint32_t depth, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
    std::uint32_t alpha, AlphaInfo info)
{
    if (depth < kDepth1 || depth > kDepth32) {
        Clear();
        return;
    }
    // Matches reads the record itself, so the info, masks and depth must be stored before the
    // search below.
    alphaInfo = info;
    redMask = red;
    greenMask = green;
    blueMask = blue;
    alphaMask = alpha;
    depthCode = depth;
    // Stands as the result when no row matches.
    formatId = kOther;
    // Clears what an earlier indexed format left, since IsPaletted looks only at this size.
    paletteSize = 0;
    MeasureMask(red, redShift, redLoss);
    MeasureMask(green, greenShift, greenLoss);
    MeasureMask(blue, blueShift, blueLoss);
    MeasureMask(alpha, alphaShift, alphaLoss);
    for (Layout const& layout : kLayouts) {
        if (Matches(layout, *this)) {
            formatId = layout.id;
            return;
        }
    }
}

std::uint32_t PixelFormat::PixelFromColourValue(std::uint32_t value) const
{
    // Red is the low byte of a colour value: 0x0000FF in 565 gives 0xFF >> 3 = 0x1F, moved up by
    // 11 to 0xF800.
    return ChannelToPixel(value & 0xFF, redLoss, redShift) | ChannelToPixel((value >> 8) & 0xFF, greenLoss, greenShift)
        | ChannelToPixel((value >> 16) & 0xFF, blueLoss, blueShift);
}

std::uint32_t PixelFormat::ColourValueFromPixel(std::uint32_t pixel) const
{
    // The top byte is copied as it stands, whichever channel the layout keeps there. In RGBA8888
    // the pixel 0x11223344 gives 0x11332211, with 0x11 both as red and on top.
    return (pixel & 0xFF000000) | PixelToChannel(pixel, blueLoss, blueShift) << 16
        | PixelToChannel(pixel, greenLoss, greenShift) << 8 | PixelToChannel(pixel, redLoss, redShift);
}

}

/*
 * Translates single pixels between a layout's raw bits and 0xAARRGGBB. The constructor reduces the
 * masks to a shift and a width once, so that ToArgb and FromArgb only have to shift, mask and
 * rescale. Indexed layouts bypass the channels and go through the palette, by lookup one way and
 * by a search for the nearest entry on the way back.
 */
#include "pixels/Layout.h"

#include <bit>

namespace plat::pixels {

Converter::Converter(Layout const& layout, Palette palette)
    : m_layout(layout)
    , m_palette(palette)
    , m_red(ChannelOf(layout.red))
    , m_green(ChannelOf(layout.green))
    , m_blue(ChannelOf(layout.blue))
    , m_alpha(ChannelOf(layout.alpha))
{
}

// The width is the count of set bits, so a mask's bits must be adjacent: 0x7E0 gives shift 5 and
// width 6.
Converter::Channel Converter::ChannelOf(std::uint32_t mask)
{
    // A zero mask would give a shift of 32, out of range for a 32-bit pixel; width 0 marks the
    // channel as absent instead.
    if (mask == 0)
        return {};
    int const shift = std::countr_zero(mask);
    return { shift, std::popcount(mask) };
}

std::uint32_t Converter::Widen(std::uint32_t value, int width)
{
    if (width == 0)
        return 0;
    if (width >= 8)
        return (value >> (width - 8)) & 0xFF;
    // Repeat the channel's bits down to the low end, so that full scale stays full.
    std::uint32_t wide = value << (8 - width);
    // For width 5, 0x10 starts as 0x80 and one pass makes it 0x84; a 1-bit channel needs all seven
    // passes to reach 0xFF.
    for (int filled = width; filled < 8; filled += width)
        wide |= wide >> width;
    return wide & 0xFF;
}

std::uint32_t Converter::Narrow(std::uint32_t value, int width)
{
    if (width <= 8)
        return value >> (8 - width);
    // Scales instead of shifting, so 255 becomes 1023 in a 10-bit channel; the 64-bit product
    // cannot overflow for wide channels.
    std::uint64_t const top = (std::uint64_t(1) << width) - 1;
    return static_cast<std::uint32_t>(value * top / 255);
}

std::uint32_t Converter::ToArgb(std::uint32_t pixel) const
{
    if (m_layout.Indexed()) {
        std::uint32_t const index = pixel & m_layout.RawMask();
        if (m_palette.colours == nullptr || index >= static_cast<std::uint32_t>(m_palette.size))
            return 0xFF000000;
        return 0xFF000000 | (m_palette.colours[index] & 0xFFFFFF);
    }
    auto const channel = [pixel](Channel const& c) {
        std::uint32_t const mask = c.width >= 32 ? 0xFFFFFFFFu : (1u << c.width) - 1;
        return Widen((pixel >> c.shift) & mask, c.width);
    };
    std::uint32_t const alpha = m_alpha.width != 0 ? channel(m_alpha) : 0xFF;
    return alpha << 24 | channel(m_red) << 16 | channel(m_green) << 8 | channel(m_blue);
}

std::uint32_t Converter::FromArgb(std::uint32_t argb) const
{
    if (m_layout.Indexed())
        return static_cast<std::uint32_t>(NearestEntry(m_palette, argb & 0xFFFFFF));
    auto const channel = [](std::uint32_t value, Channel const& c) {
        return c.width == 0 ? 0 : Narrow(value & 0xFF, c.width) << c.shift;
    };
    return channel(argb >> 24, m_alpha) | channel(argb >> 16, m_red) | channel(argb >> 8, m_green) | channel(argb, m_blue);
}

int NearestEntry(Palette palette, std::uint32_t rgb)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < palette.size; ++i) {
        std::uint32_t const entry = palette.colours[i];
        long const dr = long((entry >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        long const dg = long((entry >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        long const db = long(entry & 0xFF) - long(rgb & 0xFF);
        long const distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equally near entries.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}

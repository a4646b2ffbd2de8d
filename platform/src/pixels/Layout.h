#pragma once
// How a pixel is stored: its bit count and channel masks, or a palette index. The
// DirectDraw surfaces, the GDI bitmaps and the emulated screen all describe their
// memory with it, and every blit of the layer reads pixels through it.

#include <win32/base.h>

#include <cstdint>

namespace plat::pixels {

struct Layout {
    // Bits per stored pixel: 1, 2, 4, 8, 16, 24 or 32.
    int bits = 0;
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;

    // No colour masks: the pixel is a palette index (or, without a palette, a raw value).
    bool Indexed() const { return red == 0 && green == 0 && blue == 0; }
    // 0 for pixels smaller than a byte.
    int Bytes() const { return bits >= 8 ? bits / 8 : 0; }
    // The bits a pixel holds.
    std::uint32_t RawMask() const { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
    bool operator==(Layout const&) const = default;

    // The usual layouts.
    static Layout Rgb555() { return { 16, 0x7C00, 0x3E0, 0x1F, 0 }; }
    static Layout Rgb565() { return { 16, 0xF800, 0x7E0, 0x1F, 0 }; }
    static Layout Rgb888() { return { 24, 0xFF0000, 0xFF00, 0xFF, 0 }; }
    static Layout Xrgb8888() { return { 32, 0xFF0000, 0xFF00, 0xFF, 0 }; }
    static Layout Argb8888() { return { 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }; }
    static Layout Palette(int bits) { return { bits, 0, 0, 0, 0 }; }
};

// A palette as 0x00RRGGBB values.
struct Palette {
    std::uint32_t const* colours = nullptr;
    int size = 0;
};

// Turns pixels of one layout to 0xAARRGGBB and back. Channels are widened by repeating
// their bits and narrowed by dropping the low bits; a layout without alpha reads as
// opaque. Palette pixels go through the palette (the nearest entry on the way back).
class Converter {
public:
    Converter(Layout const& layout, Palette palette = {});

    std::uint32_t ToArgb(std::uint32_t pixel) const;
    std::uint32_t FromArgb(std::uint32_t argb) const;

private:
    struct Channel {
        int shift = 0;
        int width = 0;
    };
    static Channel ChannelOf(std::uint32_t mask);
    static std::uint32_t Widen(std::uint32_t value, int width);
    static std::uint32_t Narrow(std::uint32_t value, int width);

    Layout m_layout;
    Palette m_palette;
    Channel m_red;
    Channel m_green;
    Channel m_blue;
    Channel m_alpha;
};

// The index of the palette entry nearest to the colour (0x00RRGGBB); 0 for an empty palette.
int NearestEntry(Palette palette, std::uint32_t rgb);

}

/*
 * Converts between the DirectDraw pixel format structure and the layout used for pixel work.
 * LayoutFromFormat checks a caller's format and writes the layout only on success, while
 * FormatFromLayout builds a format from a layout.
 */
#include "ddraw/Formats.h"

namespace plat::ddraw {

namespace {

DWORD PaletteFlag(int bits)
{
    switch (bits) {
    case 1:
        return DDPF_PALETTEINDEXED1;
    case 2:
        return DDPF_PALETTEINDEXED2;
    case 4:
        return DDPF_PALETTEINDEXED4;
    case 8:
        return DDPF_PALETTEINDEXED8;
    default:
        // Zero marks a depth without a palette; it can never equal the nonzero flags
        // LayoutFromFormat compares it with, so such a format is refused.
        return 0;
    }
}

}

bool LayoutFromFormat(DDPIXELFORMAT const& format, pixels::Layout& layout)
{
    int const bits = static_cast<int>(format.dwRGBBitCount);
    DWORD const palette = format.dwFlags & (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8);
    if (palette != 0) {
        // This demands exactly one palette flag and the matching depth: the 8-bit flag with a bit
        // count of 4 fails, and so do two flags together.
        if (palette != PaletteFlag(bits))
            return false;
        layout = pixels::Layout::Palette(bits);
        return true;
    }
    if ((format.dwFlags & DDPF_RGB) == 0 || (format.dwFlags & DDPF_YUV) != 0)
        return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // The fourth mask counts only when alpha or depth bits are flagged; otherwise a leftover value
    // is ignored.
    std::uint32_t const fourth = (format.dwFlags & (DDPF_ALPHAPIXELS | DDPF_ZPIXELS)) != 0 ? format.dwRGBAlphaBitMask : 0;
    // Shifting a 32-bit value by 32 is undefined, hence the special case. For 16 bits the result
    // is 0xFFFF, so a mask of 0xFF0000 is refused below.
    std::uint32_t const all = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    std::uint32_t const masks[] = { format.dwRBitMask, format.dwGBitMask, format.dwBBitMask, fourth };
    for (std::uint32_t const mask : masks) {
        if ((mask & ~all) != 0)
            return false;
    }
    layout = pixels::Layout { bits, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask, fourth };
    return true;
}

DDPIXELFORMAT FormatFromLayout(pixels::Layout const& layout)
{
    DDPIXELFORMAT format {};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwRGBBitCount = static_cast<DWORD>(layout.bits);
    if (layout.Indexed()) {
        format.dwFlags = PaletteFlag(layout.bits) | DDPF_RGB;
        return format;
    }
    format.dwFlags = DDPF_RGB | (layout.alpha != 0 ? DDPF_ALPHAPIXELS : 0);
    format.dwRBitMask = layout.red;
    format.dwGBitMask = layout.green;
    format.dwBBitMask = layout.blue;
    format.dwRGBAlphaBitMask = layout.alpha;
    return format;
}

}

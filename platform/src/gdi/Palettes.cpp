// Logical palettes on true-colour targets, and the nearest colour a target shows.

#include "gdi/Objects.h"

using namespace plat::gdi;

// Refuses a null pointer, a palVersion other than 0x300 and an entry count outside 1 to 256, so a
// palette made here has at least one colour.
HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette)
{
    constexpr WORD kVersion = 0x300;
    if (palette == nullptr || palette->palVersion != kVersion || palette->palNumEntries == 0 || palette->palNumEntries > 256)
        return nullptr;
    std::vector<std::uint32_t> colours;
    colours.reserve(palette->palNumEntries);
    for (WORD i = 0; i < palette->palNumEntries; ++i) {
        PALETTEENTRY const& entry = palette->palPalEntry[i];
        // Red goes to the top: an entry of red 0x12, green 0x34, blue 0x56 is stored as 0x123456.
        // The entry's flags are not kept.
        colours.push_back(std::uint32_t(entry.peRed) << 16 | std::uint32_t(entry.peGreen) << 8 | entry.peBlue);
    }
    return static_cast<HPALETTE>(Objects::Current().Add(std::make_shared<LogicalPalette>(std::move(colours))));
}

// Both handles are looked up before anything changes, so a failed call leaves the context as it
// was. The third argument has no effect.
HPALETTE WINAPI SelectPalette(HDC handle, HPALETTE paletteHandle, BOOL)
{
    auto& objects = Objects::Current();
    Context* context = objects.FindContext(handle);
    auto palette = objects.FindAs<LogicalPalette>(paletteHandle, ObjectKind::Palette);
    if (context == nullptr || !palette)
        return nullptr;
    // Read before the assignment below, which replaces the pointer to the old palette.
    HGDIOBJ const previous = context->palette->handle;
    context->palette = std::move(palette);
    return static_cast<HPALETTE>(previous);
}

// Maps no colours; it only reports how many entries fit the target, and 0 when the target has no
// pixels or is not indexed. With 256 entries, a 4-bit target gives min(256, 16) = 16.
UINT WINAPI RealizePalette(HDC handle)
{
    Context const* context = Objects::Current().FindContext(handle);
    if (context == nullptr)
        return GDI_ERROR;
    Target const target = Resolve(*context);
    if (target.buffer.pixels == nullptr || !target.buffer.layout.Indexed())
        return 0;
    auto const& palette = static_cast<LogicalPalette const&>(*context->palette);
    std::size_t const room = std::size_t(1) << target.buffer.layout.bits;
    return static_cast<UINT>(std::min(palette.colours.size(), room));
}

// Turns the colour into the target's raw pixel and back, so the result is what that pixel shows.
COLORREF WINAPI GetNearestColor(HDC handle, COLORREF colour)
{
    Context const* context = Objects::Current().FindContext(handle);
    if (context == nullptr)
        return CLR_INVALID;
    Target const target = Resolve(*context);
    if (target.buffer.pixels == nullptr)
        return CLR_INVALID;
    plat::pixels::Converter const converter(target.buffer.layout, target.buffer.palette);
    std::uint32_t const shown = converter.ToArgb(PixelFor(target.buffer, colour));
    // The converter has red in bits 16 to 23, a COLORREF in the lowest byte: 0x123456 becomes
    // 0x563412.
    return RGB(static_cast<BYTE>(shown >> 16), static_cast<BYTE>(shown >> 8), static_cast<BYTE>(shown));
}

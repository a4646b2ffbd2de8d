// The blit between two 8-bit indexed pictures. Its raster operations act on the palette
// colours: the result of combining the two colours is looked up in the destination's
// palette, except for the operations that need no search (fills and remaps).
#include "framework/graphics/BlitRoutines.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/NearestPaletteIndex.h"
#include "framework/graphics/RasterOp.h"

#include <memory>
#include <new>

namespace Ravo::Omk {

namespace {

// Above this many pixels the combined colours are looked up once for every pair of
// indices instead of once a pixel.
constexpr std::int64_t kPixelsSearchedOneByOne = 65536;

// Each destination pixel becomes value(source index, destination index), except where
// the source pixel matches the key.
template <class Value>
void MapPixels(BlitArea const& area, bool keyed, std::uint8_t key, Value&& value)
{
    WalkRows(area, 1, 1, [&](std::uint8_t* to, std::uint8_t const* from, std::int32_t count) {
        for (std::int32_t j = 0; j < count; ++j) {
            std::uint8_t const result = value(from[j], to[j]);
            to[j] = keyed && from[j] == key ? to[j] : result;
        }
    });
}

void Fill(BlitArea const& area, bool keyed, std::uint8_t key, std::uint8_t index)
{
    if (keyed) {
        MapPixels(area, true, key, [index](std::uint8_t, std::uint8_t) { return index; });
        return;
    }
    std::uint8_t* to = area.destination;
    for (std::int32_t i = 0; i < area.height; ++i, to += area.destinationPitch)
        std::memset(to, index, std::size_t(area.width));
}

}

bool PaletteBlit(BlitEffect& effect)
{
    std::uint32_t const op = std::uint32_t(effect.RasterOp()) & 15;
    if (op == kRasterOpDestination)
        return true;
    GraphicHandle* destination = effect.Target();
    GraphicHandle* source = effect.Source();
    bool const keyed = source->IsColourKeyEnabled();
    auto const key = std::uint8_t(source->ColourKeyPixel());

    // Both palettes as colour values of the destination's model.
    PaletteColours destinationPalette;
    PaletteColours sourcePalette;
    Colour sourceColours[256];
    for (std::uint32_t index = 0; index < 256; ++index) {
        destinationPalette[index] = destination->GetPaletteEntry(index) & 0xFFFFFF;
        sourceColours[index] = source->GetPaletteColour(index);
        sourcePalette[index] = ColourValueInModel(sourceColours[index].colourModel, sourceColours[index].value,
                                   destination->ColourModel())
            & 0xFFFFFF;
    }

    std::uint8_t remap[256];
    switch (op) {
    case kRasterOpCopy:
        for (std::uint32_t index = 0; index < 256; ++index)
            remap[index] = std::uint8_t(destination->ColourToPixel(&sourceColours[index]));
        break;
    case 10:
        for (std::uint32_t index = 0; index < 256; ++index) {
            std::uint32_t const inverted = destinationPalette[index] ^ 0xFFFFFF;
            remap[index] = std::uint8_t(destination->ColourValueToPixel(&inverted));
        }
        break;
    case 12:
        for (std::uint32_t index = 0; index < 256; ++index) {
            Colour const inverted(sourceColours[index].value ^ 0xFFFFFF, source->ColourModel());
            remap[index] = std::uint8_t(destination->ColourToPixel(&inverted));
        }
        break;
    default: break;
    }

    Rect const& s = effect.SourceRect();
    std::int64_t const pixels = std::int64_t(s.right - s.left) * (s.bottom - s.top);
    std::unique_ptr<std::uint8_t[]> combined;
    bool const searches = op != 0 && op != kRasterOpCopy && op != 10 && op != 12 && op != 15;
    if (searches && pixels > kPixelsSearchedOneByOne) {
        // Too large for the stack of a small thread; without it every pixel is searched.
        combined.reset(new (std::nothrow) std::uint8_t[256 * 256]);
        if (combined) {
            for (std::uint32_t d = 0; d < 256; ++d)
                for (std::uint32_t p = 0; p < 256; ++p)
                    combined[d * 256 + p] = NearestPaletteIndex(destinationPalette,
                        ApplyRasterOp(op, sourcePalette[p], destinationPalette[d]) & 0xFFFFFF);
        }
    }

    return WithLockedArea(effect, 1, 1, [&](BlitArea const& area) {
        switch (op) {
        case 0: Fill(area, keyed, key, 0); break;
        case 15: Fill(area, keyed, key, 255); break;
        case kRasterOpCopy:
        case 12: MapPixels(area, keyed, key, [&](std::uint8_t p, std::uint8_t) { return remap[p]; }); break;
        case 10: MapPixels(area, keyed, key, [&](std::uint8_t, std::uint8_t d) { return remap[d]; }); break;
        default:
            if (combined) {
                std::uint8_t const* table = combined.get();
                MapPixels(area, keyed, key, [table](std::uint8_t p, std::uint8_t d) { return table[d * 256 + p]; });
            } else {
                MapPixels(area, keyed, key, [&](std::uint8_t p, std::uint8_t d) {
                    return NearestPaletteIndex(destinationPalette,
                        ApplyRasterOp(op, sourcePalette[p], destinationPalette[d]) & 0xFFFFFF);
                });
            }
            break;
        }
    });
}

}

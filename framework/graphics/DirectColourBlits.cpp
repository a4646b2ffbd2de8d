// The blit routines whose destination is a direct-colour picture: the source pixel is
// converted to the destination's layout (P) and combined with the destination pixel
// (D) by the raster operation over the whole pixel word, alpha and unused bits included.
#include "framework/graphics/BlitRoutines.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/RasterCombiner.h"

namespace Ravo::Omk {

namespace {

// 8-bit indexed sources: the 256 palette entries converted once, in the destination's
// colour model, whatever the source's palette size.
template <std::uint32_t DestinationBytes>
struct FromIndexed8 {
    using Pixel = typename PixelWord<DestinationBytes>::Type;
    static constexpr std::uint32_t kSourceBytes = 1;
    static constexpr bool kIdentity = false;

    explicit FromIndexed8(BlitEffect& effect)
        : key(effect.Source()->ColourKeyPixel() & 0xFF)
    {
        GraphicHandle* source = effect.Source();
        GraphicHandle* destination = effect.Target();
        PixelFormat const& format = destination->Format();
        for (std::uint32_t index = 0; index < 256; ++index) {
            std::uint32_t const value = ColourValueInModel(source->ColourModel(), source->GetPaletteEntry(index),
                destination->ColourModel());
            table[index] = Pixel(format.PixelFromColourValue(value));
        }
    }
    static std::uint32_t Read(std::uint8_t const* at) { return *at; }
    bool IsKey(std::uint32_t value) const { return value == key; }
    Pixel Convert(std::uint32_t value) const { return table[value]; }

    std::uint32_t key;
    Pixel table[256];
};

// The 16-bit pairs, read, keyed and converted in 16-bit words so that the rows vectorise
// on 16-bit lanes. Between two 5-5-5 pictures the key is the key pixel's bits 0 to 14
// compared with all 16 bits of the source, so a source pixel with bit 15 set is never
// transparent; from 5-5-5 to 5-6-5 only the source's bits 0 to 14 are compared.
struct From555To555 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kSourceBytes = 2;
    static constexpr bool kIdentity = true;

    explicit From555To555(BlitEffect& effect)
        : key(std::uint16_t(effect.Source()->ColourKeyPixel() & 0x7FFF))
    {
    }
    static std::uint16_t Read(std::uint8_t const* at) { return PixelWord<2>::Load(at); }
    bool IsKey(std::uint16_t value) const { return value == key; }
    static Pixel Convert(std::uint16_t value) { return Pixel(value); }

    std::uint16_t key;
};

struct From555To565 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kSourceBytes = 2;
    static constexpr bool kIdentity = false;

    explicit From555To565(BlitEffect& effect)
        : key(std::uint16_t(effect.Source()->ColourKeyPixel() & 0x7FFF))
    {
    }
    static std::uint16_t Read(std::uint8_t const* at) { return PixelWord<2>::Load(at); }
    bool IsKey(std::uint16_t value) const { return (value & 0x7FFF) == key; }
    // Red and green move up a bit; the new lowest green bit is 0 and bit 15 is dropped.
    static Pixel Convert(std::uint16_t value) { return Pixel((value >> 5) << 6 | (value & 0x1F)); }

    std::uint16_t key;
};

struct From565To555 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kSourceBytes = 2;
    static constexpr bool kIdentity = false;

    explicit From565To555(BlitEffect& effect)
        : key(std::uint16_t(effect.Source()->ColourKeyPixel()))
    {
    }
    static std::uint16_t Read(std::uint8_t const* at) { return PixelWord<2>::Load(at); }
    bool IsKey(std::uint16_t value) const { return value == key; }
    // The lowest green bit is dropped; bit 15 of the result is 0.
    static Pixel Convert(std::uint16_t value) { return Pixel((value >> 6) << 5 | (value & 0x1F)); }

    std::uint16_t key;
};

struct From565To565 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kSourceBytes = 2;
    static constexpr bool kIdentity = true;

    explicit From565To565(BlitEffect& effect)
        : key(std::uint16_t(effect.Source()->ColourKeyPixel()))
    {
    }
    static std::uint16_t Read(std::uint8_t const* at) { return PixelWord<2>::Load(at); }
    bool IsKey(std::uint16_t value) const { return value == key; }
    static Pixel Convert(std::uint16_t value) { return Pixel(value); }

    std::uint16_t key;
};

// 24-bit sources to any 16-bit layout. The pixel value is the three bytes in memory
// order; it matches the key only when the whole 32-bit key pixel equals it.
template <bool RedFirst>
struct From24To16 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kSourceBytes = 3;
    static constexpr bool kIdentity = false;

    explicit From24To16(BlitEffect& effect)
        : key(effect.Source()->ColourKeyPixel())
    {
        PixelFormat const& format = effect.Target()->Format();
        redLoss = std::uint32_t(format.redLoss);
        greenLoss = std::uint32_t(format.greenLoss);
        blueLoss = std::uint32_t(format.blueLoss);
        redShift = format.redShift;
        greenShift = format.greenShift;
        blueShift = format.blueShift;
    }
    static std::uint32_t Read(std::uint8_t const* at) { return PixelWord<3>::Load(at); }
    bool IsKey(std::uint32_t value) const { return value == key; }
    Pixel Convert(std::uint32_t value) const
    {
        std::uint32_t const red = RedFirst ? value & 0xFF : value >> 16;
        std::uint32_t const green = (value >> 8) & 0xFF;
        std::uint32_t const blue = RedFirst ? value >> 16 : value & 0xFF;
        return Pixel((red >> redLoss) << redShift | (green >> greenLoss) << greenShift | (blue >> blueLoss) << blueShift);
    }

    std::uint32_t key;
    std::uint32_t redLoss = 0;
    std::uint32_t greenLoss = 0;
    std::uint32_t blueLoss = 0;
    std::uint32_t redShift = 0;
    std::uint32_t greenShift = 0;
    std::uint32_t blueShift = 0;
};

// One row: the keyed form keeps the destination pixel where the source matches the key,
// written as a choice rather than a jump so that the loop stays straight.
template <class Conversion, std::uint32_t DestinationBytes, class Combiner, bool Keyed>
void BlitRow(std::uint8_t* destination, std::uint8_t const* source, std::int32_t count, Conversion const& conversion)
{
    using Word = PixelWord<DestinationBytes>;
    using Pixel = typename Conversion::Pixel;
    std::int32_t j = 0;
    if constexpr (DestinationBytes == 2 && Combiner::kStoresOnly && !Keyed) {
        // Four pixels a 64-bit store: the loop is bound by its stores.
        auto const at = [&](std::int32_t k) {
            Pixel const p = conversion.Convert(Conversion::Read(source + std::ptrdiff_t(k) * Conversion::kSourceBytes));
            return std::uint64_t(std::uint16_t(Combiner::template Combine<Pixel>(p, 0)));
        };
        for (; j + 4 <= count; j += 4) {
            std::uint64_t const four = at(j) | at(j + 1) << 16 | at(j + 2) << 32 | at(j + 3) << 48;
            std::memcpy(destination + std::ptrdiff_t(j) * 2, &four, 8);
        }
    }
    for (; j < count; ++j) {
        std::uint8_t const* from = source + std::ptrdiff_t(j) * Conversion::kSourceBytes;
        std::uint8_t* to = destination + std::ptrdiff_t(j) * DestinationBytes;
        auto const value = Conversion::Read(from);
        Pixel const p = conversion.Convert(value);
        Pixel result;
        if constexpr (Combiner::kStoresOnly) {
            result = Combiner::template Combine<Pixel>(p, p);
            if constexpr (Keyed)
                result = conversion.IsKey(value) ? Pixel(Word::Load(to)) : result;
        } else {
            Pixel const d = Pixel(Word::Load(to));
            result = Combiner::template Combine<Pixel>(p, d);
            if constexpr (Keyed)
                result = conversion.IsKey(value) ? d : result;
        }
        Word::Store(to, result);
    }
}

template <class Conversion, std::uint32_t DestinationBytes>
bool DirectBlit(BlitEffect& effect)
{
    std::uint32_t const op = std::uint32_t(effect.RasterOp()) & 15;
    if (op == kRasterOpDestination)
        return true;
    Conversion const conversion(effect);
    bool const keyed = effect.Source()->IsColourKeyEnabled();
    return WithLockedArea(effect, DestinationBytes, Conversion::kSourceBytes, [&](BlitArea const& area) {
        if (Conversion::kIdentity && op == kRasterOpCopy && !keyed) {
            // Same layout: whole rows as memory blocks, overlap allowed.
            std::size_t const rowBytes = std::size_t(area.width) * DestinationBytes;
            std::uint8_t* to = area.destination;
            std::uint8_t const* from = area.source;
            for (std::int32_t i = 0; i < area.height; ++i, to += area.destinationPitch, from += area.sourcePitch)
                std::memmove(to, from, rowBytes);
            return;
        }
        WithRasterOp(op, [&](auto constant) {
            using Combiner = RasterCombiner<decltype(constant)::value>;
            auto const row = [&](std::uint8_t* to, std::uint8_t const* from, std::int32_t count) {
                if (keyed)
                    BlitRow<Conversion, DestinationBytes, Combiner, true>(to, from, count, conversion);
                else
                    BlitRow<Conversion, DestinationBytes, Combiner, false>(to, from, count, conversion);
            };
            WalkRows(area, DestinationBytes, Conversion::kSourceBytes, row);
        });
    });
}

}

bool IndexedTo16Blit(BlitEffect& effect)
{
    return DirectBlit<FromIndexed8<2>, 2>(effect);
}

bool IndexedTo24Blit(BlitEffect& effect)
{
    return DirectBlit<FromIndexed8<3>, 3>(effect);
}

bool IndexedTo32Blit(BlitEffect& effect)
{
    return DirectBlit<FromIndexed8<4>, 4>(effect);
}

bool Blit555To555(BlitEffect& effect)
{
    return DirectBlit<From555To555, 2>(effect);
}

bool Blit555To565(BlitEffect& effect)
{
    return DirectBlit<From555To565, 2>(effect);
}

bool Blit565To555(BlitEffect& effect)
{
    return DirectBlit<From565To555, 2>(effect);
}

bool Blit565To565(BlitEffect& effect)
{
    return DirectBlit<From565To565, 2>(effect);
}

bool BlitBGR24To16(BlitEffect& effect)
{
    return DirectBlit<From24To16<false>, 2>(effect);
}

bool BlitRGB24To16(BlitEffect& effect)
{
    return DirectBlit<From24To16<true>, 2>(effect);
}

}

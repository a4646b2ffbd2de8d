// The generic copy: every source pixel becomes a colour and the colour a destination
// pixel, as GetPixelColour and SetPixelColour would do it. Where both pictures' pixels
// lie open and the area is inside both clip rectangles, rows go through the locked bits
// with the conversion worked out once per blit; elsewhere it goes point by point.
#include "framework/graphics/BlitEffect.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/PixelAccess.h"
#include "framework/graphics/ProcessorRoutines.h"

#include <array>
#include <cstring>
#include <vector>

namespace Ravo::Omk {

namespace {

// A channel's way from a pixel to its byte of the colour value and back, with the
// shifts of a negative loss (a channel wider than a byte) split out.
struct ChannelShifts {
    // The loss is 8 minus the channel's width: 3 for a 5-bit channel, -2 for a 10-bit one. At most
    // one of widen and narrow is above 0, so both directions can apply the two shifts without a
    // branch.
    explicit ChannelShifts(std::int8_t loss, std::uint8_t position)
        : shift(position)
        , widen(loss >= 0 ? std::uint32_t(loss) : 0)
        , narrow(loss >= 0 ? 0 : std::uint32_t(-loss))
    {
    }

    // No channel mask is needed, because the final 0xFF drops what the channels above leave
    // behind. The green of 5-6-5, with loss 2 and position 5, turns pixel 0x07E0 into 63 << 2 =
    // 252.
    std::uint32_t ByteOf(std::uint32_t pixel) const { return ((pixel >> shift) << widen >> narrow) & 0xFF; }
    // Undoes ByteOf, so 252 becomes 63 again and lands at 0x07E0. The byte must not exceed 255, or
    // it would spill into the next channel. For channels wider than a byte the lowest bits come
    // back as 0.
    std::uint32_t PixelOf(std::uint32_t byte) const { return (byte << narrow >> widen) << shift; }

    std::uint32_t shift;
    std::uint32_t widen;
    std::uint32_t narrow;
};

// The three channels of a format taken together, turning a whole pixel into a colour value and
// back. It is meaningful only for formats without a palette; CopyByRows builds it for both
// pictures but uses it only for those.
struct DirectColour {
    explicit DirectColour(PixelFormat const& format)
        : red(format.redLoss, format.redShift)
        , green(format.greenLoss, format.greenShift)
        , blue(format.blueLoss, format.blueShift)
    {
    }

    std::uint32_t ValueOf(std::uint32_t pixel) const
    {
        // The pixel's top byte travels along unchanged, as GetPixelColour's callers expect of a
        // colour value, though PixelOf drops it. A 5-6-5 pixel 0xF800 gives 31 << 3 = 0xF8, pure
        // red in the lowest byte.
        return (pixel & 0xFF000000) | blue.ByteOf(pixel) << 16 | green.ByteOf(pixel) << 8 | red.ByteOf(pixel);
    }
    std::uint32_t PixelOf(std::uint32_t value) const
    {
        return red.PixelOf(value & 0xFF) | green.PixelOf((value >> 8) & 0xFF) | blue.PixelOf((value >> 16) & 0xFF);
    }
    bool operator==(DirectColour const& other) const
    {
        auto const same = [](ChannelShifts const& a, ChannelShifts const& b) {
            return a.shift == b.shift && a.widen == b.widen && a.narrow == b.narrow;
        };
        return same(red, other.red) && same(green, other.green) && same(blue, other.blue);
    }

    ChannelShifts red;
    ChannelShifts green;
    ChannelShifts blue;
};

// Widens count pixels, starting at pixel x of a row, to one 32-bit word each, so that the
// conversion need not know the depth. The row pointer is the start of the picture's row, not of
// the area. Depths without a word type of their own, 24 bits among them, go through ReadPixel.
void ReadRow(std::uint8_t const* row, std::uint32_t x, std::uint32_t count, std::uint32_t depth, std::uint32_t* pixels)
{
    switch (depth) {
    case kDepth8:
        for (std::uint32_t i = 0; i < count; ++i)
            pixels[i] = row[x + i];
        break;
    case kDepth16:
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint16_t value = 0;
            std::memcpy(&value, row + 2 * std::size_t(x + i), 2);
            pixels[i] = value;
        }
        break;
    case kDepth32: std::memcpy(pixels, row + 4 * std::size_t(x), 4 * std::size_t(count)); break;
    default:
        for (std::uint32_t i = 0; i < count; ++i)
            pixels[i] = ReadPixel(row, x + i, depth);
        break;
    }
}

// The counterpart of ReadRow: each word is cut to the depth's size, so bits above it are lost.
void WriteRow(std::uint8_t* row, std::uint32_t x, std::uint32_t count, std::uint32_t depth, std::uint32_t const* pixels)
{
    switch (depth) {
    case kDepth8:
        for (std::uint32_t i = 0; i < count; ++i)
            row[x + i] = std::uint8_t(pixels[i]);
        break;
    case kDepth16:
        for (std::uint32_t i = 0; i < count; ++i) {
            auto const value = std::uint16_t(pixels[i]);
            std::memcpy(row + 2 * std::size_t(x + i), &value, 2);
        }
        break;
    case kDepth32: std::memcpy(row + 4 * std::size_t(x), pixels, 4 * std::size_t(count)); break;
    default:
        for (std::uint32_t i = 0; i < count; ++i)
            WritePixel(row, x + i, depth, pixels[i]);
        break;
    }
}

// Same-depth words whose conversion keeps a fixed set of bits: one pass over the rows of
// two distinct pictures.
template <class Word>
[[gnu::always_inline]] inline void MaskRowsOf(std::uint8_t* __restrict to, std::ptrdiff_t toPitch,
    std::uint8_t const* __restrict from, std::ptrdiff_t fromPitch, std::size_t width, std::size_t height, Word keep)
{
    // The __restrict pointers promise that the two pictures share no memory, which lets the loop
    // vectorise. CopyByRows keeps this promise by not coming here when source and destination are
    // one handle.
    for (std::size_t row = 0; row < height; ++row, to += toPitch, from += fromPitch) {
#pragma GCC unroll 8
        for (std::size_t i = 0; i < width; ++i) {
            Word word;
            std::memcpy(&word, from + i * sizeof(Word), sizeof(Word));
            word &= keep;
            std::memcpy(to + i * sizeof(Word), &word, sizeof(Word));
        }
    }
}

// The same for words of 1, 2 or 4 bytes, compiled for the baseline and for AVX2
// (ProcessorRoutines.h).
[[gnu::always_inline]] inline void MaskRowsBy(std::uint8_t* __restrict to, std::ptrdiff_t toPitch,
    std::uint8_t const* __restrict from, std::ptrdiff_t fromPitch, std::size_t width, std::size_t height,
    std::uint32_t bytesPerPixel, std::uint32_t keep)
{
    // The type of the last argument selects the word, and the mask is cut to it. Three-byte pixels
    // must not get here, since the default would walk them as four-byte words.
    switch (bytesPerPixel) {
    case 1: MaskRowsOf(to, toPitch, from, fromPitch, width, height, std::uint8_t(keep)); break;
    case 2: MaskRowsOf(to, toPitch, from, fromPitch, width, height, std::uint16_t(keep)); break;
    default: MaskRowsOf(to, toPitch, from, fromPitch, width, height, keep); break;
    }
}

void MaskRowsBaseline(std::uint8_t* __restrict to, std::ptrdiff_t toPitch, std::uint8_t const* __restrict from,
    std::ptrdiff_t fromPitch, std::size_t width, std::size_t height, std::uint32_t bytesPerPixel, std::uint32_t keep)
{
    MaskRowsBy(to, toPitch, from, fromPitch, width, height, bytesPerPixel, keep);
}

// A second compilation of the same body for the wider vectors, to be reached only through the test
// in MaskRows.
VORLUND_TARGET_AVX2 void MaskRowsAvx2(std::uint8_t* __restrict to, std::ptrdiff_t toPitch,
    std::uint8_t const* __restrict from, std::ptrdiff_t fromPitch, std::size_t width, std::size_t height,
    std::uint32_t bytesPerPixel, std::uint32_t keep)
{
    MaskRowsBy(to, toPitch, from, fromPitch, width, height, bytesPerPixel, keep);
}

void MaskRows(std::uint8_t* __restrict to, std::ptrdiff_t toPitch, std::uint8_t const* __restrict from,
    std::ptrdiff_t fromPitch, std::size_t width, std::size_t height, std::uint32_t bytesPerPixel, std::uint32_t keep)
{
    (HasAvx2() ? MaskRowsAvx2 : MaskRowsBaseline)(to, toPitch, from, fromPitch, width, height, bytesPerPixel, keep);
}

bool Contains(Rect const& outer, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    // Right and bottom are exclusive: with an outer right of 100, an area from 90 may be 10 wide
    // but not 11.
    return left >= outer.left && top >= outer.top && left + width <= outer.right && top + height <= outer.bottom;
}

void CopyByPoints(GraphicHandle* destination, GraphicHandle* source, Rect const& s, Point const& at, bool keyed,
    Colour const& key)
{
    std::int32_t const width = s.right - s.left;
    std::int32_t const height = s.bottom - s.top;
    // Within one picture the walk reads every source pixel before it is overwritten.
    bool const sharing = destination == source;
    // Moving down within one picture, the lowest row goes first: three rows moved down by one are
    // copied in the order 2, 1, 0, so that none is overwritten before it is read.
    bool const rowsBackwards = sharing && at.y > s.top;
    // The direction within a row matters only when a row is copied onto itself; otherwise the row
    // read and the row written differ.
    bool const columnsBackwards = sharing && at.y == s.top && at.x > s.left;
    for (std::int32_t step = 0; step < height; ++step) {
        std::int32_t const i = rowsBackwards ? height - 1 - step : step;
        for (std::int32_t column = 0; column < width; ++column) {
            std::int32_t const j = columnsBackwards ? width - 1 - column : column;
            Point const from(s.left + j, s.top + i);
            Colour const colour = source->GetPixelColour(&from);
            // Only the three channel bytes are compared, so a pixel's top byte cannot stop it from
            // matching the key. A colour of another model never matches.
            if (keyed && colour.colourModel == key.colourModel && ((colour.value ^ key.value) & 0xFFFFFF) == 0)
                continue;
            Point const to(at.x + j, at.y + i);
            destination->SetPixelColour(&colour, &to);
        }
    }
}

// The row-wise copy; false (nothing drawn) where the pixels are not open to it.
bool CopyByRows(GraphicHandle* destination, GraphicHandle* source, Rect const& s, Point const& at, bool keyed,
    Colour const& key)
{
    std::int32_t const width = s.right - s.left;
    std::int32_t const height = s.bottom - s.top;
    PixelFormat const& from = source->Format();
    PixelFormat const& to = destination->Format();
    // A generic-only or read-only destination takes no pixel written by point.
    if (destination->GenericOnly() != 0 || destination->IsReadOnly())
        return false;
    // A depth to which BytesPerPixel gives no size is left to the walk by points.
    if (BytesPerPixel(from.depthCode) == 0 || BytesPerPixel(to.depthCode) == 0)
        return false;
    // Reading outside the source's clip rectangle gives pixel 0, writing outside the
    // destination's writes nothing: those areas go by point.
    if (!Contains(source->ClipRect(), s.left, s.top, width, height)
        || !Contains(destination->ClipRect(), at.x, at.y, width, height))
        return false;
    std::uint8_t const* sourceBits = source->GetBits();
    std::uint8_t* destinationBits = destination->GetBits();
    // This is the last refusal. Everything up to here only looks, so the caller can still fall
    // back to CopyByPoints with the destination untouched.
    if (!sourceBits || !destinationBits)
        return false;
    std::ptrdiff_t const sourcePitch = source->GetPitch();
    std::ptrdiff_t const destinationPitch = destination->GetPitch();

    std::uint32_t const model = source->ColourModel();
    bool const sameModel = model == destination->ColourModel();
    DirectColour const sourceChannels(from);
    DirectColour const destinationChannels(to);
    bool const sharing = destination == source;
    bool const rowsBackwards = sharing && at.y > s.top;
    // Both helpers count rows from the top of the area but return the start of the picture's whole
    // row; the column is added later, in pixels.
    auto const sourceRow = [&](std::int32_t i) { return sourceBits + (s.top + i) * sourcePitch; };
    auto const destinationRow = [&](std::int32_t i) { return destinationBits + (at.y + i) * destinationPitch; };

    // Equal direct formats of whole bytes: each pixel keeps the bits its conversion keeps.
    if (!keyed && !sharing && sameModel && !from.IsPaletted() && !to.IsPaletted() && from.depthCode == to.depthCode
        && from.depthCode >= kDepth8 && from.depthCode != kDepth24 && sourceChannels == destinationChannels) {
        // With equal layouts a conversion there and back only clears bits, so sending all ones
        // through it yields the mask for every pixel. A 5-5-5 format gives 0x7FFF, dropping bit
        // 15; three byte channels in the low 24 bits give 0x00FFFFFF, so the top byte becomes 0.
        std::uint32_t const keep = destinationChannels.PixelOf(sourceChannels.ValueOf(0xFFFFFFFF));
        std::uint32_t const bytes = BytesPerPixel(from.depthCode);
        std::uint8_t* target = destinationRow(0) + std::ptrdiff_t(at.x) * bytes;
        std::uint8_t const* origin = sourceRow(0) + std::ptrdiff_t(s.left) * bytes;
        MaskRows(target, destinationPitch, origin, sourcePitch, std::size_t(width), std::size_t(height), bytes, keep);
        return true;
    }

    // The colours of an indexed source up to 8 bits, looked up once.
    std::array<Colour, 256> palette {};
    // Up to 8 bits an index cannot exceed 255, so it can address the table directly. Wider indexed
    // pixels ask the source's palette one by one.
    bool const paletteTable = from.IsPaletted() && from.depthCode <= kDepth8;
    if (paletteTable)
        for (std::uint32_t index = 0; index < (1u << BitsPerPixelFromDepth(from.depthCode)); ++index)
            palette[index] = source->GetPaletteColour(index);
    auto const colourOf = [&](std::uint32_t pixel) {
        if (paletteTable)
            return palette[pixel];
        if (from.IsPaletted())
            return source->GetPaletteColour(pixel);
        return Colour(sourceChannels.ValueOf(pixel), model);
    };
    // An indexed destination has to find an entry for each colour. A direct one shifts the
    // channels into place, and a colour of another model turns black on the way.
    auto const pixelOf = [&](Colour const& colour) {
        if (to.IsPaletted())
            return destination->ColourToPixel(&colour);
        return destinationChannels.PixelOf(ColourValueInModel(colour.colourModel, colour.value, destination->ColourModel()));
    };

    // A whole row is read before any of it is written, so that rows of one picture that
    // share pixels copy as through a temporary.
    constexpr std::size_t kShortRow = 512;
    // Rows of up to 512 pixels stay on the stack and only longer ones allocate. The array starts
    // uninitialised, and ReadRow fills the part in use before it is read.
    std::array<std::uint32_t, kShortRow> shortRow;
    std::vector<std::uint32_t> longRow;
    std::uint32_t* pixels = shortRow.data();
    if (std::size_t(width) > kShortRow) {
        longRow.resize(std::size_t(width));
        pixels = longRow.data();
    }
    auto const count = std::uint32_t(width);
    for (std::int32_t step = 0; step < height; ++step) {
        // Rows still need the backward order when one picture is copied downwards, but columns do
        // not, because the row buffer already separates reading from writing.
        std::int32_t const i = rowsBackwards ? height - 1 - step : step;
        ReadRow(sourceRow(i), std::uint32_t(s.left), count, from.depthCode, pixels);
        if (!keyed) {
            // The buffer is converted in place: source pixels before this loop, destination pixels
            // after it.
            for (std::uint32_t j = 0; j < count; ++j)
                pixels[j] = pixelOf(colourOf(pixels[j]));
            WriteRow(destinationRow(i), std::uint32_t(at.x), count, to.depthCode, pixels);
            continue;
        }
        // With a key the row cannot be written as a block, since the pixels skipped must keep what
        // the destination holds. They are written one at a time instead.
        std::uint8_t* const row = destinationRow(i);
        for (std::uint32_t j = 0; j < count; ++j) {
            Colour const colour = colourOf(pixels[j]);
            if (colour.colourModel == key.colourModel && ((colour.value ^ key.value) & 0xFFFFFF) == 0)
                continue;
            WritePixel(row, std::uint32_t(at.x) + j, to.depthCode, pixelOf(colour));
        }
    }
    return true;
}

}

bool BlitEffect::GenericBlit(BlitEffect& effect)
{
    // Other raster operations are refused before anything is locked.
    if (effect.RasterOp() != kRasterOpCopy)
        return false;
    GraphicHandle* destination = effect.Target();
    GraphicHandle* source = effect.Source();
    if (!destination->Lock())
        return false;
    // When the source cannot be locked, the destination's lock is given back, so a failure leaves
    // none held.
    if (!source->Lock()) {
        destination->Unlock();
        return false;
    }
    bool const keyed = source->IsColourKeyEnabled();
    // The key is fetched only when enabled; otherwise a default colour stands in, which neither
    // copy looks at.
    Colour const key = keyed ? source->GetColourKey() : Colour();
    Rect const& s = effect.SourceRect();
    // Only the destination's left top corner counts. The size comes from the source rectangle, so
    // this routine never stretches.
    Point const at(effect.DestinationRect().left, effect.DestinationRect().top);
    // An empty or inverted source rectangle draws nothing and still succeeds. CopyByRows is tried
    // first, and its false means that it has drawn nothing, so the points can take over the whole
    // area without any pixel being converted twice.
    if (s.right > s.left && s.bottom > s.top && !CopyByRows(destination, source, s, at, keyed, key))
        CopyByPoints(destination, source, s, at, keyed, key);
    source->Unlock();
    destination->Unlock();
    return true;
}

}

/*
 * Turns rows of red, green, blue bytes into a graphic's pixels, and graphic rows back into such
 * bytes. The two Choose functions pick a row function by bits per pixel and format, and give null
 * for a depth that has none. Converters that pack channels get the layout from the PixelRowWriter
 * passed in, while the readers and the plane functions are handed a ChannelInfo. PlanesFitPixel32
 * has to be true before Planes24ToPixel32 is used on a graphic. Nothing is kept here from one row
 * to the next.
 */
#include "framework/graphics/images/RgbRowConverters.h"

#include "framework/graphics/images/DiffusionRow.h"
#include "framework/graphics/images/RowConverters.h"

namespace Ravo::Omk {

namespace {

// Needs count * 2 readable bytes at row and count * 3 writable bytes at rgb. Each colour is taken
// from the same loaded word by its own loss and shift, so one function serves 16-bit layouts that
// differ in channel widths or order.
void Pixel16ToRgb(ChannelInfo const& c, std::uint8_t const* row, std::uint32_t count, std::uint8_t* rgb)
{
    for (std::uint32_t i = 0; i < count; ++i, rgb += 3) {
        std::uint32_t const v = Load16(row + std::size_t(i) * 2);
        rgb[0] = std::uint8_t(ChannelInfo::Take(v, c.redLoss, c.redShift));
        rgb[1] = std::uint8_t(ChannelInfo::Take(v, c.greenLoss, c.greenShift));
        rgb[2] = std::uint8_t(ChannelInfo::Take(v, c.blueLoss, c.blueShift));
    }
}

void Pixel32ToRgb(ChannelInfo const& c, std::uint8_t const* row, std::uint32_t count, std::uint8_t* rgb)
{
    for (std::uint32_t i = 0; i < count; ++i, rgb += 3) {
        std::uint32_t const v = Load32(row + std::size_t(i) * 4);
        rgb[0] = std::uint8_t(ChannelInfo::Take(v, c.redLoss, c.redShift));
        rgb[1] = std::uint8_t(ChannelInfo::Take(v, c.greenLoss, c.greenShift));
        rgb[2] = std::uint8_t(ChannelInfo::Take(v, c.blueLoss, c.blueShift));
    }
}

// Bytes blue, green, red (format 9) to red, green, blue.
void BgrToRgb(ChannelInfo const&, std::uint8_t const* row, std::uint32_t count, std::uint8_t* rgb)
{
    // Byte 0 of the output is written before row[0] is read, so rgb and row must not be the same
    // buffer.
    for (std::uint32_t i = 0; i < count; ++i, rgb += 3, row += 3) {
        rgb[0] = row[2];
        rgb[1] = row[1];
        rgb[2] = row[0];
    }
}

// The bytes already stand in the wanted order, so the channels are not looked at. The row and rgb
// must not overlap, as memcpy requires.
void RgbCopy(ChannelInfo const&, std::uint8_t const* row, std::uint32_t count, std::uint8_t* rgb)
{
    std::memcpy(rgb, row, std::size_t(count) * 3);
}

}

void Rgb24ToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    PixelRowWriter::ChannelTables const& to = writer.Channels();
    std::uint8_t* out = destination + std::size_t(destinationX) * 2;
    std::uint8_t const* in = source + std::size_t(sourceX) * 3;
    for (std::uint32_t i = 0; i < count; ++i)
        Store16(out + i * 2, to.Pack(in[i * 3], in[i * 3 + 1], in[i * 3 + 2]));
}

// Three ways to the same pixels, quickest first: a byte swap for one common layout, plain shifts
// for other layouts of whole bytes, and the writer's tables for the rest.
void Rgb24ToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 4;
    std::uint8_t const* in = source + std::size_t(sourceX) * 3;
    ChannelInfo const& c = writer.GraphicChannels();
    // A loss of 0 in all three channels means a source byte goes in unshortened, so shifting it
    // into place is enough.
    bool const wholeBytes = c.redLoss == 0 && c.greenLoss == 0 && c.blueLoss == 0;
    // Example: bytes 11 22 33 and the next pixel's 44 load as 0x44332211, swap to 0x11223344 and
    // shift down to 0x00112233. The count test matters because the last pixel is found with count
    // - 1, which would wrap round for an empty row.
    if (wholeBytes && c.redShift == 16 && c.greenShift == 8 && c.blueShift == 0 && count > 0) {
        // Red in bits 16-23: each pixel is its three bytes turned round. A word is loaded
        // at each pixel but the last, which has no fourth byte after it in the row.
        for (std::uint32_t i = 0; i + 1 < count; ++i)
            Store32(out + std::size_t(i) * 4, __builtin_bswap32(Load32(in + std::size_t(i) * 3)) >> 8);
        std::uint8_t const* last = in + std::size_t(count - 1) * 3;
        Store32(out + std::size_t(count - 1) * 4, std::uint32_t(last[0]) << 16 | std::uint32_t(last[1]) << 8 | last[2]);
        return;
    }
    if (wholeBytes) {
        // Whole bytes: each moved to its place, without the tables.
        std::uint32_t const r = c.redShift;
        std::uint32_t const g = c.greenShift;
        std::uint32_t const b = c.blueShift;
        for (std::uint32_t i = 0; i < count; ++i, in += 3)
            Store32(out + i * 4, std::uint32_t(in[0]) << r | std::uint32_t(in[1]) << g | std::uint32_t(in[2]) << b);
        return;
    }
    // The tables are asked for only here, so the two quick paths above do without them.
    PixelRowWriter::ChannelTables const& to = writer.Channels();
    for (std::uint32_t i = 0; i < count; ++i)
        Store32(out + i * 4, to.Pack(in[i * 3], in[i * 3 + 1], in[i * 3 + 2]));
}

// The same test as wholeBytes in Rgb24ToPixel32. The shifts play no part, so the order of the
// channels in the pixel is free.
bool PlanesFitPixel32(ChannelInfo const& c)
{
    return c.redLoss == 0 && c.greenLoss == 0 && c.blueLoss == 0;
}

// Losses are not checked here: with a channel narrower than a byte, the shifted values would run
// into each other. With shifts 16, 8 and 0, plane bytes 0x11, 0x22, 0x33 give 0x00112233.
void Planes24ToPixel32(ChannelInfo const& c, std::uint8_t const* red, std::uint8_t const* green,
    std::uint8_t const* blue, std::uint8_t* destination, std::uint32_t count)
{
    std::uint32_t const r = c.redShift;
    std::uint32_t const g = c.greenShift;
    std::uint32_t const b = c.blueShift;
    for (std::uint32_t i = 0; i < count; ++i)
        Store32(destination + std::size_t(i) * 4,
            std::uint32_t(red[i]) << r | std::uint32_t(green[i]) << g | std::uint32_t(blue[i]) << b);
}

void Rgb24ToPixel16Diffused(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    DiffuseRow<false, true>(writer, destination, destinationX, source, sourceX, count);
}

// Differs from Rgb24ToPixel16Diffused only in the first template argument, so the key test is
// settled at compile time and not per row.
void Rgb24ToPixel16DiffusedKeyed(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    DiffuseRow<true, true>(writer, destination, destinationX, source, sourceX, count);
}

// Diffusion counts for 16 bits alone, and keyed only together with diffused: an undiffused 16-bit
// graphic gets Rgb24ToPixel16 whatever keyed says. Callers must test for null, which comes back
// for 8 bits, for instance.
RowConverter ChooseRgb24Converter(std::uint32_t graphicBits, PixelFormat const& graphicFormat, bool diffused,
    bool keyed)
{
    switch (graphicBits) {
    case 16: return !diffused ? Rgb24ToPixel16 : keyed ? Rgb24ToPixel16DiffusedKeyed : Rgb24ToPixel16Diffused;
    // The byte swap goes either way.
    case 24: return graphicFormat.Id() == PixelFormat::kRGB888 ? Bgr24ToRgb24 : Bgr24Copy;
    case 32: return Rgb24ToPixel32;
    default: return nullptr;
    }
}

// Mirrors ChooseRgb24Converter: the same depths are served, and at 24 bits the same format test
// decides between swapping and copying, so a row written and read back keeps its colours.
RgbRowReader ChooseRgbRowReader(std::uint32_t graphicBits, PixelFormat const& graphicFormat)
{
    switch (graphicBits) {
    case 16: return Pixel16ToRgb;
    case 24: return graphicFormat.Id() == PixelFormat::kRGB888 ? BgrToRgb : RgbCopy;
    case 32: return Pixel32ToRgb;
    default: return nullptr;
    }
}

}

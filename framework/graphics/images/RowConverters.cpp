/*
 * Holds row functions of one shared signature, so that a caller can keep any of them behind a
 * RowConverter pointer. Each moves count pixels from sourceX to destinationX, both counted in
 * pixels and scaled here to bytes. Those that need a table or source channels read them from the
 * writer, which must be set up beforehand; the others ignore it. No bounds are checked, so both
 * rows must hold the whole span.
 */
#include "framework/graphics/images/RowConverters.h"

namespace Ravo::Omk {

void IndexToIndex8(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    CopyPixels(destination, destinationX, source, sourceX, count, 1);
}

// Table entries are finished pixels, so no packing is done per pixel. A source byte is used as the
// index unchecked, so the table needs an entry for each index the picture holds, up to 255.
void IndexToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 2;
    std::uint8_t const* in = source + sourceX;
    for (std::uint32_t i = 0; i < count; ++i)
        Store16(out + i * 2, writer.table[in[i]]);
}

// Store24 writes the entry's low byte first: 0x112233 lands as 33 22 11.
void IndexToPixel24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 3;
    std::uint8_t const* in = source + sourceX;
    for (std::uint32_t i = 0; i < count; ++i)
        Store24(out + i * 3, writer.table[in[i]]);
}

void IndexToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 4;
    std::uint8_t const* in = source + sourceX;
    for (std::uint32_t i = 0; i < count; ++i)
        Store32(out + i * 4, writer.table[in[i]]);
}

// Red goes to byte 0 whatever the source layout, as only the losses and shifts of sourceChannels
// say where each colour lies.
void Pixel16ToRgb24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    ChannelInfo const& from = writer.sourceChannels;
    std::uint8_t* out = destination + std::size_t(destinationX) * 3;
    std::uint8_t const* in = source + std::size_t(sourceX) * 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const v = Load16(in + i * 2);
        out[i * 3] = std::uint8_t(ChannelInfo::Take(v, from.redLoss, from.redShift));
        out[i * 3 + 1] = std::uint8_t(ChannelInfo::Take(v, from.greenLoss, from.greenShift));
        out[i * 3 + 2] = std::uint8_t(ChannelInfo::Take(v, from.blueLoss, from.blueShift));
    }
}

void Bgr24Copy(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    CopyPixels(destination, destinationX, source, sourceX, count, 3);
}

// Swaps the outer bytes, so it serves red, green, blue to blue, green, red as well, and
// ChooseRgb24Converter uses it that way. It cannot work in place: byte 0 is overwritten before it
// is read for byte 2.
void Bgr24ToRgb24(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 3;
    std::uint8_t const* in = source + std::size_t(sourceX) * 3;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i * 3] = in[i * 3 + 2];
        out[i * 3 + 1] = in[i * 3 + 1];
        out[i * 3 + 2] = in[i * 3];
    }
}

// Source bytes 33 22 11 xx become 11 22 33: offset 2 goes first, offset 0 last.
void Bgrx32ToRgb24(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    Take24From32<2, 0>(destination, destinationX, source, sourceX, count);
}

}

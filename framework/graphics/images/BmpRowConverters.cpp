/*
 * Moves runs of pixels from a BMP row into a graphic's row, with one function for each pairing of
 * source and destination layout. All share one signature, so a caller can pick one and apply it to
 * row after row. Positions and counts are in pixels; each function turns them into bytes or
 * nibbles itself and trusts the caller that the run fits both rows. Whatever a conversion needs
 * beyond the pixels, such as the colour table, the channel layouts or the diffusion error, lives
 * in the writer and must be set before the call.
 */
#include "framework/graphics/images/BmpRowConverters.h"

#include "framework/graphics/images/DiffusionRow.h"
#include "framework/graphics/images/RowConverters.h"

namespace Ravo::Omk {

namespace {

// Two pixels share a byte, the even one in the high half. For x = 5 the byte is row[2] and the low
// half is returned; x = 4 gives the high half of the same byte.
std::uint32_t Nibble(std::uint8_t const* row, std::uint32_t x)
{
    std::uint8_t const byte = row[x >> 1];
    return (x & 1) ? byte & 0x0F : byte >> 4;
}

// Rewrites one half of the byte and keeps the other, so a run can begin or end mid-byte without
// harming its neighbour. With 0xAB in the byte, storing 3 at an even x leaves 0x3B, and at an odd
// x 0xA3.
void SetNibble(std::uint8_t* row, std::uint32_t x, std::uint32_t value)
{
    std::uint8_t& byte = row[x >> 1];
    byte = (x & 1) ? std::uint8_t((byte & 0xF0) | (value & 0x0F)) : std::uint8_t((byte & 0x0F) | (value & 0x0F) << 4);
}

// The 16-bit source pixel moved into the graphic's channels, the extra channel included.
std::uint32_t Repack16(std::uint32_t v, ChannelInfo const& from, ChannelInfo const& to)
{
    // Each channel is lifted out by the source layout and put back by the graphic's. The parts are
    // joined with OR, which relies on the graphic's channels not overlapping.
    return ChannelInfo::Place(ChannelInfo::Take(v, from.redLoss, from.redShift), to.redLoss, to.redShift)
        | ChannelInfo::Place(ChannelInfo::Take(v, from.greenLoss, from.greenShift), to.greenLoss, to.greenShift)
        | ChannelInfo::Place(ChannelInfo::Take(v, from.blueLoss, from.blueShift), to.blueLoss, to.blueShift)
        | ChannelInfo::Place(ChannelInfo::Take(v, from.alphaLoss, from.alphaShift), to.alphaLoss, to.alphaShift);
}

// Splits the pixel into red, green and blue for the tables; bits 24-31 are dropped.
std::uint32_t PackBgrx(std::uint32_t v, PixelRowWriter::ChannelTables const& to)
{
    return to.Pack((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// The caller has already moved out to the first destination pixel, but the source start stays a
// pixel number: an odd sourceX begins in the middle of a byte, which a pointer cannot express.
template <class Convert>
void EachNibbleToPixel(std::uint8_t* out, std::uint32_t bytesPerPixel, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count, Convert store)
{
    for (std::uint32_t i = 0; i < count; ++i)
        store(out + std::size_t(i) * bytesPerPixel, Nibble(source, sourceX + i));
}


}

void Index4ToIndex4(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    // Goes index by index because the two starts may differ in parity. From sourceX 1 to
    // destinationX 0, each low half has to land in a high half, so whole bytes cannot be copied.
    for (std::uint32_t i = 0; i < count; ++i)
        SetNibble(destination, destinationX + i, Nibble(source, sourceX + i));
}

void Index4ToIndex8(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        destination[destinationX + i] = std::uint8_t(Nibble(source, sourceX + i));
}

void Index4ToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    // Table entries are stored as they are, so they must already be packed for the graphic, and
    // all 16 indices need an entry.
    EachNibbleToPixel(destination + std::size_t(destinationX) * 2, 2, source, sourceX, count,
        [&](std::uint8_t* out, std::uint32_t index) { Store16(out, writer.table[index]); });
}

void Index4ToPixel24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    EachNibbleToPixel(destination + std::size_t(destinationX) * 3, 3, source, sourceX, count,
        [&](std::uint8_t* out, std::uint32_t index) { Store24(out, writer.table[index]); });
}

void Index4ToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    EachNibbleToPixel(destination + std::size_t(destinationX) * 4, 4, source, sourceX, count,
        [&](std::uint8_t* out, std::uint32_t index) { Store32(out, writer.table[index]); });
}

void Index8ToIndex4(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    // SetNibble keeps the low four bits, so only indices below 16 survive unchanged; 0x1A would
    // become 0x0A.
    for (std::uint32_t i = 0; i < count; ++i)
        SetNibble(destination, destinationX + i, source[sourceX + i]);
}

void Pixel16Copy(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    // Fits only when source and graphic have the same channel layout, as no bit is moved. The two
    // runs must not overlap.
    std::memcpy(destination + std::size_t(destinationX) * 2, source + std::size_t(sourceX) * 2, std::size_t(count) * 2);
}

void Pixel16ToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 2;
    std::uint8_t const* in = source + std::size_t(sourceX) * 2;
    for (std::uint32_t i = 0; i < count; ++i)
        Store16(out + i * 2, Repack16(Load16(in + i * 2), writer.sourceChannels, writer.GraphicChannels()));
}

void Pixel16ToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 4;
    std::uint8_t const* in = source + std::size_t(sourceX) * 2;
    // The fourth channel is carried over too, unlike in the conversions that go through the
    // writer's tables.
    for (std::uint32_t i = 0; i < count; ++i)
        Store32(out + i * 4, Repack16(Load16(in + i * 2), writer.sourceChannels, writer.GraphicChannels()));
}

void Pixel16ToBgr24(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    ChannelInfo const& from = writer.sourceChannels;
    std::uint8_t* out = destination + std::size_t(destinationX) * 3;
    std::uint8_t const* in = source + std::size_t(sourceX) * 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const v = Load16(in + i * 2);
        // The taken values go straight into the bytes, blue first, with no placing step; the
        // fourth channel has no byte here and is lost.
        out[i * 3] = std::uint8_t(ChannelInfo::Take(v, from.blueLoss, from.blueShift));
        out[i * 3 + 1] = std::uint8_t(ChannelInfo::Take(v, from.greenLoss, from.greenShift));
        out[i * 3 + 2] = std::uint8_t(ChannelInfo::Take(v, from.redLoss, from.redShift));
    }
}

void Bgr24ToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    PixelRowWriter::ChannelTables const& to = writer.Channels();
    std::uint8_t* out = destination + std::size_t(destinationX) * 2;
    std::uint8_t const* in = source + std::size_t(sourceX) * 3;
    // Pack takes red first while the source stores blue first, hence the descending offsets.
    for (std::uint32_t i = 0; i < count; ++i)
        Store16(out + i * 2, to.Pack(in[i * 3 + 2], in[i * 3 + 1], in[i * 3]));
}

void Bgr24ToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 4;
    std::uint8_t const* in = source + std::size_t(sourceX) * 3;
    std::size_t i = 0;
    ChannelInfo const& channels = writer.GraphicChannels();
    // True when the graphic keeps 8-bit red, green and blue where a source pixel has them, so the
    // tables can be bypassed.
    bool const sourceOrder = channels.redShift == 16 && channels.greenShift == 8 && channels.blueShift == 0
        && channels.redLoss == 0 && channels.greenLoss == 0 && channels.blueLoss == 0;
    if (sourceOrder) {
        // The pixels are the source's bytes widened: four pixels from three words.
        for (; i + 4 <= count; i += 4, in += 12, out += 16) {
            // With source bytes 1 to 12 the words are 0x04030201, 0x08070605 and 0x0C0B0A09,
            // giving the pixels 0x030201, 0x060504, 0x090807 and 0x0C0B0A. Exactly the 12 bytes of
            // the four pixels are read, and the top byte of each result is 0.
            std::uint32_t const w0 = Load32(in);
            std::uint32_t const w1 = Load32(in + 4);
            std::uint32_t const w2 = Load32(in + 8);
            Store32(out, w0 & 0xFFFFFF);
            Store32(out + 4, w0 >> 24 | (w1 & 0xFFFF) << 8);
            Store32(out + 8, w1 >> 16 | (w2 & 0xFF) << 16);
            Store32(out + 12, w2 >> 8);
        }
    }
    PixelRowWriter::ChannelTables const& to = writer.Channels();
    // Carries on from where the block loop left i, in and out. For a count of 10 that loop does 8
    // pixels and this one 2; when the layouts differ it does them all.
    for (; i < count; ++i, in += 3, out += 4)
        Store32(out, to.Pack(in[2], in[1], in[0]));
}

void Bgrx32ToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 2;
    std::uint8_t const* in = source + std::size_t(sourceX) * 4;
    for (std::uint32_t i = 0; i < count; ++i)
        Store16(out + i * 2, PackBgrx(Load32(in + i * 4), writer.Channels()));
}

void Bgrx32ToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 4;
    std::uint8_t const* in = source + std::size_t(sourceX) * 4;
    // Goes through the tables, so the source's top byte does not reach the graphic.
    for (std::uint32_t i = 0; i < count; ++i)
        Store32(out + i * 4, PackBgrx(Load32(in + i * 4), writer.Channels()));
}

void Bgrx32ToBgr24(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 3;
    std::uint8_t const* in = source + std::size_t(sourceX) * 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i * 3] = in[i * 4];
        out[i * 3 + 1] = in[i * 4 + 1];
        out[i * 3 + 2] = in[i * 4 + 2];
    }
}

void Pixel32Copy(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    // All four bytes are copied, the top one included, so the layouts must match.
    std::memcpy(destination + std::size_t(destinationX) * 4, source + std::size_t(sourceX) * 4, std::size_t(count) * 4);
}

void Bgrx32ToRgbx32(PixelRowWriter&, std::uint8_t* destination, std::uint32_t destinationX, std::uint8_t const* source,
    std::uint32_t sourceX, std::uint32_t count)
{
    std::uint8_t* out = destination + std::size_t(destinationX) * 4;
    std::uint8_t const* in = source + std::size_t(sourceX) * 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const v = Load32(in + i * 4);
        // Green stays in place while the outer two trade positions: 0x80112233 becomes 0x00332211.
        Store32(out + i * 4, (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF));
    }
}

void Bgr24ToPixel16Diffused(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    // The error left in the writer by one row feeds the next, so rows must be converted in
    // sequence and each just once.
    DiffuseRow<false, false>(writer, destination, destinationX, source, sourceX, count);
}

void Bgr24ToPixel16DiffusedKeyed(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    // The first flag turns on the key colour test. Error added to a key pixel could change its
    // stored value, and it would then no longer match the key.
    DiffuseRow<true, false>(writer, destination, destinationX, source, sourceX, count);
}

}

/*
 * Walks the rows of a locked graphic for the image codecs: the writer passes decoded rows through
 * a converter into the graphic, and the reader gives an encoder the graphic's rows. Both start
 * with Begin, which locks the graphic through LockedRows::Lock and sets the walk on the top or
 * bottom row. Row then gives the current row and NextRow moves on, until Row turns null. End or
 * the destructor unlocks the graphic.
 */
#include "framework/graphics/images/PixelRowWriter.h"

#include "framework/graphics/Colour.h"
#include "framework/graphics/Graphic.h"

#include <algorithm>

namespace Ravo::Omk {

ChannelInfo ChannelInfo::Of(PixelFormat const& format)
{
    ChannelInfo info;
    info.redShift = format.redShift;
    info.greenShift = format.greenShift;
    info.blueShift = format.blueShift;
    info.alphaShift = format.alphaShift;
    info.redLoss = format.redLoss;
    info.greenLoss = format.greenLoss;
    info.blueLoss = format.blueLoss;
    info.alphaLoss = format.alphaLoss;
    return info;
}

LockedRows::~LockedRows()
{
    End();
}

void LockedRows::End()
{
    if (!m_graphic)
        return;
    m_graphicFormat = nullptr;
    m_graphic->Unlock();
    m_graphic = nullptr;
    m_row = nullptr;
    m_rowsLeft = 0;
}

void LockedRows::NextRow()
{
    if (m_rowsLeft == 0)
        return;
    // The pointer moves only while a row is left, so it never steps outside the rows; after the
    // last step of a bottom-up walk it would point before the first.
    --m_rowsLeft;
    if (m_rowsLeft > 0)
        m_row += m_step;
}

bool LockedRows::Lock(Graphic& graphic, std::uint32_t pictureBits, bool topDown, bool keepChannelInfo)
{
    if (m_graphic || !graphic.Lock())
        return false;
    // Set ahead of the checks, since End unlocks only when m_graphic is set.
    m_graphic = &graphic;
    m_graphicWidth = graphic.GetWidth();
    m_graphicHeight = graphic.GetHeight();
    m_graphicFormat = graphic.GetPixelFormat();
    m_graphicBits = m_graphicFormat ? BitsPerPixelFromDepth(m_graphicFormat->depthCode) : 0;
    m_graphicColourModel = graphic.GetColourModel();
    std::uint8_t* bits = graphic.GetBits();
    std::int64_t const pitch = graphic.GetPitch();
    if (!m_graphicFormat || m_graphicBits == 0 || pictureBits == 0 || !bits || m_graphicHeight == 0) {
        End();
        return false;
    }
    // Row y lies at bits + y * pitch whichever way the rows run in memory.
    m_rowsLeft = m_graphicHeight;
    // With 4 rows and a pitch of 100, a bottom-up walk starts at bits + 300 and steps by -100.
    m_row = topDown ? bits : bits + pitch * (m_graphicHeight - 1);
    m_step = topDown ? pitch : -pitch;
    if (keepChannelInfo)
        m_graphicChannels = ChannelInfo::Of(*m_graphicFormat);
    return true;
}

bool PixelRowWriter::Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
    std::uint32_t colourModel, Graphic& graphic, bool topDown, std::uint32_t const* palette, std::uint32_t paletteSize,
    bool keepChannelInfo, bool errorDiffusion)
{
    if (IsBegun() || !Lock(graphic, bitsPerPixel, topDown, keepChannelInfo))
        return false;
    m_sourceWidth = width;
    m_sourceHeight = height;
    leftToRight = true;
    hasKey = false;
    if (errorDiffusion) {
        // Room for a spare column at each end: a width of 10 gives 12 columns of three terms, 36
        // in all.
        std::size_t const columns = std::size_t(std::max(width, GraphicWidth())) + 2;
        m_errorRow.assign(columns * 3, 0);
    }
    if (keepChannelInfo) {
        ChannelInfo const& to = GraphicChannels();
        // With a loss of 3 and a shift of 11, byte 255 becomes 31 << 11 = 0xF800.
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            m_channelTables.red[byte] = ChannelInfo::Place(byte, to.redLoss, to.redShift);
            m_channelTables.green[byte] = ChannelInfo::Place(byte, to.greenLoss, to.greenShift);
            m_channelTables.blue[byte] = ChannelInfo::Place(byte, to.blueLoss, to.blueShift);
        }
    }
    std::uint32_t const bits = std::min(bitsPerPixel, GraphicBits());
    std::uint32_t const graphicBits = GraphicBits();
    table.fill(0);
    if (palette && bits <= 8 && (graphicBits == 16 || graphicBits == 24 || graphicBits == 32)) {
        ChannelInfo const channels = ChannelInfo::Of(*GraphicFormat());
        // A 1-bit source uses at most 2 entries and an 8-bit one 256, but never more than the
        // palette holds.
        std::uint32_t const entries = std::min<std::uint32_t>(1u << bits, paletteSize);
        for (std::uint32_t index = 0; index < entries; ++index) {
            Colour const colour(ColourValueInModel(colourModel, palette[index], GraphicColourModel()));
            table[index] = channels.Pack(colour.Red(), colour.Green(), colour.Blue());
        }
    }
    return true;
}

bool PixelRowWriter::WriteRow(RowConverter converter, std::uint8_t const* source, std::uint32_t count)
{
    std::uint8_t* row = Row();
    if (!row)
        return false;
    // Pixels beyond the graphic's width are dropped, whatever count the caller gives.
    converter(*this, row, 0, source, 0, std::min(count, GraphicWidth()));
    NextRow();
    return true;
}

bool PixelRowReader::Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
    std::uint32_t colourModel, Graphic& graphic, bool topDown, bool keepChannelInfo)
{
    if (IsBegun() || !Lock(graphic, bitsPerPixel, topDown, keepChannelInfo))
        return false;
    m_outputWidth = width;
    m_outputHeight = height;
    return true;
}

}

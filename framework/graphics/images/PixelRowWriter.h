#pragma once

#include "framework/graphics/PixelFormat.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Ravo::Omk {

class Graphic;
class PixelRowWriter;

// Where the red, green, blue and extra channels of a pixel lie, and how many low bits of
// a channel byte each drops.
struct ChannelInfo {
    std::uint8_t redShift = 0;
    std::uint8_t greenShift = 0;
    std::uint8_t blueShift = 0;
    std::uint8_t alphaShift = 0;
    std::int8_t redLoss = 0;
    std::int8_t greenLoss = 0;
    std::int8_t blueLoss = 0;
    std::int8_t alphaLoss = 0;

    static ChannelInfo Of(PixelFormat const& format);

    // A channel byte narrowed by its loss and moved to its place.
    static std::uint32_t Place(std::uint32_t byte, std::int8_t loss, std::uint8_t shift)
    {
        return (loss >= 0 ? byte >> loss : byte << -loss) << shift;
    }
    // A channel of a pixel widened to a byte, the dropped bits 0.
    static std::uint32_t Take(std::uint32_t pixel, std::int8_t loss, std::uint8_t shift)
    {
        pixel >>= shift;
        return (loss >= 0 ? pixel << loss : pixel >> -loss) & 0xFF;
    }
    // The pixel of three channel bytes; the extra channel 0.
    std::uint32_t Pack(std::uint32_t red, std::uint32_t green, std::uint32_t blue) const
    {
        return Place(red, redLoss, redShift) | Place(green, greenLoss, greenShift) | Place(blue, blueLoss, blueShift);
    }
};

// Converts count pixels of a source row, from pixel sourceX on, into a graphic row from
// pixel destinationX on (for pixels below a byte, positions count in pixels too).
using RowConverter = void (*)(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);

// The rows of a locked graphic, walked in a picture's row order: from the top row down,
// or from the bottom row up. Holds the lock from Begin to End (or destruction).
class LockedRows {
public:
    LockedRows() = default;
    LockedRows(LockedRows const&) = delete;
    LockedRows& operator=(LockedRows const&) = delete;
    ~LockedRows();

    // Unlocks the graphic when locked; nothing otherwise.
    void End();
    bool IsBegun() const { return m_graphic != nullptr; }

    // The row the walk stands on, or null when it has passed the graphic's last row.
    std::uint8_t* Row() const { return m_rowsLeft > 0 ? m_row : nullptr; }
    // Moves to the next row of the walk.
    void NextRow();

    std::uint32_t GraphicWidth() const { return m_graphicWidth; }
    std::uint32_t GraphicHeight() const { return m_graphicHeight; }
    std::uint32_t GraphicBits() const { return m_graphicBits; }
    std::uint32_t GraphicColourModel() const { return m_graphicColourModel; }
    PixelFormat const* GraphicFormat() const { return m_graphicFormat; }
    // The graphic's channels, when kept at Begin.
    ChannelInfo const& GraphicChannels() const { return m_graphicChannels; }

protected:
    // Locks the graphic and takes its description, then checks that it has a format and
    // pixels of a known depth and that the picture has a bit count; false (unlocked)
    // otherwise. topDown walks from row 0, else from the graphic's last row.
    bool Lock(Graphic& graphic, std::uint32_t pictureBits, bool topDown, bool keepChannelInfo);

private:
    Graphic* m_graphic = nullptr;
    std::uint32_t m_graphicWidth = 0;
    std::uint32_t m_graphicHeight = 0;
    std::uint32_t m_graphicBits = 0;
    std::uint32_t m_graphicColourModel = 0;
    PixelFormat const* m_graphicFormat = nullptr;
    ChannelInfo m_graphicChannels;
    std::uint8_t* m_row = nullptr;
    std::int64_t m_step = 0;
    std::uint32_t m_rowsLeft = 0;
};

// Writes a decoded picture into a graphic row by row, converting each row to the
// graphic's format. It holds what the converters share: the palette's pixels in the
// graphic's format, the source's channels, the error row of error diffusion, its scan
// direction and a key colour.
class PixelRowWriter : public LockedRows {
public:
    // Locks the graphic for a source of the size, bits per pixel and colour model.
    // palette (paletteSize entries, colour values) fills the translation table when the
    // source is indexed and the graphic has 16, 24 or 32 bits; entries it lacks are
    // black. keepChannelInfo takes the graphic's channels; errorDiffusion makes a zeroed
    // error row. False when begun already, the lock fails or the graphic cannot take
    // pixels.
    bool Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, std::uint32_t colourModel,
        Graphic& graphic, bool topDown, std::uint32_t const* palette, std::uint32_t paletteSize,
        bool keepChannelInfo, bool errorDiffusion);

    // Converts count source pixels into the walk's row and moves to the next row; false
    // when the walk has passed the graphic's last row.
    bool WriteRow(RowConverter converter, std::uint8_t const* source, std::uint32_t count);

    std::uint32_t SourceWidth() const { return m_sourceWidth; }
    std::uint32_t SourceHeight() const { return m_sourceHeight; }

    // The palette's pixels, by index.
    std::array<std::uint32_t, 256> table = {};
    // The source's channels, for sources of direct colour that need them.
    ChannelInfo sourceChannels;
    // Each channel byte narrowed and moved to its place in the graphic's pixels, when the
    // graphic's channels are kept: a pixel is the three entries or'ed.
    struct ChannelTables {
        std::array<std::uint32_t, 256> red;
        std::array<std::uint32_t, 256> green;
        std::array<std::uint32_t, 256> blue;

        std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) const { return red[r] | green[g] | blue[b]; }
    };
    ChannelTables const& Channels() const { return m_channelTables; }
    // Three error terms (blue, green, red) per column; ErrorAt(-1) and ErrorAt(width)
    // are the spare columns.
    std::int32_t* ErrorAt(std::int32_t x) { return m_errorRow.data() + (std::int64_t(x) + 1) * 3; }
    // The scan direction of error diffusion: true for left to right.
    bool leftToRight = true;
    // The key colour's bytes in the order of the source's pixel bytes, when one is set.
    bool hasKey = false;
    std::array<std::uint8_t, 3> key = {};

private:
    std::uint32_t m_sourceWidth = 0;
    std::uint32_t m_sourceHeight = 0;
    std::vector<std::int32_t> m_errorRow;
    ChannelTables m_channelTables = {};
};

// Reads a graphic row by row for an encoder, in the picture's row order.
class PixelRowReader : public LockedRows {
public:
    // Locks the graphic for output of the size, bits per pixel and colour model. False
    // when begun already, the lock fails or the graphic has no readable pixels.
    bool Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, std::uint32_t colourModel,
        Graphic& graphic, bool topDown, bool keepChannelInfo);

    std::uint32_t OutputWidth() const { return m_outputWidth; }
    std::uint32_t OutputHeight() const { return m_outputHeight; }

private:
    std::uint32_t m_outputWidth = 0;
    std::uint32_t m_outputHeight = 0;
};

}

/*
 * Builds the bytes of a PCX picture from pixel rows. Indexed and Planar share Sized for the
 * dimensions and then fill padded scan lines; Bytes writes out whatever the fields hold when it is
 * called. Nothing checks the fields against each other there, so a test can change one in between
 * and get a file whose header and data disagree.
 */
#include "tests/support/PcxWriter.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace Ravo::Omk {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    out[at] = std::uint8_t(value);
    out[at + 1] = std::uint8_t(value >> 8);
}

PcxFile Sized(std::vector<std::vector<std::uint32_t>> const& rows, std::uint8_t planes)
{
    PcxFile file;
    std::size_t const width = rows.empty() ? 0 : rows[0].size();
    for (auto const& row : rows) {
        if (row.size() != width)
            throw std::invalid_argument("rows of different lengths");
    }
    file.planes = planes;
    // The maxima are inclusive: a width of 3 gives 2, and an empty picture gives -1.
    file.xMax = std::int16_t(width - 1);
    file.yMax = std::int16_t(rows.size() - 1);
    // Even, as the format wants.
    file.bytesPerLine = std::uint16_t(width + (width & 1));
    return file;
}

}

PcxFile PcxFile::Indexed(std::vector<std::vector<std::uint32_t>> const& rows, std::vector<std::uint32_t> palette)
{
    PcxFile file = Sized(rows, 1);
    file.palette = std::move(palette);
    for (auto const& row : rows) {
        std::vector<std::uint8_t> line(file.bytesPerLine, 0);
        for (std::size_t x = 0; x < row.size(); ++x)
            line[x] = std::uint8_t(row[x]);
        file.lines.push_back(line);
    }
    return file;
}

PcxFile PcxFile::Planar(std::vector<std::vector<std::uint32_t>> const& rows)
{
    PcxFile file = Sized(rows, 3);
    for (auto const& row : rows) {
        std::vector<std::uint8_t> line(std::size_t(file.bytesPerLine) * 3, 0);
        for (std::size_t x = 0; x < row.size(); ++x) {
            // Each plane starts bytesPerLine after the one before. With a width of 3 the planes
            // start at 0, 4 and 8, and bytes 3, 7 and 11 stay 0 as padding.
            line[x] = std::uint8_t(row[x] >> 16);
            line[file.bytesPerLine + x] = std::uint8_t(row[x] >> 8);
            line[2 * file.bytesPerLine + x] = std::uint8_t(row[x]);
        }
        file.lines.push_back(line);
    }
    return file;
}

std::vector<std::uint8_t> PcxFile::Bytes() const
{
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = encoding;
    out[3] = bitsPerPixel;
    Put16(out, 4, std::uint16_t(xMin));
    Put16(out, 6, std::uint16_t(yMin));
    Put16(out, 8, std::uint16_t(xMax));
    Put16(out, 10, std::uint16_t(yMax));
    out[65] = planes;
    Put16(out, 66, bytesPerLine);
    Put16(out, 68, 1);
    if (codes) {
        out.reserve(out.size() + codes->size());
        std::copy(codes->begin(), codes->end(), std::back_inserter(out));
    } else {
        for (auto const& line : lines) {
            for (std::uint8_t byte : line) {
                // A byte with its top two bits set would be read as a run count, so 0xC5 goes out
                // as C1 C5, while 0x41 stands alone. Equal neighbours are not merged into longer
                // runs.
                if (encoding == 1 && byte >= 0xC0)
                    out.push_back(0xC1);
                out.push_back(byte);
            }
        }
    }
    if (planes == 1 && bitsPerPixel == 8) {
        out.push_back(paletteMarker);
        for (std::size_t i = 0; i < 256; ++i) {
            // The table has 256 entries whatever the palette's size: missing ones become black and
            // extra ones are dropped.
            std::uint32_t const c = i < palette.size() ? palette[i] : 0;
            out.push_back(std::uint8_t(c));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c >> 16));
        }
    }
    return out;
}

}

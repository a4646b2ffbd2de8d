/*
 * Builds BMP files in memory for tests. Stored packs rows of pixel values and RunLength takes
 * finished codes; both only fill in the fields, and Bytes turns these into the file. The optional
 * fields for file size, pixel offset and colour count replace the calculated values when set, so a
 * header can disagree with its data.
 */
#include "tests/support/BmpWriter.h"

#include <stdexcept>

namespace Ravo::Omk {

namespace {

// Writes the lowest byte first: 0x1234 in two bytes becomes 34 12. The buffer must already be
// large enough.
void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = std::uint8_t(value >> (8 * i));
}

}

BmpFile BmpFile::Stored(int bits, std::vector<std::vector<std::uint32_t>> const& rows,
    std::vector<std::uint32_t> palette, bool topDown)
{
    BmpFile file;
    file.bitCount = std::uint16_t(bits);
    file.width = rows.empty() ? 0 : std::int32_t(rows[0].size());
    std::int32_t const height = std::int32_t(rows.size());
    file.height = topDown ? -height : height;
    file.palette = std::move(palette);
    // Bits are rounded up to whole bytes and then to a multiple of four: 5 pixels of 24 bits take
    // 15 bytes, padded to 16.
    std::size_t const stride = ((std::size_t(file.width) * bits + 7) / 8 + 3) & ~std::size_t(3);
    file.pixels.assign(stride * rows.size(), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        // A bottom-up file starts with the last row, so y = 0 takes rows[height - 1] unless
        // topDown is set.
        std::vector<std::uint32_t> const& row = rows[topDown ? y : height - 1 - y];
        if (std::int32_t(row.size()) != file.width)
            throw std::invalid_argument("rows of different lengths");
        std::uint8_t* out = file.pixels.data() + stride * y;
        for (std::size_t x = 0; x < row.size(); ++x) {
            std::uint32_t const v = row[x];
            switch (bits) {
            // The leftmost pixel goes into the highest bit. Pixels sharing a byte are combined
            // with |=, which relies on the zeros from assign.
            case 1: out[x / 8] |= std::uint8_t((v & 1) << (7 - x % 8)); break;
            case 4: out[x / 2] |= std::uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: out[x] = std::uint8_t(v); break;
            case 16: out[x * 2] = std::uint8_t(v); out[x * 2 + 1] = std::uint8_t(v >> 8); break;
            case 24: out[x * 3] = std::uint8_t(v); out[x * 3 + 1] = std::uint8_t(v >> 8); out[x * 3 + 2] = std::uint8_t(v >> 16); break;
            case 32: for (int i = 0; i < 4; ++i) out[x * 4 + i] = std::uint8_t(v >> (8 * i)); break;
            default: throw std::invalid_argument("bit count not written");
            }
        }
    }
    return file;
}

BmpFile BmpFile::RunLength(int bits, int width, int height, std::vector<std::uint8_t> codes,
    std::vector<std::uint32_t> palette)
{
    BmpFile file;
    file.bitCount = std::uint16_t(bits);
    // Compression 1 is the run-length code for 8 bits per pixel, 2 the one for 4 bits.
    file.compression = bits == 8 ? 1 : 2;
    file.width = width;
    file.height = height;
    file.palette = std::move(palette);
    file.pixels = std::move(codes);
    return file;
}

std::vector<std::uint8_t> BmpFile::Bytes() const
{
    // An information header of 12 bytes is the old core form, with 16-bit sizes and palette
    // entries of three bytes instead of four.
    bool const core = infoSize == 12;
    std::size_t const entrySize = core ? 3 : 4;
    // A core header's palette has an entry for every index.
    std::vector<std::uint32_t> palette = this->palette;
    // At 4 bits this makes 16 entries, filling up with zeros or cutting a longer palette.
    if (core && bitCount <= 8)
        palette.resize(std::size_t(1) << bitCount, 0);
    std::size_t const headerEnd = 14 + infoSize;
    // With a 40-byte header and two palette entries the pixels start at 14 + 40 + 8 = 62.
    std::size_t const offset = headerEnd + palette.size() * entrySize;
    // Header fields that are not written below stay zero.
    std::vector<std::uint8_t> out(offset + pixels.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put(out, 2, fileSize.value_or(std::uint32_t(out.size())), 4);
    Put(out, 10, pixelOffset.value_or(std::uint32_t(offset)), 4);
    Put(out, 14, infoSize, 4);
    if (core) {
        Put(out, 18, std::uint32_t(width), 2);
        Put(out, 20, std::uint32_t(height), 2);
        Put(out, 22, planes, 2);
        Put(out, 24, bitCount, 2);
    } else {
        Put(out, 18, std::uint32_t(width), 4);
        // A negative height keeps its two's complement bits, -2 becoming 0xFFFFFFFE, which marks
        // the rows as top-down.
        Put(out, 22, std::uint32_t(height), 4);
        Put(out, 26, planes, 2);
        Put(out, 28, bitCount, 2);
        Put(out, 30, compression, 4);
        Put(out, 34, std::uint32_t(pixels.size()), 4);
        Put(out, 46, coloursUsed.value_or(std::uint32_t(palette.size())), 4);
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::uint32_t const c = palette[i];
        std::size_t const at = headerEnd + i * entrySize;
        out[at] = std::uint8_t(c >> 16);
        out[at + 1] = std::uint8_t(c >> 8);
        out[at + 2] = std::uint8_t(c);
    }
    std::copy(pixels.begin(), pixels.end(), out.begin() + std::ptrdiff_t(offset));
    return out;
}

}

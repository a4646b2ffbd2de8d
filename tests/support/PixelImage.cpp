/*
 * Builds small pictures in memory for tests, from one value, from rows of numbers or from rows of
 * characters looked up in a legend. Each way goes through the constructor, which sizes the buffer
 * and fills it, and then through Set, which is where a value too wide for the pixel is refused.
 * Bad input throws std::invalid_argument, so a mistyped literal does not turn into a wrong
 * picture.
 */
#include "tests/support/PixelImage.h"

#include <stdexcept>
#include <string>

namespace Ravo::Omk {

namespace {

// The one length every row must have: the first row's.
void CheckRowLength(std::size_t length, std::size_t first, std::size_t row)
{
    if (length != first)
        throw std::invalid_argument("row " + std::to_string(row) + " has " + std::to_string(length)
                                    + " pixels, row 0 has " + std::to_string(first));
}

}

PixelImage::PixelImage(int pixelSize, int width, int height, std::uint64_t value, int padding)
    : m_pixelSize(pixelSize)
    , m_width(width)
    , m_height(height)
    , m_pitch(width * pixelSize + padding)
{
    if (pixelSize < 1 || pixelSize > 8 || width < 0 || height < 0 || padding < 0)
        throw std::invalid_argument("a picture of " + std::to_string(width) + "x" + std::to_string(height)
                                    + " pixels of " + std::to_string(pixelSize) + " bytes, padded by "
                                    + std::to_string(padding));
    // The whole buffer gets the padding value first and Set then overwrites just the pixels, so
    // the bytes after each row keep 0xCD.
    m_bytes.assign(std::size_t(m_pitch) * std::size_t(height), kPaddingByte);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            Set(x, y, value);
    }
}

PixelImage PixelImage::FromValues(int pixelSize, std::initializer_list<std::initializer_list<std::uint64_t>> rows,
                                  int padding)
{
    // The first row sets the width; with no rows the picture is 0 x 0.
    std::size_t const width = rows.size() ? rows.begin()->size() : 0;
    PixelImage image(pixelSize, int(width), int(rows.size()), 0, padding);
    int y = 0;
    for (auto const& row : rows) {
        // This must come before the row's pixels are set, since a longer row would run into the
        // padding or the next row.
        CheckRowLength(row.size(), width, std::size_t(y));
        int x = 0;
        for (std::uint64_t const value : row)
            image.Set(x++, y, value);
        ++y;
    }
    return image;
}

PixelImage PixelImage::FromPicture(int pixelSize, std::initializer_list<std::string_view> rows,
                                   std::map<char, std::uint64_t> const& legend, int padding)
{
    std::size_t const width = rows.size() ? rows.begin()->size() : 0;
    PixelImage image(pixelSize, int(width), int(rows.size()), 0, padding);
    int y = 0;
    for (std::string_view const row : rows) {
        CheckRowLength(row.size(), width, std::size_t(y));
        int x = 0;
        for (char const key : row) {
            auto const found = legend.find(key);
            if (found == legend.end())
                throw std::invalid_argument(std::string("'") + key + "' in row " + std::to_string(y)
                                            + " is not in the legend");
            image.Set(x++, y, found->second);
        }
        ++y;
    }
    return image;
}

void PixelImage::Set(int x, int y, std::uint64_t value)
{
    // A 64-bit value must not be shifted by 64, so 8-byte pixels skip the test. For 2 bytes,
    // 0xFFFF >> 16 is 0 and passes; 0x10000 leaves 1 and throws.
    if (m_pixelSize < 8 && value >> (8 * m_pixelSize) != 0)
        throw std::invalid_argument(PrintPixelHex(value, 8) + " needs more than " + std::to_string(m_pixelSize)
                                    + " bytes");
    // The caller keeps x and y inside the picture. With 3-byte pixels, a width of 2 and a padding
    // of 2, the pitch is 8 and pixel (1, 1) starts at byte 11; 0x112233 is stored there as 33 22
    // 11.
    std::uint8_t* pixel = m_bytes.data() + std::size_t(y) * std::size_t(m_pitch) + std::size_t(x) * m_pixelSize;
    for (int i = 0; i < m_pixelSize; ++i, value >>= 8)
        pixel[i] = std::uint8_t(value);
}

}

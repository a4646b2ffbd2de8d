#pragma once

#include "tests/support/PixelsEqual.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

namespace Ravo::Omk {

// A picture for a test, written as a literal and owning its bytes. Each row may be followed
// by padding bytes (kPaddingByte), so that the pitch is wider than the row, as in pictures
// whose rows are aligned.
class PixelImage {
public:
    // The value of every padding byte.
    static constexpr std::uint8_t kPaddingByte = 0xCD;

    // width x height pixels of pixelSize bytes (1 to 8), each of the given value.
    PixelImage(int pixelSize, int width, int height, std::uint64_t value = 0, int padding = 0);

    // Rows of pixel values, the top row first. Throws std::invalid_argument when a row's
    // length differs from the first row's or a value needs more than pixelSize bytes.
    static PixelImage FromValues(int pixelSize, std::initializer_list<std::initializer_list<std::uint64_t>> rows,
                                 int padding = 0);
    // Rows of characters, each standing for the value the legend gives it:
    // FromPicture(4, {"RG", "GR"}, {{'R', 0xFF0000}, {'G', 0x00FF00}}). Throws
    // std::invalid_argument when a row's length differs from the first row's, or a
    // character is not in the legend or its value needs more than pixelSize bytes.
    static PixelImage FromPicture(int pixelSize, std::initializer_list<std::string_view> rows,
                                  std::map<char, std::uint64_t> const& legend, int padding = 0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int PixelSize() const { return m_pixelSize; }
    int Pitch() const { return m_pitch; }
    // The first row's bytes, for code under test to read or write.
    std::uint8_t* Bits() { return m_bytes.data(); }
    std::uint8_t const* Bits() const { return m_bytes.data(); }

    std::uint64_t At(int x, int y) const { return Rows().At(x, y); }
    // Throws std::invalid_argument when the value needs more than the pixel's bytes.
    void Set(int x, int y, std::uint64_t value);

    PixelRows Rows() const { return {m_bytes.data(), m_width, m_height, m_pixelSize, m_pitch}; }
    operator PixelRows() const { return Rows(); }

private:
    int m_pixelSize;
    int m_width;
    int m_height;
    int m_pitch;
    std::vector<std::uint8_t> m_bytes;
};

}

#pragma once

#include "framework/graphics/images/PixelRowWriter.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "framework/graphics/images/StandardImageHandle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Ravo::Omk {

// The fields of a BMP file's headers as read; those a header does not have are 0.
struct BmpHeader {
    std::array<std::uint8_t, 2> magic = {};
    std::uint32_t fileSize = 0;
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    // Negative: the rows are stored top row first.
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPixelsPerMetre = 0;
    std::int32_t yPixelsPerMetre = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    std::uint32_t colourSpaceType = 0;
    std::array<std::uint32_t, 9> endPoints = {};
    std::array<std::uint32_t, 3> gamma = {};
    std::uint32_t intent = 0;
    std::uint32_t profileData = 0;
    std::uint32_t profileSize = 0;
    std::uint32_t reserved = 0;
};

// Windows bitmap files: 1-, 4-, 8-, 16-, 24- and 32-bit pictures, RLE4 and RLE8, with the
// core and the info headers. Read only.
class BMPStandardImageCodec : public StandardImageCodec {
public:
    // Compression field values.
    static constexpr std::uint32_t kUncompressed = 0;
    static constexpr std::uint32_t kRle8 = 1;
    static constexpr std::uint32_t kRle4 = 2;
    static constexpr std::uint32_t kBitFields = 3;

    using StandardImageCodec::StandardImageCodec;

    // Bytes: at least a file header, "BM", a file-size field equal to totalLength and an
    // info header size of 12, 40, 108 or 124. Extension: "BMP" in any case.
    bool Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
        String const* extension) override;
    std::string Refusal(void const* data, std::uint32_t length, std::uint64_t totalLength) const override;
    // Formats 1, 3, 4, 7 and 10, or the depth codes 1, 3, 4, 5 and 6; colour model 0 or 1.
    StandardImageHandle* NewHandle(std::uint32_t const* depth, PixelFormat const* format,
        std::uint32_t const* colourModel) override;
};

// A BMP picture. Its header is checked against the bytes before anything is allocated;
// its decode checks every run against the row and the picture.
class BMPStandardImageHandle : public StandardImageHandle {
public:
    using StandardImageHandle::StandardImageHandle;

    bool ParseHeader() override;
    bool Decode(bool dither, Colour const* keyColour) override;
    // Frees the run-length rows, then releases.
    void Unload() override;
    // Frees the run-length rows, then detaches.
    void DetachContainer() override;

    BmpHeader const& Header() const { return m_header; }

private:
    // The converter from the picture's rows to a graphic of bits per pixel and format;
    // null when there is none.
    RowConverter ChooseConverter(std::uint32_t graphicBits, PixelFormat const& graphicFormat, bool diffused,
        bool keyed) const;
    bool DecodeRows(PixelRowWriter& writer, RowConverter converter);
    bool DecodeRunLength(PixelRowWriter& writer, RowConverter converter);
    void FreeRunLengthRows();

    BmpHeader m_header;
    // The zero row, then the row indices are gathered in; each the picture's width.
    std::vector<std::uint8_t> m_runLengthRows;
};

}

#pragma once

#include "framework/graphics/images/PixelRowWriter.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "framework/graphics/images/StandardImageHandle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Ravo::Omk {

// The 128-byte header of a PCX file, field by field.
struct PcxHeader {
    static constexpr std::uint32_t kSize = 128;

    std::uint8_t manufacturer = 0;
    std::uint8_t version = 0;
    std::uint8_t encoding = 0;
    std::uint8_t bitsPerPixel = 0;
    std::int16_t xMin = 0;
    std::int16_t yMin = 0;
    std::int16_t xMax = 0;
    std::int16_t yMax = 0;
    std::uint16_t horizontalResolution = 0;
    std::uint16_t verticalResolution = 0;
    std::array<std::uint8_t, 48> palette16 = {};
    std::uint8_t reserved = 0;
    std::uint8_t planes = 0;
    // Bytes of one plane of a scan line.
    std::uint16_t bytesPerLine = 0;
    std::uint16_t paletteInfo = 0;
    std::uint16_t horizontalScreenSize = 0;
    std::uint16_t verticalScreenSize = 0;
    std::array<std::uint8_t, 54> filler = {};

    // Width and height from the signed bounds; 0 or less for bounds the wrong way round.
    std::int32_t Width() const { return std::int32_t(xMax) - xMin + 1; }
    std::int32_t Height() const { return std::int32_t(yMax) - yMin + 1; }
};

// PCX files of version 5: run-length 8-bit pictures with the 256-colour palette at the
// end, and 24-bit pictures of three colour planes per scan line. Writes 24-bit files.
class PCXStandardImageCodec : public StandardImageCodec {
public:
    using StandardImageCodec::StandardImageCodec;

    // Bytes: a whole header, manufacturer 10, version 5, encoding 0 or 1 and 1 or 8 bits
    // per pixel. Extension: "PCX" in any case.
    bool Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
        String const* extension) override;
    // Formats 1, 4, 9 and 10 (or none), or the depth codes 0, 1, 4 and 6; colour model 0
    // or 1.
    StandardImageHandle* NewHandle(std::uint32_t const* depth, PixelFormat const* format,
        std::uint32_t const* colourModel) override;
};

// A PCX picture. Its header is checked against the bytes, and every code of its scan
// lines against the line and the end of the data.
class PCXStandardImageHandle : public StandardImageHandle {
public:
    explicit PCXStandardImageHandle(StandardImageEngine* engine);

    bool ParseHeader() override;
    bool Decode(bool dither, Colour const* keyColour) override;
    // The graphic as a 24-bit three-plane file; the header's other fields are kept.
    bool Encode() override;

    PcxHeader const& Header() const { return m_header; }
    void SetFormat(std::uint32_t formatId) { m_pixelFormat.SetFormat(formatId); }

private:
    bool DecodeRows(PixelRowWriter& writer, RowConverter converter);

    PcxHeader m_header;
};

// Expands the codes of one scan line of stride bytes from data[position, length) into
// line, and moves position past the last code read; a run that passes the end of the
// line is cut there. False when the data ends before the line does.
bool DecodePcxScanline(std::uint8_t const* data, std::uint32_t length, std::uint32_t& position, std::uint8_t* line,
    std::uint32_t stride);
// Run-length codes of count bytes, written from out on (at most 2 x count bytes); returns
// the end of the output.
std::uint8_t* EncodePcxScanline(std::uint8_t const* line, std::uint32_t count, std::uint8_t* out);

}

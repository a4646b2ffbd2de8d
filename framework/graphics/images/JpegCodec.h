#pragma once

#include "framework/graphics/images/StandardImageEngine.h"
#include "framework/graphics/images/StandardImageHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// JFIF files, read into graphics of 8 (grey pictures), 16, 24 and 32 bits through the JPEG
// library, and graphics written as baseline JPEG files of quality 100.
class JPEGStandardImageCodec : public StandardImageCodec {
public:
    using StandardImageCodec::StandardImageCodec;

    // Bytes: a start of image and an APP0 segment of at least 16 bytes named "JFIF", as far
    // as the bytes reach. Extension: "JPG" or "JPEG" in any case.
    bool Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
        String const* extension) override;
    std::string Refusal(void const* data, std::uint32_t length, std::uint64_t totalLength) const override;
    // Formats 4, 9 and 10 (or none), or the depth codes 0, 4 and 6; colour model 0 or 1.
    StandardImageHandle* NewHandle(std::uint32_t const* depth, PixelFormat const* format,
        std::uint32_t const* colourModel) override;
};

// A JPEG picture: its pixels are the whole file. The header gives the size only; the
// number of components is read again by each decode.
class JPEGStandardImageHandle : public StandardImageHandle {
public:
    // The most memory the library may take for one picture.
    static constexpr long kMaxLibraryMemory = 256l << 20;

    using StandardImageHandle::StandardImageHandle;

    bool ParseHeader() override;
    bool Decode(bool dither, Colour const* keyColour) override;
    // Baseline, quality 100, three components, whatever depth was asked for.
    bool Encode() override;
};

}

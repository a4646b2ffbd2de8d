#pragma once

#include <cstdint>

namespace Ravo::Omk {

// Depth codes: bits per pixel as a small number.
inline constexpr std::uint32_t kNoDepth = 0;
inline constexpr std::uint32_t kDepth1 = 1;
inline constexpr std::uint32_t kDepth2 = 2;
inline constexpr std::uint32_t kDepth4 = 3;
inline constexpr std::uint32_t kDepth8 = 4;
inline constexpr std::uint32_t kDepth16 = 5;
inline constexpr std::uint32_t kDepth24 = 6;
inline constexpr std::uint32_t kDepth32 = 7;

// The depth code of a bit count of 1, 2, 4, 8, 16, 24 or 32; 0 for any other count.
std::uint32_t DepthFromBitsPerPixel(std::uint32_t bits);
// The bit count of a depth code; 0 for an unknown code.
std::uint32_t BitsPerPixelFromDepth(std::uint32_t depth);
// The bytes that hold count pixels, rounded up; 0 for an unknown code.
std::uint32_t BytesForPixels(std::uint32_t count, std::uint32_t depth);
// The whole pixels that bytes bytes hold; the magnitude of bytes is used (a pitch may
// be negative); 0 for an unknown code.
std::uint32_t PixelsForBytes(std::int32_t bytes, std::uint32_t depth);
// The bytes one pixel touches (1 for the depths below a byte); 0 for an unknown code.
std::uint32_t BytesPerPixel(std::uint32_t depth);
// The whole bytes before pixel count of a row; count keeps the pixels left over inside
// the last byte (0 from 8 bits up). Both 0 for an unknown code.
std::uint32_t BytesForPixelOffset(std::uint32_t& count, std::uint32_t depth);

// How a picture's pixels are laid out: a format id naming one of the fixed layouts,
// the depth code, the channel masks with their positions and widths, and the palette
// size of an indexed layout. A plain record; a new one is all zero (id 0, none).
struct PixelFormat {
    // Format ids.
    enum : std::uint32_t {
        kNone = 0,
        kIndexed1 = 1,
        kIndexed2 = 2,
        kIndexed4 = 3,
        kIndexed8 = 4,
        kARGB4444 = 5,
        kARGB1555 = 6,
        kXRGB1555 = 7,
        kRGB565 = 8,
        kRGB888 = 9,
        kBGR888 = 10,
        kXRGB8888 = 11,
        kXBGR8888 = 12,
        kARGB8888 = 13,
        kABGR8888 = 14,
        kRGBA8888 = 15,
        kBGRA8888 = 16,
        kZRGB1555 = 17,
        kZRGB565 = 18,
        kOther = 19,
    };
    static constexpr std::uint32_t kFormatCount = 20;

    // What the extra mask of a pixel holds: a kind and two 12-bit values, which are 0
    // in every format the system makes.
    struct AlphaInfo {
        enum : std::uint8_t {
            kNoExtra = 0,
            kAlpha = 1,
            kDepthBits = 2,
            // No engine makes a graphic of this kind.
            kUnusable = 3,
        };

        constexpr AlphaInfo() = default;
        constexpr AlphaInfo(std::uint8_t extraKind, std::uint16_t firstValue = 0, std::uint16_t secondValue = 0)
            : kind(extraKind)
            , first(firstValue & 0xFFF)
            , second(secondValue & 0xFFF)
        {
        }

        // Sets the three values; the kind keeps its low 8 bits, the others their low 12.
        void Set(std::uint32_t extraKind, std::uint32_t firstValue, std::uint32_t secondValue);
        // True when the kind and both values are 0.
        bool IsNone() const { return kind == kNoExtra && first == 0 && second == 0; }
        // True for the given kind with both values 0.
        bool IsPlain(std::uint8_t extraKind) const { return kind == extraKind && first == 0 && second == 0; }

        bool operator==(AlphaInfo const&) const = default;

        std::uint8_t kind = kNoExtra;
        std::uint16_t first = 0;
        std::uint16_t second = 0;
    };

    // The format-id word becomes 0.
    void ResetId() { formatId = kNone; }
    // True when the whole format-id words are equal.
    bool SameId(PixelFormat const& other) const { return formatId == other.formatId; }
    // The alpha-info kind and both values become 0.
    void ClearAlphaKind() { alphaInfo = AlphaInfo(); }
    // Every field 0.
    void Clear() { *this = PixelFormat(); }

    // The record of a fixed format id 1 to 18; any other id clears the record.
    void SetFormat(std::uint32_t id);
    // An indexed format of the depth code: ids 1 to 4 for the codes 1 to 4, else 19;
    // a code outside 1 to 7 clears the record.
    void SetIndexed(std::uint32_t depth);
    // A direct-colour format from masks; recognises ids 5 to 18, else 19. A code
    // outside 1 to 7 clears the record.
    void SetMasks(std::uint32_t depth, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
        std::uint32_t alpha, AlphaInfo info);

    // The format's id, 0 to 19 (the low 8 bits of the word).
    std::uint32_t Id() const { return formatId & 0xFF; }
    // True for an indexed format (its palette size is not 0).
    bool IsPaletted() const { return paletteSize != 0; }

    // The pixel of a colour value by the shifts (direct colour only): each channel's
    // byte loses its low bits and moves to its place; the extra bits stay 0.
    std::uint32_t PixelFromColourValue(std::uint32_t value) const;
    // The colour value of a pixel by the shifts (direct colour only): each channel
    // widened to a byte with low bits 0; bits 24-31 are the top byte of the pixel.
    std::uint32_t ColourValueFromPixel(std::uint32_t pixel) const;

    bool operator==(PixelFormat const&) const = default;

    std::uint32_t formatId = kNone;
    std::uint32_t depthCode = kNoDepth;
    AlphaInfo alphaInfo;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    std::uint8_t redShift = 0;
    std::uint8_t greenShift = 0;
    std::uint8_t blueShift = 0;
    std::uint8_t alphaShift = 0;
    // 8 minus the width of the channel's mask: negative for masks wider than a byte.
    std::int8_t redLoss = 0;
    std::int8_t greenLoss = 0;
    std::int8_t blueLoss = 0;
    std::int8_t alphaLoss = 0;
    std::uint32_t paletteSize = 0;
};

}

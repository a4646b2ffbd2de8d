/*
 * Checks PixelFormat as a plain value, with no device or fixture behind it. Formats are built by
 * id, by masks or as indexed, and the resulting fields are compared with tables of expected
 * numbers. Ids and masks must agree in both directions: a fixed id yields masks, and those masks
 * lead back to the id. Shifts and losses derived from the masks then drive the conversion between
 * colours and pixels. The free functions that turn depth codes into bits, bytes and pixel counts
 * are covered as well.
 */
#include "framework/graphics/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Ravo::Omk;

namespace {

// The fixed formats as the format table gives them.
struct FormatRow {
    std::uint32_t id;
    // A depth code, not a bit count: codes 1 to 7 stand for 1, 2, 4, 8, 16, 24 and 32 bits per
    // pixel.
    std::uint32_t depth;
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
    std::uint32_t alpha;
    // Kind 0 goes with an empty alpha mask, 1 with alpha bits and 2 with the two layouts whose
    // upper 16 bits hold Z.
    std::uint8_t kind;
    // Two to the power of the bit count for indexed formats, and 0 for formats described by masks.
    std::uint32_t paletteSize;
};

// Ids 6 and 7 share depth and colour masks, so the alpha mask and kind must tell them apart; the
// same holds for 11 and 13.
constexpr FormatRow kFormats[] = {
    { 1, 1, 0, 0, 0, 0, 0, 2 },
    { 2, 2, 0, 0, 0, 0, 0, 4 },
    { 3, 3, 0, 0, 0, 0, 0, 16 },
    { 4, 4, 0, 0, 0, 0, 0, 256 },
    { 5, 5, 0x0F00, 0x00F0, 0x000F, 0xF000, 1, 0 },
    { 6, 5, 0x7C00, 0x03E0, 0x001F, 0x8000, 1, 0 },
    { 7, 5, 0x7C00, 0x03E0, 0x001F, 0, 0, 0 },
    { 8, 5, 0xF800, 0x07E0, 0x001F, 0, 0, 0 },
    { 9, 6, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0, 0 },
    { 10, 6, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0 },
    { 11, 7, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0, 0 },
    { 12, 7, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, 0, 0 },
    { 13, 7, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 1, 0 },
    { 14, 7, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 1, 0 },
    { 15, 7, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 1, 0 },
    { 16, 7, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, 1, 0 },
    { 17, 7, 0x7C00, 0x03E0, 0x001F, 0xFFFF0000, 2, 0 },
    { 18, 7, 0xF800, 0x07E0, 0x001F, 0xFFFF0000, 2, 0 },
};

TEST(PixelFormatTest, EveryFixedFormatHasItsRecordAndIsRecognisedFromItsMasks)
{
    for (FormatRow const& row : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << row.id);
        PixelFormat format;
        format.SetFormat(row.id);
        EXPECT_EQ(format.formatId, row.id);
        EXPECT_EQ(format.depthCode, row.depth);
        EXPECT_EQ(format.redMask, row.red);
        EXPECT_EQ(format.greenMask, row.green);
        EXPECT_EQ(format.blueMask, row.blue);
        EXPECT_EQ(format.alphaMask, row.alpha);
        EXPECT_EQ(format.alphaInfo, PixelFormat::AlphaInfo(row.kind));
        EXPECT_EQ(format.paletteSize, row.paletteSize);

        // An indexed row has no masks to be recognised from, so the way back through SetMasks
        // applies to ids 5 to 18.
        if (row.paletteSize != 0)
            continue;
        PixelFormat recognised;
        recognised.SetMasks(format.depthCode, format.redMask, format.greenMask, format.blueMask, format.alphaMask,
            format.alphaInfo);
        EXPECT_EQ(recognised, format);
    }
}

TEST(PixelFormatTest, IdsWithoutAFixedLayoutClearTheRecord)
{
    // 0 and 19 lie just outside the table's range of 1 to 18. 0x105 has the low byte 5, a valid
    // id, so it would slip through if the id were cut to a byte.
    for (std::uint32_t id : { 0u, 19u, 25u, 0x105u }) {
        SCOPED_TRACE(id);
        PixelFormat format;
        // Fills the record first; on a fresh one, a SetFormat that did nothing would pass too.
        format.SetFormat(PixelFormat::kRGB565);
        format.SetFormat(id);
        EXPECT_EQ(format, PixelFormat());
    }
}

TEST(PixelFormatTest, RecognitionFollowsTheAlphaInfoRules)
{
    using Info = PixelFormat::AlphaInfo;
    struct Row {
        char const* name;
        std::uint32_t depth;
        std::uint32_t red, green, blue, alpha;
        Info info;
        std::uint32_t id;
    };
    // Id 19 is the answer when no fixed layout fits. The info decides only where an alpha mask is
    // given: 0xFF000000 beside 8-8-8 masks gives 11 for kind 0, 13 for kind 1 and 19 for kind 2,
    // while an empty alpha mask gives 11 even with kind 2.
    Row const rows[] = {
        { "5-6-5 ignores the alpha info", 5, 0xF800, 0x07E0, 0x001F, 0, Info(1), 8 },
        { "x5-5-5 ignores the alpha info", 5, 0x7C00, 0x03E0, 0x001F, 0, Info(2, 5, 5), 7 },
        { "1-5-5-5 needs alpha kind 1", 5, 0x7C00, 0x03E0, 0x001F, 0x8000, Info(0), 19 },
        { "1-5-5-5 needs both values 0", 5, 0x7C00, 0x03E0, 0x001F, 0x8000, Info(1, 1, 0), 19 },
        { "8-8-8 ignores the alpha info", 6, 0xFF0000, 0xFF00, 0xFF, 0, Info(1), 9 },
        { "top byte named without an extra kind is unused", 7, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Info(0), 11 },
        { "top byte with alpha kind", 7, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Info(1), 13 },
        { "top byte with Z kind", 7, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Info(2), 19 },
        { "red-low top byte without extra", 7, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, Info(0), 12 },
        { "x8-8-8-8 ignores the info when alpha is 0", 7, 0xFF0000, 0xFF00, 0xFF, 0, Info(2), 11 },
        { "Z bits with alpha kind", 7, 0xF800, 0x07E0, 0x001F, 0xFFFF0000, Info(1), 19 },
        { "an 8-bit code never has masks", 4, 0xE0, 0x1C, 0x03, 0, Info(0), 19 },
        { "a 16-bit layout of its own", 5, 0xF000, 0x0F00, 0x00F0, 0x000F, Info(1), 19 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        PixelFormat format;
        format.SetMasks(row.depth, row.red, row.green, row.blue, row.alpha, row.info);
        EXPECT_EQ(format.formatId, row.id);
        // Depth is kept even when the id comes out as 19, so an unrecognised layout still knows
        // its pixel size.
        EXPECT_EQ(format.depthCode, row.depth);
        EXPECT_EQ(format.paletteSize, 0u);
    }
}

TEST(PixelFormatTest, ShiftsAndLossesComeFromTheFirstRunOfEachMask)
{
    // A shift is the position of the mask's lowest set bit, and a loss is 8 minus the length of
    // the run starting there. Alpha 0xFFFF0000 starts at bit 16 and is 16 long, giving 8 - 16 =
    // -8, so losses must be signed. Red 0xF800 starts at bit 11 with five bits, giving 3.
    PixelFormat z565;
    z565.SetFormat(PixelFormat::kZRGB565);
    EXPECT_EQ(z565.alphaShift, 16);
    EXPECT_EQ(z565.alphaLoss, -8);
    EXPECT_EQ(z565.redShift, 11);
    EXPECT_EQ(z565.redLoss, 3);
    EXPECT_EQ(z565.greenLoss, 2);

    PixelFormat a1555;
    a1555.SetFormat(PixelFormat::kARGB1555);
    EXPECT_EQ(a1555.alphaShift, 15);
    EXPECT_EQ(a1555.alphaLoss, 7);

    PixelFormat gapped;
    // Red has two runs; the lower one, bits 16 to 19, counts, giving shift 16 and loss 8 - 4 = 4.
    // The empty alpha mask gives shift 0 and the full loss of 8.
    gapped.SetMasks(kDepth32, 0x0F0F0000, 0xFF00, 0xFF, 0, {});
    EXPECT_EQ(gapped.redShift, 16);
    EXPECT_EQ(gapped.redLoss, 4);
    EXPECT_EQ(gapped.alphaShift, 0);
    EXPECT_EQ(gapped.alphaLoss, 8);
}

TEST(PixelFormatTest, BadDepthCodesClearTheRecord)
{
    for (std::uint32_t depth : { 0u, 8u, 255u }) {
        SCOPED_TRACE(depth);
        PixelFormat format;
        format.SetFormat(PixelFormat::kRGB565);
        format.SetMasks(depth, 0xF800, 0x07E0, 0x001F, 0, {});
        EXPECT_EQ(format, PixelFormat());
        // SetMasks has just cleared the record, so it is filled again to give SetIndexed something
        // to clear.
        format.SetFormat(PixelFormat::kIndexed8);
        format.SetIndexed(depth);
        EXPECT_EQ(format, PixelFormat());
    }
}

TEST(PixelFormatTest, IndexedFormatsOfEveryDepth)
{
    struct Row {
        std::uint32_t depth;
        std::uint32_t id;
        std::uint32_t paletteSize;
    };
    // Up to 8 bits the id equals the depth code. Deeper indexed formats have no fixed id and get
    // 19, but still count their entries, such as 2^16 = 65536.
    Row const rows[] = {
        { 1, 1, 2 }, { 2, 2, 4 }, { 3, 3, 16 }, { 4, 4, 256 }, { 5, 19, 65536 }, { 6, 19, 16777216 },
        // 2^32 entries do not fit the count, which stops at its largest value.
        { 7, 19, 0xFFFFFFFF },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.depth);
        PixelFormat format;
        // Starts from a format with masks, so that the checks below show SetIndexed removing them.
        format.SetFormat(PixelFormat::kXRGB8888);
        format.SetIndexed(row.depth);
        EXPECT_EQ(format.formatId, row.id);
        EXPECT_EQ(format.depthCode, row.depth);
        EXPECT_EQ(format.paletteSize, row.paletteSize);
        EXPECT_EQ(format.redMask | format.greenMask | format.blueMask | format.alphaMask, 0u);
        // An indexed format has loss 0, unlike an empty mask given to SetMasks, which has loss 8.
        EXPECT_EQ(format.redLoss, 0);
        EXPECT_TRUE(format.alphaInfo.IsNone());
    }
}

TEST(PixelFormatTest, ColoursAndPixelsConvertByTheShifts)
{
    struct Row {
        char const* name;
        std::uint32_t id;
        std::uint32_t colour;
        std::uint32_t pixel;
        std::uint32_t readBack;
    };
    // A colour holds red in its low byte, then green, then blue. For 4-4-4-4, 0x00F08010 has red
    // 0x10, green 0x80 and blue 0xF0; dropping four bits of each gives 1, 8 and F, hence 0x018F.
    // Reading back shifts up and fills with zeros, so 5-6-5 white returns as F8, FC, F8 rather
    // than FF.
    Row const rows[] = {
        { "5-6-5 white keeps no low bits", 8, 0xFFFFFF, 0xFFFF, 0x00F8FCF8 },
        { "5-6-5 ignores the colour's top byte", 8, 0x7F0000FF, 0xF800, 0x000000F8 },
        { "x5-5-5 blue", 7, 0xFF0000, 0x001F, 0x00F80000 },
        { "8-8-8 red high", 9, 0x00332211, 0x112233, 0x00332211 },
        { "8-8-8 red low", 10, 0x00332211, 0x332211, 0x00332211 },
        { "x8-8-8-8 keeps the pixel's top byte in the colour", 11, 0x00332211, 0x112233, 0x00332211 },
        { "a8-8-8-8 writes no alpha", 13, 0xAA332211, 0x112233, 0x00332211 },
        { "4-4-4-4", 5, 0x00F08010, 0x018F, 0x00F08010 },
        { "Z bits stay 0", 18, 0x00FFFFFF, 0xFFFF, 0x00F8FCF8 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        PixelFormat format;
        format.SetFormat(row.id);
        EXPECT_EQ(format.PixelFromColourValue(row.colour), row.pixel);
        EXPECT_EQ(format.ColourValueFromPixel(row.pixel), row.readBack);
    }

    PixelFormat rgba;
    rgba.SetFormat(PixelFormat::kRGBA8888);
    // The pixel's top byte, 0x11, is carried into the colour's top byte; here that is the red
    // channel, not the alpha 0x44. Writing the colour back ignores that byte and leaves the alpha
    // bits 0.
    EXPECT_EQ(rgba.ColourValueFromPixel(0x11223344), 0x11332211u);
    EXPECT_EQ(rgba.PixelFromColourValue(0x11332211), 0x11223300u);
}

TEST(PixelFormatTest, ChannelsWiderThanAByteShiftTheOtherWay)
{
    // A 16-bit channel loses -8: the byte moves up eight bits and comes back down.
    PixelFormat wide;
    wide.SetMasks(kDepth32, 0xFFFF0000, 0xFF00, 0xFF, 0, {});
    EXPECT_EQ(wide.redLoss, -8);
    EXPECT_EQ(wide.PixelFromColourValue(0x000000AB), 0xAB000000u);
    // Red is 0xAB12 and its lower eight bits are dropped. The mask with 0xFF leaves the other
    // channels and the top byte out of the comparison.
    EXPECT_EQ(wide.ColourValueFromPixel(0xAB120000) & 0xFF, 0xABu);
}

TEST(PixelFormatTest, DepthFunctions)
{
    struct Row {
        std::uint32_t depth;
        std::uint32_t bits;
        std::uint32_t bytesFor9;
        std::uint32_t pixelsInMinus12;
        std::uint32_t bytesPerPixel;
        std::uint32_t offsetOf13;
        std::uint32_t remainderOf13;
    };
    // Bytes round up: 9 pixels of 4 bits take 36 bits, so 5 bytes. Offsets round down and leave
    // the rest: 13 pixels of 1 bit are byte 1 and pixel 5. Depths below 8 bits still report one
    // byte per pixel, and the invalid codes 0 and 8 give 0 throughout.
    Row const rows[] = {
        { 1, 1, 2, 96, 1, 1, 5 },
        { 2, 2, 3, 48, 1, 3, 1 },
        { 3, 4, 5, 24, 1, 6, 1 },
        { 4, 8, 9, 12, 1, 13, 0 },
        { 5, 16, 18, 6, 2, 26, 0 },
        { 6, 24, 27, 4, 3, 39, 0 },
        { 7, 32, 36, 3, 4, 52, 0 },
        { 0, 0, 0, 0, 0, 0, 0 },
        { 8, 0, 0, 0, 0, 0, 0 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.depth);
        EXPECT_EQ(BitsPerPixelFromDepth(row.depth), row.bits);
        // Two invalid codes share the bit count 0, so there is no single code to map back to.
        if (row.bits != 0) {
            EXPECT_EQ(DepthFromBitsPerPixel(row.bits), row.depth);
        }
        EXPECT_EQ(BytesForPixels(9, row.depth), row.bytesFor9);
        EXPECT_EQ(PixelsForBytes(-12, row.depth), row.pixelsInMinus12);
        EXPECT_EQ(PixelsForBytes(12, row.depth), row.pixelsInMinus12);
        EXPECT_EQ(BytesPerPixel(row.depth), row.bytesPerPixel);
        // Goes in as a pixel count and comes back as the pixels left over within the byte, so it
        // must be set anew for each row.
        std::uint32_t count = 13;
        EXPECT_EQ(BytesForPixelOffset(count, row.depth), row.offsetOf13);
        EXPECT_EQ(count, row.remainderOf13);
    }
    EXPECT_EQ(PixelsForBytes(-6, kDepth16), 3u);
    // The magnitude of INT32_MIN is 2^31 bytes, or 2^34 one-bit pixels; the low 32 bits of that
    // are 0.
    EXPECT_EQ(PixelsForBytes(INT32_MIN, kDepth1), 0x400000000ull & 0xFFFFFFFF);
    EXPECT_EQ(DepthFromBitsPerPixel(15), 0u);
    EXPECT_EQ(DepthFromBitsPerPixel(0), 0u);
}

TEST(PixelFormatTest, AlphaInfoKeepsItsLowBits)
{
    PixelFormat::AlphaInfo info;
    // Kind keeps 8 bits and the two values keep 12 each: 0x301 becomes 1, and 0x1234 becomes
    // 0x234.
    info.Set(0x301, 0x1234, 0xFFFF);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.first, 0x234);
    EXPECT_EQ(info.second, 0xFFF);
    EXPECT_FALSE(info.IsNone());

    PixelFormat format;
    format.SetFormat(PixelFormat::kARGB8888);
    PixelFormat other = format;
    other.ResetId();
    EXPECT_FALSE(format.SameId(other));
    format.ClearAlphaKind();
    EXPECT_TRUE(format.alphaInfo.IsNone());
}

}

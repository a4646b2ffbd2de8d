/*
 * Builds small BMP files in memory, decodes them through the fixture's Decode into a graphic of a
 * chosen pixel format, and compares pixels, palette entries and recorded reports with known
 * values. One 3 by 2 picture, held as palette indices, is turned into direct colour by small
 * converters, so indexed, run-length and direct files can share the same expected pixels.
 * Run-length codes, headers and error diffusion have hand-made files of their own. Reports gather
 * in m_services across decodes, so loops that expect a report clear the list before the next case.
 */
#include "framework/graphics/images/BmpCodec.h"
#include "framework/graphics/images/ImageErrors.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ImageFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace Ravo::Omk {
namespace {

// Colour values whose channels survive 5 bits: red in bits 0-7.
std::vector<std::uint32_t> const kPalette = {0x000000, 0x0000F8, 0x008000, 0x400000, 0xF8F8F8, 0x408040};
// The picture every kind of file holds, as palette indices, the top row first.
std::vector<std::vector<std::uint32_t>> const kIndices = {{1, 2, 3}, {4, 5, 0}};

// Looks each index up in kPalette and passes the colour through value, keeping the rows top first.
// With AsRgb the top left index 1 becomes 0x0000F8 and then 0xF80000.
std::vector<std::vector<std::uint32_t>> PictureAs(std::function<std::uint32_t(std::uint32_t)> const& value)
{
    std::vector<std::vector<std::uint32_t>> rows;
    for (auto const& row : kIndices) {
        // The empty row must exist before the inner loop, which fills rows.back().
        rows.emplace_back();
        for (std::uint32_t index : row)
            rows.back().push_back(value(kPalette[index]));
    }
    return rows;
}

std::uint32_t Red(std::uint32_t c) { return c & 0xFF; }
std::uint32_t Green(std::uint32_t c) { return c >> 8 & 0xFF; }
std::uint32_t Blue(std::uint32_t c) { return c >> 16 & 0xFF; }
// Keeps the upper 5 bits of each channel and puts red in bits 10-14, green in 5-9 and blue in 0-4.
// 0x408040 has channels 0x40, 0x80, 0x40, which become 8, 16, 8 and give 0x2208. The palette's
// channels are multiples of 8, so nothing is lost here.
std::uint32_t As555(std::uint32_t c) { return (Red(c) >> 3) << 10 | (Green(c) >> 3) << 5 | Blue(c) >> 3; }
// Swaps the ends of the value: kPalette has red in the low byte, the 24-bit and 32-bit rows have
// it in bits 16-23.
std::uint32_t AsRgb(std::uint32_t c) { return Red(c) << 16 | Green(c) << 8 | Blue(c); }

// One way to store the shared picture. indexBits decides which formats can take it and how many
// palette entries are compared afterwards.
struct PictureKind {
    char const* name;
    // Bits per index of an indexed picture; 0 for direct colour.
    std::uint32_t indexBits;
    // A function rather than a file, so that each decode starts from a newly built one.
    std::function<BmpFile()> file;
};

// In the RLE codes a pair is a count and an index, 0 0 ends a row and 0 1 ends the picture. The
// absolute run 0 3 4 5 0 has three index bytes and a fourth to fill the word. In RLE4 the same
// three indices take the nibbles of 0x45 0x00, which already fill a word, and the pair 2 0x23
// writes 2 and then 3.
std::vector<PictureKind> const kKinds = {
    {"4-bit", 4, [] { return BmpFile::Stored(4, kIndices, kPalette); }},
    {"8-bit", 8, [] { return BmpFile::Stored(8, kIndices, kPalette); }},
    {"8-bit core header", 8, [] { BmpFile f = BmpFile::Stored(8, kIndices, kPalette); f.infoSize = 12; return f; }},
    {"8-bit with a 124-byte header", 8, [] { BmpFile f = BmpFile::Stored(8, kIndices, kPalette); f.infoSize = 124; return f; }},
    // Bottom row {4, 5, 0} as an absolute run, then the top row {1, 2, 3} as runs.
    {"RLE8", 8, [] { return BmpFile::RunLength(8, 3, 2, {0, 3, 4, 5, 0, 0, 0, 0, 1, 1, 1, 2, 1, 3, 0, 0, 0, 1}, kPalette); }},
    {"RLE4", 4, [] { return BmpFile::RunLength(4, 3, 2, {0, 3, 0x45, 0x00, 0, 0, 1, 0x10, 2, 0x23, 0, 0, 0, 1}, kPalette); }},
    {"16-bit", 0, [] { return BmpFile::Stored(16, PictureAs(As555)); }},
    {"24-bit", 0, [] { return BmpFile::Stored(24, PictureAs(AsRgb)); }},
    {"24-bit top-down", 0, [] { return BmpFile::Stored(24, PictureAs(AsRgb), {}, true); }},
    {"24-bit core header", 0, [] { BmpFile f = BmpFile::Stored(24, PictureAs(AsRgb)); f.infoSize = 12; return f; }},
    {"32-bit", 0, [] { return BmpFile::Stored(32, PictureAs(AsRgb)); }},
};

// Runs from 4 to 32 bits per pixel and has both channel orders at 24 and 32 bits, so the
// conversions must widen, narrow and swap.
std::uint32_t const kGraphicFormats[] = {PixelFormat::kIndexed4, PixelFormat::kIndexed8, PixelFormat::kXRGB1555,
    PixelFormat::kRGB565, PixelFormat::kRGB888, PixelFormat::kBGR888, PixelFormat::kXRGB8888, PixelFormat::kXBGR8888,
    PixelFormat::kARGB8888};

class BmpDecodeTest : public ImageTest {
protected:
    // Finds the code anywhere in the list and ignores other reports. A report left from an earlier
    // case would also match, which is why callers in a loop clear the list after each case.
    bool HasReport(ErrorId code) const
    {
        for (RecordedReport const& report : m_services.Reports()) {
            if (report.code == code)
                return true;
        }
        return false;
    }
};

// Runs 11 kinds against 9 formats. Whether a pair must decode is worked out from the bit counts
// alone, and the refused pairs must leave a report.
TEST_F(BmpDecodeTest, EveryKindOfPictureLandsInEveryGraphicFormatThatCanHoldIt)
{
    for (PictureKind const& kind : kKinds) {
        for (std::uint32_t formatId : kGraphicFormats) {
            SCOPED_TRACE(std::string(kind.name) + " into format " + std::to_string(formatId));
            PixelFormat format;
            format.SetFormat(formatId);
            std::uint32_t const graphicBits = BitsPerPixelFromDepth(format.depthCode);
            // An indexed picture needs a format at least as wide as its indices: 4-bit goes into
            // 8-bit, but 8-bit does not go into 4-bit. Direct colour needs 16 bits or more, so
            // both indexed formats refuse it.
            bool const holds = kind.indexBits ? graphicBits >= kind.indexBits : graphicBits >= 16;

            DecodedPicture picture;
            Decode(picture, kind.file().Bytes(), formatId);
            // An assertion that stops the test, since the pixel reads below need a decoded
            // picture.
            ASSERT_EQ(picture.decoded, holds);
            if (!holds) {
                EXPECT_TRUE(HasReport(StandardImageEngineError::kNoConversion));
                // Without this the next pair that decodes would fail its check for an empty report
                // list.
                m_services.ClearReports();
                continue;
            }
            MemoryGraphicHandle* memory = picture.Memory();
            ASSERT_NE(memory, nullptr);
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 3; ++x) {
                    std::uint32_t const index = kIndices[y][x];
                    // A paletted graphic keeps the index itself. Any other format holds the
                    // palette colour converted to its own layout.
                    std::uint32_t const expected = format.IsPaletted() ? index
                                                                       : format.PixelFromColourValue(kPalette[index]);
                    EXPECT_EQ(memory->PixelAt(x, y), expected) << "pixel (" << x << ", " << y << ")";
                }
            }
            if (format.IsPaletted()) {
                // Only indexed kinds get this far with a paletted format, so indexBits is 4 or 8
                // and the loop covers 16 or 256 entries. The file gives six colours; the entries
                // after them must read 0.
                for (std::uint32_t i = 0; i < (1u << kind.indexBits); ++i)
                    EXPECT_EQ(memory->GetPaletteEntry(i), i < kPalette.size() ? kPalette[i] : 0) << "entry " << i;
            }
            EXPECT_TRUE(m_services.ReportsAre({}));
        }
    }
}

// Every channel 4: each pixel drops 4 of red and blue, which diffusion gathers into a
// step of 8. The rows are stored bottom first, and the bottom row is diffused first,
// from right to left.
BmpFile UniformPicture()
{
    return BmpFile::Stored(24, {{0x040404, 0x040404}, {0x040404, 0x040404}});
}

// The same with the key colour (6, 4, 6) at the bottom left, the second pixel diffused.
BmpFile KeyPicture()
{
    return BmpFile::Stored(24, {{0x040404, 0x040404}, {0x060406, 0x040404}});
}

// In 5-6-5, 0x0020 is one step of green and 0x0821 is one step of each channel. Green has 6 bits,
// so its step is 4 and a value of 4 is held without error. Only red and blue have anything to
// diffuse, and their first full step lands at the top right, expected[0][1].
TEST_F(BmpDecodeTest, ErrorDiffusionGivesAKnown565Picture)
{
    DecodedPicture plain;
    Decode(plain, UniformPicture().Bytes(), PixelFormat::kRGB565);
    DecodedPicture dithered;
    Decode(dithered, UniformPicture().Bytes(), PixelFormat::kRGB565, true);
    ASSERT_TRUE(plain.decoded && dithered.decoded);

    // Without diffusion the low bits are dropped: red and blue 0, green 1 everywhere. With
    // it, the error of the bottom row and the carry along the top row reach one step of
    // red and blue at the top row's end.
    std::uint32_t const expected[2][2] = {{0x0020, 0x0821}, {0x0020, 0x0020}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(plain.Memory()->PixelAt(x, y), 0x0020u) << "pixel (" << x << ", " << y << ")";
            EXPECT_EQ(dithered.Memory()->PixelAt(x, y), expected[y][x]) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// The bottom row runs from right to left, so the pixel at (1, 1) loses its 4 first and hands part
// of it to the key pixel at (0, 1). That one holds 6 and needs only 2 more to reach the step of 8,
// so the carry shows as 0x0821. Written as the key, 6 is simply cut to 0 and green stays 1, giving
// 0x0020.
TEST_F(BmpDecodeTest, ErrorDiffusionWritesKeyPixelsExactly)
{
    // Diffused, the key pixel takes the carry of its neighbour and gains a step of red
    // and blue; keyed, it keeps its own colour.
    Colour const key = Colour::FromRGB(6, 4, 6);
    DecodedPicture diffused;
    Decode(diffused, KeyPicture().Bytes(), PixelFormat::kRGB565, true);
    DecodedPicture keyed;
    Decode(keyed, KeyPicture().Bytes(), PixelFormat::kRGB565, true, &key);
    ASSERT_TRUE(diffused.decoded && keyed.decoded);
    EXPECT_EQ(diffused.Memory()->PixelAt(0, 1), 0x0821u);
    EXPECT_EQ(keyed.Memory()->PixelAt(0, 1), 0x0020u);
    // The neighbour is not the key colour and still has no full step, so passing a key leaves it
    // as it was.
    EXPECT_EQ(keyed.Memory()->PixelAt(1, 1), 0x0020u);
}

// Codes start at the bottom left and move up, while the expected rows are listed top first. Pixels
// that no code reaches must read 0. In the delta to a later row, the first run leaves x at 1, then
// 0 2 1 2 moves one right and two up, so index 5 lands at x 2 of the top row.
TEST_F(BmpDecodeTest, RunLengthCodesMoveThroughThePicture)
{
    struct Case {
        char const* name;
        std::vector<std::uint8_t> codes;
        // Indices of the 4 by 3 picture, the top row first.
        std::vector<std::vector<std::uint32_t>> expected;
    };
    // The absolute run of 3 is followed by a fill byte, the run of 4 is not. In the last case the
    // codes stop without 0 1, which is accepted because all three rows are complete.
    std::vector<Case> const cases = {
        {"end of picture after the first row", {4, 1, 0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"end of row pads with index 0", {2, 2, 0, 0, 1, 3, 0, 0, 4, 4, 0, 1}, {{4, 4, 4, 4}, {3, 0, 0, 0}, {2, 2, 0, 0}}},
        {"delta within the row", {1, 1, 0, 2, 2, 0, 1, 5, 0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 5}}},
        {"delta to a later row", {1, 1, 0, 2, 1, 2, 1, 5, 0, 1}, {{0, 0, 5, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}},
        {"absolute runs keep to words", {0, 3, 1, 2, 3, 0, 0, 0, 0, 4, 5, 4, 3, 2, 0, 1}, {{0, 0, 0, 0}, {5, 4, 3, 2}, {1, 2, 3, 0}}},
        {"no end of picture after the last row", {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0}, {{3, 3, 3, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}}},
    };
    // The graphic is indexed and only indices are compared, so the colours may all be the same.
    std::vector<std::uint32_t> palette(6, 0x808080);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture picture;
        Decode(picture, BmpFile::RunLength(8, 4, 3, c.codes, palette).Bytes(), PixelFormat::kIndexed8);
        ASSERT_TRUE(picture.decoded);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(picture.Memory()->PixelAt(x, y), c.expected[y][x]) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// Each case breaks one limit of a picture 4 wide and 3 high. Runs of 3 and 2 add up to 5 and pass
// the row, and a delta of 4 from x 1 ends at 5. A delta of 3 rows from row 0 leaves rows 0 to 2.
// One complete row without an end code is refused, unlike three complete rows in the test above.
TEST_F(BmpDecodeTest, BadRunLengthDataFailsTheDecodeWithAReportAndWritesNothingOutside)
{
    struct Case {
        char const* name;
        int bits;
        std::vector<std::uint8_t> codes;
    };
    std::vector<Case> const cases = {
        {"a run longer than the row", 8, {5, 1, 0, 1}},
        {"two runs that pass the row", 8, {3, 1, 2, 1, 0, 1}},
        {"an absolute run longer than the row", 8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}},
        {"an absolute run cut short", 8, {0, 4, 1, 2}},
        {"a delta past the last row", 8, {1, 1, 0, 2, 0, 3, 0, 1}},
        {"a delta past the end of the row", 8, {1, 1, 0, 2, 4, 0, 0, 1}},
        {"rows after the last row", 8, {4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1}},
        {"data that ends inside the picture", 8, {4, 1, 0, 0}},
        {"a cut delta", 8, {0, 2, 1}},
        {"an RLE4 run longer than the row", 4, {9, 0x12, 0, 1}},
        {"an RLE4 absolute run longer than the row", 4, {0, 6, 0x12, 0x34, 0x56, 0, 0, 1}},
    };
    // Sixteen entries give every 4-bit index a colour, so a missing palette entry plays no part in
    // the failures.
    std::vector<std::uint32_t> palette(16, 0x808080);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture picture;
        Decode(picture, BmpFile::RunLength(c.bits, 4, 3, c.codes, palette).Bytes(), PixelFormat::kRGB565);
        EXPECT_FALSE(picture.decoded);
        EXPECT_TRUE(HasReport(StandardImageEngineError::kBadPixelData));
        m_services.ClearReports();
    }
}

// These files must already fail in Open, before there is a container or a decode. Each case
// changes a good 8-bit file in one respect and names the report expected: kBadPixelData where the
// offset or the rows do not fit the file, kBadHeader for the rest.
TEST_F(BmpDecodeTest, MalformedHeadersAreRefusedWithAReport)
{
    auto plain = [] { return BmpFile::Stored(8, kIndices, kPalette); };
    struct Case {
        char const* name;
        std::function<void(BmpFile&)> change;
        ErrorId code;
    };
    // The file has six palette entries, so 256 used colours are allowed for 8 bits but reach past
    // its end, while 300 exceed the depth itself. A row of 3 indices is filled to 4 bytes, so two
    // rows need 8 and 5 are too few. INT_MIN has no positive counterpart in an int, so it cannot
    // be negated into a row count.
    std::vector<Case> const cases = {
        {"more colours used than 8 bits hold", [](BmpFile& f) { f.coloursUsed = 300; }, StandardImageEngineError::kBadHeader},
        {"a palette past the end of the file", [](BmpFile& f) { f.coloursUsed = 256; }, StandardImageEngineError::kBadHeader},
        {"a pixel offset past the end", [](BmpFile& f) { f.pixelOffset = 5000; }, StandardImageEngineError::kBadPixelData},
        {"rows cut short", [](BmpFile& f) { f.pixels.resize(5); }, StandardImageEngineError::kBadPixelData},
        {"a negative width", [](BmpFile& f) { f.width = -3; }, StandardImageEngineError::kBadHeader},
        {"a width of 0", [](BmpFile& f) { f.width = 0; }, StandardImageEngineError::kBadHeader},
        {"the most negative height", [](BmpFile& f) { f.height = INT_MIN; }, StandardImageEngineError::kBadHeader},
        {"two planes", [](BmpFile& f) { f.planes = 2; }, StandardImageEngineError::kBadHeader},
        {"a huge size", [](BmpFile& f) { f.width = 30000; f.height = 30000; }, StandardImageEngineError::kBadHeader},
        {"a bit count of 7", [](BmpFile& f) { f.bitCount = 7; }, StandardImageEngineError::kBadHeader},
        {"RLE8 on a 4-bit picture", [](BmpFile& f) { f.bitCount = 4; f.compression = 1; }, StandardImageEngineError::kBadHeader},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so one change does not carry over into the next.
        BmpFile file = plain();
        c.change(file);
        std::vector<std::uint8_t> const bytes = file.Bytes();
        Image image;
        EXPECT_FALSE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
        EXPECT_TRUE(HasReport(c.code));
        m_services.ClearReports();
    }
}

// Only the size field is changed. The codec is asked directly first, then the whole path through
// Image must refuse the same bytes.
TEST_F(BmpDecodeTest, FilesWhoseSizeFieldDiffersAreNotTakenForBmp)
{
    BmpFile file = BmpFile::Stored(8, kIndices, kPalette);
    file.fileSize = 0;
    std::vector<std::uint8_t> const bytes = file.Bytes();
    BMPStandardImageCodec codec(m_images.engine);
    EXPECT_FALSE(codec.Accept(bytes.data(), std::uint32_t(bytes.size()), bytes.size(), nullptr, nullptr));
    Image image;
    EXPECT_FALSE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
}

// Unlike the malformed headers, these pictures are expected to fail with kNoConversion rather than
// kBadHeader. The bit field file has the same pixels as the 16-bit kind that decodes above; only
// its compression field differs.
TEST_F(BmpDecodeTest, PicturesWithoutAConversionFailWithAReport)
{
    BmpFile bitFields = BmpFile::Stored(16, PictureAs(As555));
    bitFields.compression = BMPStandardImageCodec::kBitFields;
    BmpFile noBits = BmpFile::Stored(24, PictureAs(AsRgb));
    noBits.bitCount = 0;
    std::pair<char const*, BmpFile> const cases[] = {
        {"1-bit", BmpFile::Stored(1, {{1, 0, 1}, {0, 1, 0}}, {0x000000, 0xFFFFFF})},
        {"bit fields", bitFields},
        {"no bit count", noBits},
    };
    for (auto const& [name, file] : cases) {
        SCOPED_TRACE(name);
        DecodedPicture picture;
        Decode(picture, file.Bytes(), PixelFormat::kRGB565);
        EXPECT_FALSE(picture.decoded);
        EXPECT_TRUE(HasReport(StandardImageEngineError::kNoConversion));
        m_services.ClearReports();
    }
}

// A matching layout keeps the whole value, even the unused top byte 0xAA. The swapped layout
// exchanges 0x11 and 0x33 and leaves the top byte 0.
TEST_F(BmpDecodeTest, ThirtyTwoBitPicturesAreCopiedOrSwappedByFormat)
{
    std::vector<std::vector<std::uint32_t>> const rows = {{0xAA112233}};
    DecodedPicture copied;
    Decode(copied, BmpFile::Stored(32, rows).Bytes(), PixelFormat::kXRGB8888);
    EXPECT_EQ(copied.Memory()->PixelAt(0, 0), 0xAA112233u);
    DecodedPicture swapped;
    Decode(swapped, BmpFile::Stored(32, rows).Bytes(), PixelFormat::kXBGR8888);
    EXPECT_EQ(swapped.Memory()->PixelAt(0, 0), 0x00332211u);
}

// Red 0xF8 fills the upper 5 bits as 0xF800. Green 0xF8 cut to 6 bits is 0x3E, which gives 0x07C0.
// Index 5 is past the two colours and must become black instead of failing the decode.
TEST_F(BmpDecodeTest, AShortPaletteTranslatesMissingEntriesToBlack)
{
    // Two colours used of an 8-bit picture whose pixels name index 5 too.
    BmpFile file = BmpFile::Stored(8, {{0, 1, 5}}, {0x0000F8, 0x00F800});
    DecodedPicture picture;
    Decode(picture, file.Bytes(), PixelFormat::kRGB565);
    ASSERT_TRUE(picture.decoded);
    EXPECT_EQ(picture.Memory()->PixelAt(0, 0), 0xF800u);
    EXPECT_EQ(picture.Memory()->PixelAt(1, 0), 0x07C0u);
    EXPECT_EQ(picture.Memory()->PixelAt(2, 0), 0u);
}

// The picture is 3 wide and the graphic 2. SetImage still succeeds, because the sizes only matter
// once Reload decodes.
TEST_F(BmpDecodeTest, ADecodeIntoAGraphicSmallerThanThePictureFails)
{
    std::vector<std::uint8_t> const bytes = BmpFile::Stored(24, PictureAs(AsRgb)).Bytes();
    Image image;
    ASSERT_TRUE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    PixelFormat format;
    format.SetFormat(PixelFormat::kRGB565);
    ImageContainer container;
    ASSERT_TRUE(container.Create(2, 2, &format, GraphicSystem::System, kRGBColourModel));
    ASSERT_TRUE(container.SetImage(image));
    EXPECT_FALSE(container.Reload());
}

}
}

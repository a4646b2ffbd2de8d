/*
 * Checks the reading and writing of PCX pictures. The decode tests build a small PcxFile from
 * shared indices or colours, often change a field, and compare the memory graphic's pixels, its
 * lock depth and the recorded reports with what the input implies. The scan-line test runs the
 * run-length coder there and back on bare buffers, and the encode tests save graphics into an
 * in-memory storage and look at the bytes or open them again. Colours come in two orders: palette
 * entries hold red in bits 0-7, planar rows and kRGB888 pixels in bits 16-23. Loops over failing
 * decodes clear the reports each time, since these pile up.
 */
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/PcxCodec.h"
#include "framework/storage/Path.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MemoryStorageTest.h"
#include "tests/support/PcxWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Ravo::Omk {
namespace {

// Colour values whose channels survive 5 bits: red in bits 0-7.
std::vector<std::uint32_t> const kPalette = {0x000000, 0x0000F8, 0x008000, 0x400000, 0xF8F8F8, 0x408040, 0x0000C8};
// An odd width, and index 6 whose red byte is a run code.
std::vector<std::vector<std::uint32_t>> const kIndices = {{1, 2, 3}, {4, 5, 6}};

// Swaps the lowest and third bytes and drops the top one, so 0x0000F8 (red as a colour value)
// becomes 0xF80000 (red as an RGB pixel). The swap is its own inverse.
std::uint32_t AsRgb(std::uint32_t c)
{
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The picture of kIndices with each index looked up in kPalette, as rows for PcxFile::Planar.
// Planar and indexed files thus show the same colours, and one set of expected pixels serves both.
std::vector<std::vector<std::uint32_t>> RgbRows()
{
    std::vector<std::vector<std::uint32_t>> rows;
    for (auto const& row : kIndices) {
        rows.emplace_back();
        for (std::uint32_t index : row)
            rows.back().push_back(AsRgb(kPalette[index]));
    }
    return rows;
}

// Searches the whole list, so the order of reports and any others beside the wanted one don't
// matter. Where nothing may be reported, the tests use ReportsAre({}) instead.
bool HasReport(TestServices const& services, ErrorId code)
{
    for (RecordedReport const& report : services.Reports()) {
        if (report.code == code)
            return true;
    }
    return false;
}

// A way to store the same 3 by 2 picture. The file is built by a function at each use, so no case
// sees another's changes.
struct PictureKind {
    char const* name;
    // Decides which graphics can take the picture: an indexed one needs 8 bits per pixel or more,
    // a 24-bit one needs 16.
    bool indexed;
    std::function<PcxFile()> file;
};

std::vector<PictureKind> const kKinds = {
    {"8-bit", true, [] { return PcxFile::Indexed(kIndices, kPalette); }},
    {"8-bit stored raw", true, [] { PcxFile f = PcxFile::Indexed(kIndices, kPalette); f.encoding = 0; return f; }},
    {"8-bit with wide scan lines", true, [] {
         PcxFile f = PcxFile::Indexed(kIndices, kPalette);
         // Each line is longer than the 3 pixels shown. The bytes added are 0xEE, which is no
         // index of the picture, so a decoder that took padding for pixels or began the next row
         // too early would give wrong values.
         f.bytesPerLine = 8;
         for (auto& line : f.lines)
             line.resize(8, 0xEE);
         return f;
     }},
    {"24-bit", false, [] { return PcxFile::Planar(RgbRows()); }},
    {"24-bit stored raw", false, [] { PcxFile f = PcxFile::Planar(RgbRows()); f.encoding = 0; return f; }},
    {"24-bit with bounds away from 0", false, [] {
         PcxFile f = PcxFile::Planar(RgbRows());
         // The size comes from the differences of the bounds: -5 - -7 + 1 = 3 wide and 101 - 100 +
         // 1 = 2 high. Pixels still land from (0, 0), whatever the minimum is.
         f.xMin = -7;
         f.xMax = -5;
         f.yMin = 100;
         f.yMax = 101;
         return f;
     }},
};

std::uint32_t const kGraphicFormats[] = {PixelFormat::kIndexed4, PixelFormat::kIndexed8, PixelFormat::kXRGB1555,
    PixelFormat::kRGB565, PixelFormat::kRGB888, PixelFormat::kBGR888, PixelFormat::kXRGB8888, PixelFormat::kXBGR8888,
    PixelFormat::kARGB8888, PixelFormat::kBGRA8888};

class PcxDecodeTest : public ImageTest {};

TEST_F(PcxDecodeTest, EveryKindOfPictureLandsInEveryGraphicFormatThatCanHoldIt)
{
    for (PictureKind const& kind : kKinds) {
        for (std::uint32_t formatId : kGraphicFormats) {
            SCOPED_TRACE(std::string(kind.name) + " into format " + std::to_string(formatId));
            PixelFormat format;
            format.SetFormat(formatId);
            std::uint32_t const graphicBits = BitsPerPixelFromDepth(format.depthCode);
            // Indices can be copied to 8 bits or looked up for deeper formats, but don't go into 4
            // bits, even though the largest here is 6. Direct colours are not reduced to a
            // palette, so kIndexed8 takes the indexed kinds only.
            bool const holds = kind.indexed ? graphicBits >= 8 : graphicBits >= 16;

            DecodedPicture picture;
            Decode(picture, kind.file().Bytes(), formatId);
            ASSERT_EQ(picture.decoded, holds);
            // The graphic exists even when the decode is refused, so the lock can be checked on
            // both paths: a refusal must not leave it locked.
            MemoryGraphicHandle* memory = picture.Memory();
            ASSERT_NE(memory, nullptr);
            EXPECT_EQ(memory->LockDepth(), 0u);
            if (!holds) {
                EXPECT_TRUE(HasReport(m_services, StandardImageEngineError::kNoConversion));
                // The refusal's reports must go before the next format, because a successful
                // decode expects the list to be empty.
                m_services.ClearReports();
                continue;
            }
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 3; ++x) {
                    std::uint32_t const index = kIndices[y][x];
                    // A paletted graphic stores the index itself and gets the colours as its
                    // palette; other formats store the colour converted to their own layout.
                    std::uint32_t const expected = format.IsPaletted() ? index
                                                                       : format.PixelFromColourValue(kPalette[index]);
                    EXPECT_EQ(memory->PixelAt(x, y), expected) << "pixel (" << x << ", " << y << ")";
                }
            }
            if (format.IsPaletted()) {
                for (std::uint32_t i = 0; i < kPalette.size(); ++i)
                    EXPECT_EQ(memory->GetPaletteEntry(i), kPalette[i]) << "entry " << i;
            }
            EXPECT_TRUE(m_services.ReportsAre({}));
        }
    }
}

TEST_F(PcxDecodeTest, TheHeaderGivesTheImageItsSizeAndFormat)
{
    // The byte vectors are declared before the images, which open on the pointers, so the blocks
    // outlive them.
    std::vector<std::uint8_t> const indexed = PcxFile::Indexed(kIndices, kPalette).Bytes();
    std::vector<std::uint8_t> const planar = PcxFile::Planar(RgbRows()).Bytes();
    Image eight;
    ASSERT_TRUE(eight.Open(indexed.data(), std::uint32_t(indexed.size())));
    EXPECT_EQ(eight.GetSize(), Point(3, 2));
    // One plane of 8 bits is an indexed picture, three planes are RGB. The format is known after
    // Open, without a decode.
    EXPECT_EQ(eight.GetPixelFormat().Id(), PixelFormat::kIndexed8);
    Image twentyFour;
    ASSERT_TRUE(twentyFour.Open(planar.data(), std::uint32_t(planar.size())));
    EXPECT_EQ(twentyFour.GetPixelFormat().Id(), PixelFormat::kRGB888);
}

TEST_F(PcxDecodeTest, MalformedHeadersAreRefusedWithAReport)
{
    struct Case {
        char const* name;
        std::function<std::vector<std::uint8_t>()> bytes;
    };
    // Makes a function that builds a good file, applies one change and returns its bytes. The
    // inner lambda captures by copy because it runs after changed() has returned, when the
    // parameters are gone.
    auto changed = [](bool planar, std::function<void(PcxFile&)> change) {
        return [=] {
            PcxFile file = planar ? PcxFile::Planar(RgbRows()) : PcxFile::Indexed(kIndices, kPalette);
            change(file);
            return file.Bytes();
        };
    };
    // Each case breaks one rule of the header or the palette. Width is x max - x min + 1, so 4 - 5
    // + 1 gives 0 and -100 - 100 + 1 gives -199. A plane needs at least a byte per pixel, so 2 is
    // too few for 3 pixels.
    std::vector<Case> const cases = {
        {"x max one below x min: width 0", changed(false, [](PcxFile& f) { f.xMin = 5; f.xMax = 4; })},
        {"x max far below x min: a negative width", changed(true, [](PcxFile& f) { f.xMin = 100; f.xMax = -100; })},
        {"y max below y min", changed(true, [](PcxFile& f) { f.yMax = -2; })},
        {"bytes per line below the width", changed(false, [](PcxFile& f) { f.bytesPerLine = 2; })},
        {"planes of fewer bytes than the width", changed(true, [](PcxFile& f) { f.bytesPerLine = 1; })},
        {"bytes per line of 0", changed(true, [](PcxFile& f) { f.bytesPerLine = 0; })},
        {"no 12 before the palette", changed(false, [](PcxFile& f) { f.paletteMarker = 0; })},
        {"two planes", changed(false, [](PcxFile& f) { f.planes = 2; })},
        {"four planes", changed(false, [](PcxFile& f) { f.planes = 4; })},
        {"a huge size", changed(true, [](PcxFile& f) { f.xMin = -30000; f.xMax = 30000; f.yMax = 30000; })},
        {"an 8-bit file too short for a palette", [] {
             std::vector<std::uint8_t> bytes = PcxFile::Indexed(kIndices, kPalette).Bytes();
             // The result is 428 bytes long. After the 128-byte header 300 are left, fewer than
             // the 769 that the marker and 256 colours of 3 bytes take.
             bytes.resize(128 + 300, 12);
             return bytes;
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> const bytes = c.bytes();
        Image image;
        EXPECT_FALSE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
        EXPECT_TRUE(HasReport(m_services, StandardImageEngineError::kBadHeader));
        m_services.ClearReports();
    }
}

TEST_F(PcxDecodeTest, ScanLinesThatEndTooSoonFailTheDecodeAndLeaveTheGraphicUnlocked)
{
    struct Case {
        char const* name;
        PcxFile file;
        // Rows that are decoded before the data ends.
        int rows;
    };
    // Puts the given bytes in place of the scan lines while the header still promises 3 by 2
    // pixels in 3 planes. An encoding of 1 means run-length codes, 0 raw bytes.
    auto coded = [](std::uint8_t encoding, std::vector<std::uint8_t> codes) {
        PcxFile file = PcxFile::Planar(RgbRows());
        file.encoding = encoding;
        file.codes = std::move(codes);
        return file;
    };
    // The first row's codes: each plane of 4 bytes as a run.
    std::vector<std::uint8_t> const firstRow = {0xC4, 0xF8, 0xC4, 0x00, 0xC4, 0x00};
    // Ends on 0xC3, a run of 3 whose value byte is absent. The decoder must notice the end there
    // and not read past the buffer.
    std::vector<std::uint8_t> firstRowAndARunCode = firstRow;
    firstRowAndARunCode.push_back(0xC3);
    std::vector<std::uint8_t> rawFirstRow(12, 0x40);
    // A raw line takes 3 planes of 4 bytes, 12 in all, so 20 bytes hold the first row and 8 bytes
    // of the second: its red and green planes but no blue.
    rawFirstRow.resize(20, 0x40);
    std::vector<Case> const cases = {
        {"no scan lines", coded(1, {}), 0},
        {"one row of two", coded(1, firstRow), 1},
        {"a run code without its byte", coded(1, firstRowAndARunCode), 1},
        {"raw lines cut short", coded(0, rawFirstRow), 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture picture;
        Decode(picture, c.file.Bytes(), PixelFormat::kRGB888);
        EXPECT_FALSE(picture.decoded);
        // Short data is found during the decode, not by Open, hence kBadPixelData where a bad
        // header gives kBadHeader.
        EXPECT_TRUE(HasReport(m_services, StandardImageEngineError::kBadPixelData));
        MemoryGraphicHandle* memory = picture.Memory();
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->LockDepth(), 0u);
        // The first row is 0xF80000 from the codes or 0x404040 from the raw bytes, so a non-zero
        // pixel proves that it was written before the failure.
        if (c.rows > 0) {
            EXPECT_NE(memory->PixelAt(0, 0), 0u) << "the decoded row stays";
        }
        // A row is written only once its line is complete: in the raw case the second row has its
        // red and green bytes, yet its pixel stays 0.
        EXPECT_EQ(memory->PixelAt(0, 1), 0u);
        m_services.ClearReports();
    }
}

TEST_F(PcxDecodeTest, ARunThatPassesTheEndOfALineIsCutThere)
{
    // Two rows of 2 pixels (planes of 2 bytes): the first line's last run claims 5 bytes.
    PcxFile file = PcxFile::Planar({{0, 0}, {0, 0}});
    // A line is 6 bytes. 0x10 0x20 fill the red plane, 0xC2 0x30 the green one, and 0xC5 0x40
    // finds room for 2 of its 5 bytes in the blue one. The other 3 are dropped, not carried over,
    // so the second line starts at 0xC6 0x50 and is 0x50 throughout.
    file.codes = std::vector<std::uint8_t>{0x10, 0x20, 0xC2, 0x30, 0xC5, 0x40, 0xC6, 0x50};
    DecodedPicture picture;
    Decode(picture, file.Bytes(), PixelFormat::kRGB888);
    ASSERT_TRUE(picture.decoded);
    EXPECT_EQ(picture.Memory()->PixelAt(0, 0), 0x103040u);
    EXPECT_EQ(picture.Memory()->PixelAt(1, 0), 0x203040u);
    EXPECT_EQ(picture.Memory()->PixelAt(0, 1), 0x505050u);
    EXPECT_EQ(picture.Memory()->PixelAt(1, 1), 0x505050u);
}

TEST_F(PcxDecodeTest, OneBitPicturesFailWithAReport)
{
    PcxFile file = PcxFile::Indexed(kIndices, kPalette);
    file.bitsPerPixel = 1;
    file.bytesPerLine = 2;
    // These bytes are below 0xC0, so each stands for itself and they fill both 2-byte lines. The
    // failure therefore comes from the missing conversion and not from short data; the header
    // itself is accepted as kIndexed1.
    file.codes = std::vector<std::uint8_t>{0xA0, 0x00, 0x40, 0x00};
    DecodedPicture picture;
    Decode(picture, file.Bytes(), PixelFormat::kIndexed8);
    EXPECT_FALSE(picture.decoded);
    EXPECT_TRUE(HasReport(m_services, StandardImageEngineError::kNoConversion));
    EXPECT_EQ(picture.image.GetPixelFormat().Id(), PixelFormat::kIndexed1);
}

TEST_F(PcxDecodeTest, ErrorDiffusionWritesPixelsOfTheKeyColourExactly)
{
    // Red and blue of the key differ and drop low bits, so that a key read in the wrong
    // order, or diffused, comes out otherwise.
    Colour const key = Colour::FromRGB(0x84, 0x42, 0x21);
    // Every third pixel along a row or column is the key, between others of varied colour whose
    // rounding errors would spill onto it if the key were diffused like the rest.
    std::vector<std::vector<std::uint32_t>> rows(6, std::vector<std::uint32_t>(7));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x)
            rows[y][x] = (x + y) % 3 == 0 ? 0x844221 : std::uint32_t(0x050301 * (x * 7 + y * 3)) & 0xFFFFFF;
    }
    DecodedPicture keyed;
    Decode(keyed, PcxFile::Planar(rows).Bytes(), PixelFormat::kRGB565, true, &key);
    DecodedPicture diffused;
    Decode(diffused, PcxFile::Planar(rows).Bytes(), PixelFormat::kRGB565, true);
    ASSERT_TRUE(keyed.decoded && diffused.decoded);
    // The key cut to 5, 6 and 5 bits without rounding: 16, 16 and 4, which makes 0x8204.
    std::uint32_t const exact = (0x84 >> 3) << 11 | (0x42 >> 2) << 5 | 0x21 >> 3;
    // Counts the key pixels that come out differently without a key. If there were none, the exact
    // match of the keyed picture would prove nothing about the key.
    int diffusedOtherwise = 0;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (rows[y][x] != 0x844221)
                continue;
            EXPECT_EQ(keyed.Memory()->PixelAt(x, y), exact) << "pixel (" << x << ", " << y << ")";
            diffusedOtherwise += diffused.Memory()->PixelAt(x, y) != exact;
        }
    }
    EXPECT_GT(diffusedOtherwise, 0);
}

// A plain line and the exact codes expected for it; the test uses the pair in both directions.
struct ScanlineCase {
    char const* name;
    std::vector<std::uint8_t> line;
    std::vector<std::uint8_t> codes;
};

// A line long enough to be decoded many codes at a time: singles below 0xC0, a single of
// 0xC0 or more and runs, in turn.
ScanlineCase LongLine()
{
    ScanlineCase c {"a long line of singles and runs", {}, {}};
    for (std::uint8_t unit = 0; unit < 20; ++unit) {
        // The values of a unit rise by one, so no two neighbours form a run, and the highest is 19
        // * 9 + 7 = 178, below 0xC0, so each is its own code.
        for (std::uint8_t i = 0; i < unit % 11; ++i) {
            c.line.push_back(std::uint8_t(unit * 9 + i));
            c.codes.push_back(std::uint8_t(unit * 9 + i));
        }
        c.line.push_back(0xD5);
        c.codes.insert(c.codes.end(), {0xC1, 0xD5});
        // Lengths go from 2 to 59, within the 63 that one code holds. The repeated byte goes from
        // 0xF0 down to 0xDD and so differs from the 0xD5 before it, which keeps the two from
        // merging. Unit 1 gives 0x09, 0xC1 0xD5, 0xC5 0xEF.
        std::uint8_t const run = std::uint8_t(2 + unit * 3);
        c.line.insert(c.line.end(), run, std::uint8_t(0xF0 - unit));
        c.codes.insert(c.codes.end(), {std::uint8_t(0xC0 | run), std::uint8_t(0xF0 - unit)});
    }
    return c;
}

TEST(PcxScanlineTest, RunsAreCodedAsTheFormatWants)
{
    // A run code is 0xC0 plus a count of up to 63. Longer runs are split, 130 into 63 + 63 + 4,
    // and a byte left alone is written bare only below 0xC0. Otherwise it would read as a run
    // code, so 0xD0 becomes 0xC1 0xD0.
    std::vector<ScanlineCase> const cases = {
        {"nothing", {}, {}},
        {"single bytes below 0xC0", {0x00, 0x01, 0xBF}, {0x00, 0x01, 0xBF}},
        {"a single 0xC5", {0xC5}, {0xC1, 0xC5}},
        {"a single 0xC0", {0xC0}, {0xC1, 0xC0}},
        {"a run of two", {0x07, 0x07}, {0xC2, 0x07}},
        {"a run of 63", std::vector<std::uint8_t>(63, 0x07), {0xFF, 0x07}},
        {"a run of 64", std::vector<std::uint8_t>(64, 0x07), {0xFF, 0x07, 0x07}},
        {"a run of 64 of 0xC0 or more", std::vector<std::uint8_t>(64, 0xD0), {0xFF, 0xD0, 0xC1, 0xD0}},
        {"a run of 130", std::vector<std::uint8_t>(130, 0x01), {0xFF, 0x01, 0xFF, 0x01, 0xC4, 0x01}},
        {"runs between singles", {0x01, 0x02, 0x02, 0x02, 0x03}, {0x01, 0xC3, 0x02, 0x03}},
        LongLine(),
    };
    for (ScanlineCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // The worst line, of lone bytes from 0xC0 up, takes two codes a byte. The extra byte keeps
        // the buffer non-empty for the empty line.
        std::vector<std::uint8_t> out(c.line.size() * 2 + 1, 0xAA);
        std::uint8_t* end = EncodePcxScanline(c.line.data(), std::uint32_t(c.line.size()), out.data());
        EXPECT_EQ(std::vector<std::uint8_t>(out.data(), end), c.codes);
        // And back.
        std::vector<std::uint8_t> line(c.line.size());
        std::uint32_t position = 0;
        EXPECT_TRUE(DecodePcxScanline(c.codes.data(), std::uint32_t(c.codes.size()), position, line.data(),
            std::uint32_t(line.size())));
        // The decoder moves position past the codes it used. Ending exactly at their count shows
        // that it neither stopped early nor left a code for the next line.
        EXPECT_EQ(position, c.codes.size());
        EXPECT_EQ(line, c.line);
    }
}

// Saves graphics as PCX files in the in-memory storage and reads the stored bytes back. The
// engine's systems belong to the fixture, so each test starts with new ones.
class PcxEncodeTest : public MemoryStorageTest {
protected:
    // A graphic of the format filled with the colour values of colour(x, y), saved
    // through an image created for the path with the depth (0: the graphic's).
    bool Save(char const* path, std::uint32_t formatId, std::uint32_t width, std::uint32_t height,
        std::function<std::uint32_t(std::uint32_t, std::uint32_t)> const& colour, std::uint32_t depth)
    {
        Image image;
        // A refused Create ends here and leaves m_dataAfterSave as it was.
        if (!image.Create(ParsedPath(path), depth, true, kRGBColourModel))
            return false;
        auto* handle = dynamic_cast<StandardImageHandle*>(image.GetImageHandle());
        bool const saved = SaveFilledGraphic(image, formatId, width, height, colour);
        // The handle is a plain pointer obtained from the local image, so it is looked at before
        // that image goes out of scope.
        m_dataAfterSave = handle && handle->Data() != nullptr;
        return saved;
    }

    std::vector<std::uint8_t> FileBytes(char const* name)
    {
        // A missing file and an empty one both come back as an empty vector.
        MemoryNode* node = m_hd0->Find(String(name));
        return node ? std::vector<std::uint8_t>(node->data.begin(), node->data.end()) : std::vector<std::uint8_t>();
    }

    ImageSystems m_images{m_services};
    // Whether the image held bytes after the last Save.
    bool m_dataAfterSave = false;
};

// Colour values with detail in every channel, and runs along the rows.
std::uint32_t Pattern(std::uint32_t x, std::uint32_t y)
{
    // Red changes every second pixel, which gives runs of 2. Green is constant along a row, and in
    // row 0 it is 0xC0, so a row of 67 pixels needs both a split run and a byte that looks like a
    // run code.
    std::uint32_t const red = (x / 2) * 37 & 0xFF;
    std::uint32_t const green = (y * 53 + 0xC0) & 0xFF;
    std::uint32_t const blue = (x * y * 11 + 0xC3) & 0xFF;
    return red | green << 8 | blue << 16;
}

TEST_F(PcxEncodeTest, GraphicsOfSixteenBitsAndMoreAreWrittenAndReadBackEqual)
{
    std::uint32_t const formats[] = {PixelFormat::kRGB888, PixelFormat::kBGR888, PixelFormat::kXRGB8888,
        PixelFormat::kXBGR8888, PixelFormat::kARGB8888, PixelFormat::kRGBA8888, PixelFormat::kBGRA8888,
        PixelFormat::kRGB565, PixelFormat::kXRGB1555};
    // An odd width makes the padding byte of each plane necessary: 67 pixels are stored in 68
    // bytes. It is also more than one run of 63 can cover.
    std::uint32_t const width = 67;
    std::uint32_t const height = 5;
    for (std::uint32_t formatId : formats) {
        SCOPED_TRACE("format " + std::to_string(formatId));
        PixelFormat format;
        format.SetFormat(formatId);
        ASSERT_TRUE(Save("HD0:/Out.pcx", formatId, width, height, Pattern, 0));
        std::vector<std::uint8_t> const bytes = FileBytes("Out.pcx");
        ASSERT_GT(bytes.size(), 128u);
        // Version 5, run-length, 8 bits in 3 planes, an even plane size.
        EXPECT_EQ(bytes[0], 10);
        EXPECT_EQ(bytes[1], 5);
        EXPECT_EQ(bytes[2], 1);
        EXPECT_EQ(bytes[3], 8);
        // The header stores 16-bit values low byte first, and the last column and row rather than
        // the size: 66 and 4 here.
        EXPECT_EQ(bytes[8] | bytes[9] << 8, int(width - 1));
        EXPECT_EQ(bytes[10] | bytes[11] << 8, int(height - 1));
        EXPECT_EQ(bytes[65], 3);
        EXPECT_EQ(bytes[66] | bytes[67] << 8, int(width + 1));

        ImageContainer container;
        PixelFormat rgb;
        rgb.SetFormat(PixelFormat::kRGB888);
        ASSERT_TRUE(container.Open(ParsedPath("HD0:/Out.pcx"), &rgb, GraphicSystem::System, false, nullptr));
        Graphic graphic;
        ASSERT_TRUE(container.GetGraphic(graphic));
        auto* memory = dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
        ASSERT_EQ(memory->Width(), width);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // Formats such as kRGB565 lose low bits when the graphic is filled, so the
                // expected colour takes the same way through the format. The mask drops the top
                // byte before the value is compared with an RGB pixel.
                std::uint32_t const expected = format.ColourValueFromPixel(format.PixelFromColourValue(Pattern(x, y)));
                ASSERT_EQ(memory->PixelAt(std::int32_t(x), std::int32_t(y)), AsRgb(expected & 0xFFFFFF))
                    << "pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
}

TEST_F(PcxEncodeTest, OneAndEightBitOutputFailsBeforeAnythingIsMade)
{
    struct Case {
        char const* name;
        std::uint32_t graphicFormat;
        std::uint32_t depth;
    };
    // The first two ask for a depth that isn't written; the last two pass 0, so the depth of the
    // graphic decides. Nothing may be left in the image or the file, which also lets the cases
    // share one path.
    Case const cases[] = {
        {"an 8-bit file asked for", PixelFormat::kRGB888, kDepth8},
        {"a 1-bit file asked for", PixelFormat::kRGB888, kDepth1},
        {"an 8-bit graphic", PixelFormat::kIndexed8, 0},
        {"a 4-bit graphic", PixelFormat::kIndexed4, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Save("HD0:/Out.pcx", c.graphicFormat, 3, 2, Pattern, c.depth));
        EXPECT_FALSE(m_dataAfterSave);
        EXPECT_TRUE(FileBytes("Out.pcx").empty());
    }
}

TEST_F(PcxEncodeTest, APictureReadAndSavedAgainKeepsItsHeaderFields)
{
    PcxFile file = PcxFile::Planar(RgbRows());
    std::vector<std::uint8_t> bytes = file.Bytes();
    // Resolutions, a 16-colour palette entry, the screen size and the filler.
    bytes[12] = 72;
    bytes[14] = 96;
    bytes[16] = 0x11;
    bytes[70] = 0x40;
    bytes[127] = 0x5A;
    m_hd0->AddFile("In.pcx", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ImageContainer container;
    PixelFormat rgb;
    rgb.SetFormat(PixelFormat::kRGB888);
    ASSERT_TRUE(container.Open(ParsedPath("HD0:/In.pcx"), &rgb, GraphicSystem::System, false, nullptr));
    // Writes over the file that was read, so the original bytes are kept in the local vector for
    // the comparison.
    ASSERT_TRUE(container.Save(true));
    std::vector<std::uint8_t> const saved = FileBytes("In.pcx");
    ASSERT_GT(saved.size(), 128u);
    for (std::size_t offset : {12u, 14u, 16u, 70u, 127u})
        EXPECT_EQ(saved[offset], bytes[offset]) << "offset " << offset;
    // The plane size is the width of 3 rounded up to an even 4.
    EXPECT_EQ(saved[66] | saved[67] << 8, 4);
}

}
}

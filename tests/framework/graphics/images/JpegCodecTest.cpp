/*
 * Tests a JPEG codec in both directions, with the JPEG library's own encoder and decoder as the
 * reference. For reading, synthetic samples are encoded by the library, sometimes damaged byte by
 * byte, and the codec's pixels or reported errors are compared with the library's decode. For
 * writing, a filled graphic is saved through an image into memory storage, and the library decodes
 * the resulting bytes. Failures are judged by the reports gathered in m_services, so loops that
 * provoke them clear the list before the next case. Two further groups check which files the codec
 * accepts by leading bytes and extension, and which formats a new handle takes.
 */
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/JpegCodec.h"
#include "framework/storage/Path.h"
#include "tests/framework/graphics/images/JpegReference.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace Ravo::Omk {
namespace {

using test::DecodeWithLibrary;
using test::EncodeWithLibrary;
using test::JpegEncoding;
using test::JpegSamples;

// Neither side is a multiple of 8 or 16, so the last blocks across and down are partly outside the
// picture (37 = 2 * 16 + 5, 21 = 16 + 5). A decoder that wrote whole blocks, or mixed up width and
// height, would show here.
constexpr std::uint32_t kWidth = 37;
constexpr std::uint32_t kHeight = 21;

// Samples with detail in every channel: gradients and a checker of 4 by 4 blocks.
std::vector<std::uint8_t> Samples(std::uint32_t width, std::uint32_t height, std::uint32_t components)
{
    std::vector<std::uint8_t> samples;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Cells alternate between 0 and 60: (4, 0) gives 1 & 1, so 60, while (4, 4) gives 2 &
            // 1, so 0.
            std::uint32_t const checker = ((x / 4 + y / 4) & 1) * 60;
            // Each component has its own offset and vertical slope, so swapped channels or rows
            // cannot match by chance. At width 37, x = 4, y = 0, c = 1 gives 1020 / 37 = 27, plus
            // 70, plus 60 for the checker: 157. Sums above 255 wrap, which adds sharp edges.
            for (std::uint32_t c = 0; c < components; ++c)
                samples.push_back(std::uint8_t((x * 255 / width + c * 70 + y * (c + 3) + checker) & 0xFF));
        }
    }
    return samples;
}

std::vector<std::uint8_t> ColourFile(bool progressive = false)
{
    // fullChroma keeps its default of false, so chroma is stored at half resolution both ways and
    // an exact match with the reference also covers how it is upsampled.
    return EncodeWithLibrary(kWidth, kHeight, Samples(kWidth, kHeight, 3), JpegEncoding{90, progressive, JCS_RGB});
}

std::vector<std::uint8_t> GreyFile(bool progressive = false)
{
    return EncodeWithLibrary(kWidth, kHeight, Samples(kWidth, kHeight, 1), JpegEncoding{90, progressive, JCS_GRAYSCALE});
}

bool HasReport(TestServices const& services, ErrorId code)
{
    for (RecordedReport const& report : services.Reports()) {
        if (report.code == code)
            return true;
    }
    return false;
}

// The offset of the first marker of the kind after the start of image, or 0.
std::size_t FindMarker(std::vector<std::uint8_t> const& bytes, std::uint8_t marker)
{
    // Starts past the two bytes of the start of image. That also keeps 0 free to mean "not found",
    // as no match can lie there.
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        if (bytes[at + 1] == marker)
            return at;
        // Coded picture data follows the start of scan without a segment length, so the walk
        // cannot go on past it.
        if (bytes[at + 1] == 0xDA)
            return 0;
        // A segment's length is big-endian and counts its own two bytes but not the marker. An
        // APP0 segment of length 16 at offset 2 therefore leads to the next marker at 20.
        at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return 0;
}

// The pixel the reference model gives the library's samples at (x, y).
std::uint32_t ExpectedPixel(PixelFormat const& format, JpegSamples const& reference, std::uint32_t x, std::uint32_t y)
{
    std::uint8_t const* s = reference.At(x, y);
    // In a paletted graphic the grey sample itself is the index. This holds only together with the
    // grey ramp that the decode test checks in the palette.
    if (format.IsPaletted())
        return s[0];
    ModelPicture model;
    model.format = format;
    // A grey file has one sample a pixel, so s[1] and s[2] would belong to its neighbours; the one
    // value is repeated in the three channels instead.
    Colour const colour = reference.components == 1 ? Colour::FromRGB(s[0], s[0], s[0]) : Colour::FromRGB(s[0], s[1], s[2]);
    return ModelColourToPixel(model, colour);
}

// The 1 and 4 bit formats are here to be refused: they are too shallow even for grey.
std::uint32_t const kGraphicFormats[] = {PixelFormat::kIndexed1, PixelFormat::kIndexed4, PixelFormat::kIndexed8,
    PixelFormat::kXRGB1555, PixelFormat::kRGB565, PixelFormat::kRGB888, PixelFormat::kBGR888, PixelFormat::kXRGB8888,
    PixelFormat::kXBGR8888, PixelFormat::kARGB8888, PixelFormat::kRGBA8888, PixelFormat::kBGRA8888};

class JpegDecodeTest : public ImageTest {};

TEST_F(JpegDecodeTest, PicturesDecodeAsTheLibraryDecodesThemIntoEveryGraphicThatCanHoldThem)
{
    struct Kind {
        char const* name;
        std::vector<std::uint8_t> bytes;
        bool grey;
    };
    Kind const kinds[] = {
        {"colour", ColourFile(), false},
        {"progressive colour", ColourFile(true), false},
        {"grey", GreyFile(), true},
        {"progressive grey", GreyFile(true), true},
    };
    for (Kind const& kind : kinds) {
        JpegSamples const reference = DecodeWithLibrary(kind.bytes);
        // An incomplete reference would hold zeros in the rows not decoded, and the comparison
        // below would then measure nothing useful.
        ASSERT_TRUE(reference.complete);
        for (std::uint32_t formatId : kGraphicFormats) {
            SCOPED_TRACE(std::string(kind.name) + " into format " + std::to_string(formatId));
            PixelFormat format;
            format.SetFormat(formatId);
            std::uint32_t const bits = BitsPerPixelFromDepth(format.depthCode);
            // Grey needs room for 256 levels, colour needs direct pixels. So an 8 bit indexed
            // graphic takes the grey files but refuses the colour ones.
            bool const holds = kind.grey ? bits >= 8 : bits >= 16;
            DecodedPicture picture;
            Decode(picture, kind.bytes, formatId);
            ASSERT_EQ(picture.decoded, holds);
            MemoryGraphicHandle* memory = picture.Memory();
            ASSERT_NE(memory, nullptr);
            // Checked before the two outcomes part, so a refused decode must release its locks
            // just as a successful one does.
            EXPECT_EQ(memory->LockDepth(), 0u);
            if (!holds) {
                EXPECT_TRUE(HasReport(m_services, StandardImageEngineError::kNoConversion));
                // The report was expected; left in the list, it would fail the check for no
                // reports at the end of the next format that decodes.
                m_services.ClearReports();
                continue;
            }
            // Equality is exact, with no tolerance: the codec must reproduce the library's default
            // decode, rounding and upsampling included.
            for (std::uint32_t y = 0; y < kHeight; ++y) {
                for (std::uint32_t x = 0; x < kWidth; ++x)
                    ASSERT_EQ(memory->PixelAt(std::int32_t(x), std::int32_t(y)), ExpectedPixel(format, reference, x, y))
                        << "pixel (" << x << ", " << y << ")";
            }
            if (format.IsPaletted()) {
                // The palette must be a ramp of 256 greys, so that index and brightness agree:
                // entry 0x12 is 0x121212.
                for (std::uint32_t i = 0; i < 256; ++i)
                    ASSERT_EQ(memory->GetPaletteEntry(i), i | i << 8 | i << 16) << "entry " << i;
            }
            EXPECT_TRUE(m_services.ReportsAre({}));
        }
    }
}

TEST_F(JpegDecodeTest, AFourComponentPictureIsRefusedWhenOpened)
{
    // The encoder forces a JFIF marker even for CMYK, so the number of components is what sets
    // this file apart from the readable ones.
    std::vector<std::uint8_t> const bytes
        = EncodeWithLibrary(8, 8, Samples(8, 8, 4), JpegEncoding{90, false, JCS_CMYK});
    Image image;
    EXPECT_FALSE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    EXPECT_TRUE(HasReport(m_services, StandardImageEngineError::kBadHeader));
}

TEST_F(JpegDecodeTest, AGraphicNarrowerThanThePictureIsRefusedBeforeAnythingIsRead)
{
    std::vector<std::uint8_t> const bytes = ColourFile();
    Image image;
    ASSERT_TRUE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    EXPECT_EQ(image.GetSize(), Point(kWidth, kHeight));
    // The header gives the size only.
    EXPECT_EQ(image.GetPixelFormat().Id(), PixelFormat::kNone);
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    ImageContainer container;
    // One column too few is the smallest misfit. Creating the container and giving it the image
    // still succeed; the refusal is due only at Reload, when the two sizes meet.
    ASSERT_TRUE(container.Create(kWidth - 1, kHeight, &format, GraphicSystem::System, kRGBColourModel));
    ASSERT_TRUE(container.SetImage(image));
    EXPECT_FALSE(container.Reload());
    Graphic graphic;
    ASSERT_TRUE(container.GetGraphic(graphic));
    // A count of 0 means the graphic was not locked even once, so the size is compared before
    // access to its pixels is asked for.
    EXPECT_EQ(dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle())->LockCount(), 0u);
}

TEST_F(JpegDecodeTest, ErrorDiffusionWritesPixelsOfTheKeyColourExactly)
{
    std::vector<std::uint8_t> const bytes = ColourFile();
    JpegSamples const reference = DecodeWithLibrary(bytes);
    // A key whose red and blue differ and drop low bits, so that a key read in the wrong
    // order, or diffused, comes out otherwise.
    std::uint8_t const* key = nullptr;
    // Takes the first suitable pixel, so the key is sure to occur in the picture. The pointer goes
    // into reference.samples, which must stay unchanged for as long as key is used.
    for (std::uint32_t i = 0; i < kWidth * kHeight && !key; ++i) {
        std::uint8_t const* s = reference.samples.data() + std::size_t(i) * 3;
        // RGB565 drops the low 3 bits of red and blue, so a nonzero remainder in both means that
        // storing the key leaves an error which diffusion would spread.
        if ((s[0] & 7) && (s[2] & 7) && s[0] != s[2])
            key = s;
    }
    ASSERT_NE(key, nullptr);
    Colour const keyColour = Colour::FromRGB(key[0], key[1], key[2]);
    // The key cut down to 5, 6 and 5 bits without rounding. For (100, 150, 50) the parts are 12,
    // 37 and 6, which pack to 0x64A6.
    std::uint32_t const exact = std::uint32_t(key[0] >> 3) << 11 | std::uint32_t(key[1] >> 2) << 5 | key[2] >> 3;
    DecodedPicture keyed;
    Decode(keyed, bytes, PixelFormat::kRGB565, true, &keyColour);
    DecodedPicture diffused;
    // The same decode without a key is the control: it shows that diffusion does alter pixels of
    // this colour in this picture.
    Decode(diffused, bytes, PixelFormat::kRGB565, true);
    ASSERT_TRUE(keyed.decoded && diffused.decoded);
    int keyPixels = 0;
    int diffusedOtherwise = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t const* s = reference.At(x, y);
            // Only pixels whose source samples equal the key in full count. Others may share its
            // 16 bit value but are free to be diffused.
            if (s[0] != key[0] || s[1] != key[1] || s[2] != key[2])
                continue;
            ++keyPixels;
            EXPECT_EQ(keyed.Memory()->PixelAt(std::int32_t(x), std::int32_t(y)), exact) << "pixel (" << x << ", " << y << ")";
            diffusedOtherwise += diffused.Memory()->PixelAt(std::int32_t(x), std::int32_t(y)) != exact;
        }
    }
    EXPECT_GT(keyPixels, 0);
    // Without at least one such pixel the exact matches above would prove nothing, since plain
    // diffusion would have passed them too.
    EXPECT_GT(diffusedOtherwise, 0);
}

TEST_F(JpegDecodeTest, ATruncatedFileKeepsItsDecodedRowsFailsAndLeavesTheGraphicUnlocked)
{
    // Ten rows of blocks, of which the first are whole.
    std::uint32_t const height = 160;
    std::vector<std::uint8_t> bytes
        = EncodeWithLibrary(kWidth, height, Samples(kWidth, height, 3), JpegEncoding{90, false, JCS_RGB});
    // Taken from the whole file, before the cut below, so that it holds the true first row.
    JpegSamples const reference = DecodeWithLibrary(bytes);
    // Two thirds of the bytes leave the top of the picture intact and end well before the bottom
    // rows.
    bytes.resize(bytes.size() * 2 / 3);
    DecodedPicture picture;
    Decode(picture, bytes, PixelFormat::kRGB888);
    EXPECT_FALSE(picture.decoded);
    EXPECT_TRUE(HasReport(m_services, StandardImageEngineError::kBadPixelData));
    MemoryGraphicHandle* memory = picture.Memory();
    EXPECT_EQ(memory->LockDepth(), 0u);
    PixelFormat format;
    format.SetFormat(PixelFormat::kRGB888);
    for (std::uint32_t x = 0; x < kWidth; ++x)
        ASSERT_EQ(memory->PixelAt(std::int32_t(x), 0), ExpectedPixel(format, reference, x, 0)) << "pixel " << x;
    // The bottom row lies beyond the cut and must still be 0, so missing data may not be filled in
    // with made-up pixels.
    EXPECT_EQ(memory->PixelAt(0, height - 1), 0u);
}

TEST_F(JpegDecodeTest, LibraryErrorsFailWithTheLibrarysReasonAndLeaveTheGraphicUnlocked)
{
    // A second frame header in place of the end of image: the library raises its error
    // after the last row, at the end of the decode.
    std::vector<std::uint8_t> bytes = ColourFile();
    std::size_t const frame = FindMarker(bytes, 0xC0);
    ASSERT_NE(frame, 0u);
    // The whole segment: two marker bytes plus the stored length. With three components that
    // length is 8 + 3 * 3 = 17, so 19 bytes are copied.
    std::size_t const frameLength = 2 + (std::size_t(bytes[frame + 2]) << 8 | bytes[frame + 3]);
    ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);
    bytes.resize(bytes.size() - 2);
    bytes.insert(bytes.end(), bytes.begin() + std::ptrdiff_t(frame), bytes.begin() + std::ptrdiff_t(frame + frameLength));
    DecodedPicture picture;
    Decode(picture, bytes, PixelFormat::kXRGB8888);
    EXPECT_FALSE(picture.decoded);
    ASSERT_FALSE(m_services.Reports().empty());
    // The first report counts, as it names the cause; later ones could only be consequences. An
    // absent context is turned into an empty string, so the next check fails for a missing reason
    // and for a blank one alike.
    EXPECT_EQ(m_services.Reports().front().code, StandardImageEngineError::kBadPixelData);
    EXPECT_FALSE(m_services.Reports().front().context.value_or("").empty());
    EXPECT_EQ(picture.Memory()->LockDepth(), 0u);
    // The error comes only after the picture is complete, so failing must not wipe or roll back
    // pixels already written.
    EXPECT_NE(picture.Memory()->PixelAt(kWidth - 1, kHeight - 1), 0u) << "the last row stays";
}

TEST_F(JpegDecodeTest, BadHeadersAreRefusedWithAReport)
{
    // A case edits a good file in place. The reason is a word that the report's context must
    // contain, or null where only the error code is checked.
    struct Case {
        char const* name;
        std::function<void(std::vector<std::uint8_t>&)> change;
        char const* reason;
    };
    // Offsets count from the frame marker: 2 bytes of marker, 2 of length, precision at 4, height
    // at 5 and 6, width at 7 and 8. The last case cuts the file where the first 0xC4 segment would
    // begin, so the frame header is present but no scan follows.
    std::vector<Case> const cases = {
        {"a precision of 12 bits", [](std::vector<std::uint8_t>& b) { b[FindMarker(b, 0xC0) + 4] = 12; }, "precision"},
        {"a width of 0", [](std::vector<std::uint8_t>& b) { b[FindMarker(b, 0xC0) + 7] = 0; b[FindMarker(b, 0xC0) + 8] = 0; },
            nullptr},
        {"30000 by 30000 pixels", [](std::vector<std::uint8_t>& b) {
             // 0x7530 is 30000, high byte first, written to both height and width.
             std::size_t const at = FindMarker(b, 0xC0);
             b[at + 5] = b[at + 7] = 0x75;
             b[at + 6] = b[at + 8] = 0x30;
         }, "larger"},
        {"the file ends inside its header", [](std::vector<std::uint8_t>& b) { b.resize(FindMarker(b, 0xC4)); }, "header"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so one change cannot carry over into the next.
        std::vector<std::uint8_t> bytes = ColourFile();
        c.change(bytes);
        Image image;
        EXPECT_FALSE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
        ASSERT_FALSE(m_services.Reports().empty());
        EXPECT_EQ(m_services.Reports().front().code, StandardImageEngineError::kBadHeader);
        if (c.reason) {
            EXPECT_NE(m_services.Reports().front().context.value_or("").find(c.reason), std::string::npos)
                << m_services.Reports().front().context.value_or("");
        }
        // The checks look at the front of the list, which has to belong to the current case.
        m_services.ClearReports();
    }
}

TEST(JpegAcceptTest, TakesJfifFilesAndTheirExtensions)
{
    // Builds a start of image and one APP0 segment with a big-endian length. The copy of 5 bytes
    // takes the name's closing zero, which belongs to the identifier. The rest is zeros up to two
    // bytes past the segment: length 16 gives 22 bytes.
    auto app0 = [](std::uint32_t length, char const* name) {
        std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, std::uint8_t(length >> 8), std::uint8_t(length)};
        bytes.insert(bytes.end(), name, name + 5);
        bytes.resize(2 + 2 + length + 2, 0);
        return bytes;
    };
    struct Case {
        char const* name;
        std::vector<std::uint8_t> bytes;
        char const* extension;
        bool accepted;
    };
    // The lengths probe the edge: 16 passes and 15 does not, while 256 is stored as 01 00 and
    // fails if only the low byte is read. Input too short to test is accepted, an empty extension
    // counts like none, and a foreign extension overrules good bytes.
    std::vector<Case> const cases = {
        {"a JFIF segment", app0(16, "JFIF"), nullptr, true},
        {"a JFIF segment of 256 bytes", app0(256, "JFIF"), nullptr, true},
        {"an APP0 segment of 15 bytes", app0(15, "JFIF"), nullptr, false},
        {"an APP0 segment of another name", app0(16, "JFXX"), nullptr, false},
        {"an APP1 segment first", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0, 0}, nullptr, false},
        {"two bytes: no test reached", {0xFF, 0xD8}, nullptr, true},
        {"jpg without bytes", {}, "jpg", true},
        {"JPEG without bytes", {}, "JPEG", true},
        {"JPE", {}, "JPE", false},
        {"jpgs", {}, "jpgs", false},
        {"an empty extension", {}, "", true},
        {"a JFIF file named pcx", app0(16, "JFIF"), "pcx", false},
    };
    JPEGStandardImageCodec codec(nullptr);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps "no extension", passed as a null pointer, apart from an empty one, passed as a
        // pointer to an empty string.
        std::optional<String> extension;
        if (c.extension)
            extension.emplace(c.extension);
        EXPECT_EQ(codec.Accept(c.bytes.empty() ? nullptr : c.bytes.data(), std::uint32_t(c.bytes.size()), c.bytes.size(),
                      nullptr, extension ? &*extension : nullptr),
            c.accepted);
    }
}

TEST(JpegNewHandleTest, TakesTheFormatsOfGreyAndColourFiles)
{
    JPEGStandardImageCodec codec(nullptr);
    // Folds the result into one number: -1 for a refused request, otherwise the handle's format
    // id, with 0 while no format is settled. The 64 bit type keeps -1 distinct from any 32 bit id.
    // The handle is owned here and freed on return.
    auto formatOf = [&](std::uint32_t const* depth, std::uint32_t const* formatId, std::uint32_t const* model) {
        PixelFormat format;
        if (formatId)
            format.SetFormat(*formatId);
        std::unique_ptr<StandardImageHandle> handle(codec.NewHandle(depth, formatId ? &format : nullptr, model));
        return handle ? std::int64_t(handle->GetPixelFormat().Id()) : -1;
    };
    // NewHandle takes pointers, where null means "not asked for", so the values need addresses.
    // Entries 0 to 3 are depths, 4 to 7 format ids and the last a colour model.
    std::uint32_t const values[] = {0, kDepth8, kDepth24, kDepth16, PixelFormat::kRGB888, PixelFormat::kBGR888,
        PixelFormat::kIndexed8, PixelFormat::kXRGB8888, 2};
    EXPECT_EQ(formatOf(nullptr, nullptr, nullptr), 0);
    // A depth of 0 is treated like no depth at all.
    EXPECT_EQ(formatOf(&values[0], nullptr, nullptr), 0);
    EXPECT_EQ(formatOf(&values[1], nullptr, nullptr), PixelFormat::kIndexed8);
    EXPECT_EQ(formatOf(&values[2], nullptr, nullptr), PixelFormat::kRGB888);
    EXPECT_EQ(formatOf(&values[3], nullptr, nullptr), -1);
    EXPECT_EQ(formatOf(nullptr, &values[4], nullptr), PixelFormat::kRGB888);
    EXPECT_EQ(formatOf(nullptr, &values[5], nullptr), PixelFormat::kBGR888);
    EXPECT_EQ(formatOf(nullptr, &values[6], nullptr), PixelFormat::kIndexed8);
    // A graphic may be XRGB8888, but the file's own format may not: only the two 24 bit orders and
    // 8 bit indexed are taken here.
    EXPECT_EQ(formatOf(nullptr, &values[7], nullptr), -1);
    EXPECT_EQ(formatOf(nullptr, nullptr, &values[8]), -1);
}

// Save writes a graphic to a fixed name on the memory volume and FileBytes fetches what was stored
// there. Tests that save in a loop rely on each save replacing the file before it, and so check
// Save's result before reading.
class JpegEncodeTest : public MemoryStorageTest {
protected:
    // A graphic of the format filled with the colour values of colour(x, y), saved as the
    // file through an image created with the depth (0: the graphic's).
    bool Save(std::uint32_t formatId, std::uint32_t width, std::uint32_t height,
        std::function<std::uint32_t(std::uint32_t, std::uint32_t)> const& colour, std::uint32_t depth = 0)
    {
        Image image;
        if (!image.Create(ParsedPath("HD0:/Out.jpg"), depth, true, kRGBColourModel))
            return false;
        return SaveFilledGraphic(image, formatId, width, height, colour);
    }

    std::vector<std::uint8_t> FileBytes()
    {
        // A missing file and an empty one both give no bytes, which is enough for the test that
        // nothing was written.
        MemoryNode* node = m_hd0->Find(String("Out.jpg"));
        return node ? std::vector<std::uint8_t>(node->data.begin(), node->data.end()) : std::vector<std::uint8_t>();
    }

    // Built from m_services, which comes from the base class and so exists before this member and
    // outlives it.
    ImageSystems m_images{m_services};
};

// Blocks of 16 by 16 pixels of one colour each, far apart in every channel: red in bits
// 0-7 of the colour value.
std::uint32_t Blocks(std::uint32_t x, std::uint32_t y)
{
    static std::uint32_t const colours[] = {0x0000E0, 0x00E000, 0xE00000, 0xE0E020, 0x20E0E0, 0x808080, 0x2040C0};
    // One step across adds 1 and one step down adds 3, modulo 7, so neighbouring blocks always
    // differ. At (16, 16) the index is 4: 0x20E0E0, which is red 224, green 224, blue 32.
    return colours[(x / 16 + 3 * (y / 16)) % std::size(colours)];
}

::testing::AssertionResult IsBaselineQuality100(std::vector<std::uint8_t> const& bytes)
{
    // 0xC0 marks a baseline frame; a progressive file has another frame marker and is turned down
    // here.
    if (FindMarker(bytes, 0xC0) == 0)
        return ::testing::AssertionFailure() << "no baseline frame";
    std::size_t const tables = FindMarker(bytes, 0xDB);
    if (tables == 0)
        return ::testing::AssertionFailure() << "no quantisation tables";
    std::size_t const end = tables + 2 + (std::size_t(bytes[tables + 2]) << 8 | bytes[tables + 3]);
    // A table is one byte of precision and number followed by 64 quantisers of a byte each, hence
    // steps of 65. At quality 100 the library's scaling brings each quantiser down to its minimum
    // of 1, so any other value betrays a lower quality.
    for (std::size_t at = tables + 4; at < end; at += 65) {
        for (std::size_t i = 1; i <= 64; ++i) {
            if (bytes[at + i] != 1)
                return ::testing::AssertionFailure() << "a quantiser of " << int(bytes[at + i]);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(JpegEncodeTest, GraphicsOfSixteenBitsAndMoreAreWrittenInTheirOwnChannels)
{
    std::uint32_t const formats[] = {PixelFormat::kRGB565, PixelFormat::kXRGB1555, PixelFormat::kRGB888,
        PixelFormat::kBGR888, PixelFormat::kXRGB8888, PixelFormat::kXBGR8888, PixelFormat::kARGB8888,
        PixelFormat::kABGR8888, PixelFormat::kRGBA8888, PixelFormat::kBGRA8888};
    // 4 by 3 blocks, enough for the seven colours to appear: the rows use indices 0 to 3, 3 to 6,
    // and 6, 0, 1, 2.
    std::uint32_t const width = 64;
    std::uint32_t const height = 48;
    for (std::uint32_t formatId : formats) {
        SCOPED_TRACE("format " + std::to_string(formatId));
        PixelFormat format;
        format.SetFormat(formatId);
        ASSERT_TRUE(Save(formatId, width, height, Blocks));
        std::vector<std::uint8_t> const bytes = FileBytes();
        EXPECT_TRUE(IsBaselineQuality100(bytes));
        JpegSamples const decoded = DecodeWithLibrary(bytes);
        ASSERT_TRUE(decoded.complete);
        ASSERT_EQ(decoded.components, 3u);
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        // Inside the blocks, away from the chroma that upsampling blends at their edges.
        int worst = 0;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // Keeps columns and rows 2 to 13 of each block.
                if (x % 16 < 2 || x % 16 > 13 || y % 16 < 2 || y % 16 > 13)
                    continue;
                // Passing the colour through the format first takes out what 16 bit pixels cannot
                // hold, so only the loss due to the JPEG file is measured.
                Colour const expected(format.ColourValueFromPixel(format.PixelFromColourValue(Blocks(x, y))));
                std::uint8_t const* s = decoded.At(x, y);
                worst = std::max({worst, std::abs(s[0] - expected.Red()), std::abs(s[1] - expected.Green()),
                    std::abs(s[2] - expected.Blue())});
            }
        }
        // Allows for rounding in the colour conversion and transform, yet is far below the 224
        // that swapping red and blue would give in the pure red and blue blocks.
        EXPECT_LE(worst, 8);
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
}

TEST_F(JpegEncodeTest, TinyPicturesAndAnyRequestedDepthGiveThreeComponentFiles)
{
    struct Case {
        char const* name;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t depth;
    };
    // Sizes below, equal to and, in one direction only, far above a block of 8. A request for grey
    // must not change the outcome: the file still has three components.
    Case const cases[] = {
        {"1 by 1", 1, 1, 0},
        {"8 by 8", 8, 8, 0},
        {"8 by 8 asked for grey", 8, 8, kDepth8},
        {"3 by 200", 3, 200, kDepth24},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Save(PixelFormat::kXRGB8888, c.width, c.height, Blocks, c.depth));
        JpegSamples const decoded = DecodeWithLibrary(FileBytes());
        ASSERT_TRUE(decoded.complete);
        EXPECT_EQ(decoded.components, 3u);
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
    }
}

TEST_F(JpegEncodeTest, IndexedGraphicsAreNotWritten)
{
    // The save must fail as a whole and leave no partial file behind.
    EXPECT_FALSE(Save(PixelFormat::kIndexed8, 8, 8, Blocks));
    EXPECT_TRUE(FileBytes().empty());
}

TEST_F(JpegEncodeTest, AWrittenFileReadsBack)
{
    ASSERT_TRUE(Save(PixelFormat::kXRGB8888, 32, 32, Blocks));
    ImageContainer container;
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    ASSERT_TRUE(container.Open(ParsedPath("HD0:/Out.jpg"), &format, GraphicSystem::System, false, nullptr));
    Graphic graphic;
    ASSERT_TRUE(container.GetGraphic(graphic));
    // The expected pixels come from the library's decode of the file, not from Blocks, because
    // JPEG does not give the original colours back exactly.
    JpegSamples const decoded = DecodeWithLibrary(FileBytes());
    auto* memory = dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            std::uint8_t const* s = decoded.At(x, y);
            // XRGB8888 holds red in bits 16 to 23, the reverse of the colour values Blocks
            // returns: a red sample of 224 alone gives 0xE00000.
            ASSERT_EQ(memory->PixelAt(std::int32_t(x), std::int32_t(y)), std::uint32_t(s[0]) << 16 | s[1] << 8 | s[2]);
        }
    }
}

}
}

// BMP files that ImageMagick writes from its built-in pictures, compared pixel by pixel
// with ImageMagick's own decode of the same files.

#include "framework/graphics/images/ImageErrors.h"
#include "tests/support/ImageFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Ravo::Omk {
namespace {

namespace fs = std::filesystem;

// One file to make and what to expect of it. source, options and format are pasted into a shell
// command, the numbers are compared with the header bytes of the result.
struct MadeFile {
    char const* name;
    // The convert arguments between the input and the output file.
    char const* source;
    char const* options;
    // The output format: BMP2 (core header), BMP3 (40-byte header) or BMP (124 bytes).
    char const* format;
    // The picture's header as the codec reads it.
    std::uint32_t infoSize;
    std::uint32_t bitCount;
    std::uint32_t compression;
    // Bit fields are not converted.
    bool decodes;
};

// The odd sizes bring in row filling: 67 pixels of 24 bits take 201 bytes, stored as 204, and 61
// pixels of 4 bits take 31 bytes, stored as 32.
MadeFile const kFiles[] = {
    {"rose-24", "rose:", "-type TrueColor", "BMP3", 40, 24, 0, true},
    {"rose-24-core", "rose:", "-type TrueColor", "BMP2", 12, 24, 0, true},
    {"rose-24-v5", "rose:", "-type TrueColor", "BMP", 124, 24, 0, true},
    {"gradient-24", "-size 67x33 gradient:red-blue", "-type TrueColor", "BMP3", 40, 24, 0, true},
    {"rose-32", "rose:", "-alpha set -define bmp3:alpha=true", "BMP3", 40, 32, 0, true},
    {"rose-8", "rose:", "-colors 200 -type Palette -compress None", "BMP3", 40, 8, 0, true},
    {"rose-8-core", "rose:", "-colors 200 -type Palette -compress None", "BMP2", 12, 8, 0, true},
    {"logo-8-rle", "logo:", "-resize 50% -colors 64 -type Palette -compress RLE", "BMP3", 40, 8, 1, true},
    {"rose-4", "rose:", "-colors 16 -type Palette -compress None", "BMP3", 40, 4, 0, true},
    {"gradient-4", "-size 61x20 gradient:black-white", "-colors 16 -type Palette -compress None", "BMP3", 40, 4, 0, true},
    {"rose-16-bitfields", "rose:", "-define bmp:subtype=RGB555", "BMP3", 40, 16, 3, false},
};

class BmpFromImageMagickTest : public ImageTest {
protected:
    // Makes the files in a folder of the test's own in the build tree, so that tests run
    // side by side do not write over each other's files.
    void SetUp() override
    {
        // The name of the running test is part of the path, and SetUp runs for each test, so each
        // one makes its own full set.
        m_folder = fs::current_path() / "bmp-imagemagick"
            / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_folder);
        for (MadeFile const& file : kFiles) {
            std::string const bmp = (m_folder / (std::string(file.name) + ".bmp")).string();
            std::string const rgb = (m_folder / (std::string(file.name) + ".rgb")).string();
            // source and options stay unquoted so that the shell splits them into arguments; the
            // paths are quoted because they may hold spaces. The second convert turns the finished
            // BMP into raw bytes, three per pixel without a header. It runs only if the first
            // succeeded, so the exit status covers both.
            std::string const make = std::string("convert ") + file.source + " " + file.options + " " + file.format + ":'"
                + bmp + "' && convert '" + bmp + "' -depth 8 rgb:'" + rgb + "'";
            // If convert cannot run, the test fails here and its body is skipped.
            ASSERT_EQ(std::system(make.c_str()), 0) << "could not run: " << make;
        }
    }

    // A file that cannot be opened gives an empty vector, not an error; the decode test catches
    // that with its size check.
    static std::vector<std::uint8_t> Read(fs::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // The decoded picture as a PNG beside the files, to look at.
    void WritePng(MemoryGraphicHandle& graphic, std::string const& name)
    {
        fs::path const ppm = m_folder / (name + "-decoded.ppm");
        {
            // The inner block closes the stream, so the file is complete before convert reads it.
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << graphic.Width() << " " << graphic.Height() << "\n255\n";
            for (std::uint32_t y = 0; y < graphic.Height(); ++y) {
                for (std::uint32_t x = 0; x < graphic.Width(); ++x) {
                    std::uint32_t const p = graphic.PixelAt(std::int32_t(x), std::int32_t(y));
                    // P6 wants red, green, blue, and the pixel value has red in bits 16-23.
                    char const rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
                    out.write(rgb, 3);
                }
            }
        }
        std::string const convert = "convert '" + ppm.string() + "' '" + (m_folder / (name + "-decoded.png")).string() + "'";
        EXPECT_EQ(std::system(convert.c_str()), 0);
        fs::remove(ppm);
    }

    fs::path m_folder;
};

// First makes sure that ImageMagick wrote the kind of header each row of kFiles asks for, so that
// a change in its output cannot quietly drop a case. Then the decoded pixels are compared with the
// raw reference.
TEST_F(BmpFromImageMagickTest, EveryDepthAndCompressionDecodesAsImageMagickDecodesIt)
{
    for (MadeFile const& file : kFiles) {
        SCOPED_TRACE(file.name);
        std::vector<std::uint8_t> bytes = Read(m_folder / (std::string(file.name) + ".bmp"));
        std::vector<std::uint8_t> const reference = Read(m_folder / (std::string(file.name) + ".rgb"));
        // 54 is the 14-byte file header plus a 40-byte info header, which covers the offsets read
        // below.
        ASSERT_GT(bytes.size(), 54u);
        // The info header starts at 14 with its size, low byte first; 12, 40 and 124 fit in that
        // byte. The bit count is at 24 behind a core header and at 28 in the longer ones. A core
        // header has no compression field, so 0 stands in for it.
        std::uint32_t const infoSize = bytes[14];
        std::uint32_t const bitCount = infoSize == 12 ? bytes[24] : bytes[28];
        std::uint32_t const compression = infoSize == 12 ? 0 : bytes[30];
        EXPECT_EQ(infoSize, file.infoSize);
        EXPECT_EQ(bitCount, file.bitCount);
        EXPECT_EQ(compression, file.compression);

        DecodedPicture picture;
        // Hands the bytes over, so the header fields have to be read before this.
        Decode(picture, std::move(bytes), PixelFormat::kRGB888);
        ASSERT_EQ(picture.decoded, file.decodes);
        if (!file.decodes) {
            EXPECT_EQ(m_services.Reports().front().code, StandardImageEngineError::kNoConversion);
            m_services.ClearReports();
            continue;
        }
        MemoryGraphicHandle& graphic = *picture.Memory();
        ExpectPixelsAre(graphic, reference);
        WritePng(graphic, file.name);
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
}

// Cutting a channel to 5 bits drops 0 to 7 from each value, so the mean falls by a few units.
// Diffusion passes the dropped part on to other pixels, so the mean should hardly move. The bounds
// are a loss above 2 for the plain picture and a difference below 0.5 for the dithered one.
TEST_F(BmpFromImageMagickTest, ErrorDiffusionKeepsTheMeanColourThatTruncationLowers)
{
    std::vector<std::uint8_t> const bytes = Read(m_folder / "gradient-24.bmp");
    std::vector<std::uint8_t> const reference = Read(m_folder / "gradient-24.rgb");
    DecodedPicture truncated;
    Decode(truncated, bytes, PixelFormat::kRGB565);
    DecodedPicture diffused;
    Decode(diffused, bytes, PixelFormat::kRGB565, true);
    ASSERT_TRUE(truncated.decoded && diffused.decoded);
    MemoryGraphicHandle& plain = *truncated.Memory();
    MemoryGraphicHandle& dithered = *diffused.Memory();
    // Means of red and blue, the channels of 5 bits, widened back to bytes.
    double source[2] = {0, 0};
    double plainMean[2] = {0, 0};
    double ditheredMean[2] = {0, 0};
    std::size_t const pixels = std::size_t(plain.Width()) * plain.Height();
    for (std::uint32_t y = 0; y < plain.Height(); ++y) {
        for (std::uint32_t x = 0; x < plain.Width(); ++x) {
            // The reference has no row filling, so a pixel starts at (y * width + x) * 3.
            std::uint8_t const* rgb = reference.data() + (std::size_t(y) * plain.Width() + x) * 3;
            std::uint32_t const p = plain.PixelAt(std::int32_t(x), std::int32_t(y));
            std::uint32_t const q = dithered.PixelAt(std::int32_t(x), std::int32_t(y));
            source[0] += rgb[0];
            source[1] += rgb[2];
            // Widening shifts in zeros, so 31 becomes 248 and the loss from truncation stays
            // visible in the mean.
            plainMean[0] += (p >> 11) << 3;
            plainMean[1] += (p & 0x1F) << 3;
            ditheredMean[0] += (q >> 11) << 3;
            ditheredMean[1] += (q & 0x1F) << 3;
        }
    }
    for (int c = 0; c < 2; ++c) {
        EXPECT_GT(source[c] / pixels - plainMean[c] / pixels, 2.0) << "channel " << c;
        EXPECT_LT(std::abs(source[c] / pixels - ditheredMean[c] / pixels), 0.5) << "channel " << c;
    }
    // For the eye: the 5-6-5 picture widened to bytes.
    Graphic view;
    PixelFormat rgb888;
    rgb888.SetFormat(PixelFormat::kRGB888);
    ASSERT_TRUE(view.Create(dithered.Width(), dithered.Height(), &rgb888, GraphicSystem::System, kRGBColourModel,
        GraphicSystem::kId));
    // Pixels can only be set through the memory handle; the cast gives null if the graphic has
    // another kind.
    auto* widened = dynamic_cast<MemoryGraphicHandle*>(view.GetGraphicHandle());
    ASSERT_NE(widened, nullptr);
    for (std::uint32_t y = 0; y < dithered.Height(); ++y) {
        for (std::uint32_t x = 0; x < dithered.Width(); ++x) {
            std::uint32_t const q = dithered.PixelAt(std::int32_t(x), std::int32_t(y));
            // Each channel moves to the top of its byte: 0xFFFF becomes 0xF8FCF8.
            widened->SetPixelAt(std::int32_t(x), std::int32_t(y), ((q >> 11) << 19) | ((q >> 5 & 0x3F) << 10) | ((q & 0x1F) << 3));
        }
    }
    WritePng(*widened, "gradient-24-diffused-565");
}

}
}

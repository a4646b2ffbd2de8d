// PCX and JPEG files that ImageMagick writes from its built-in pictures: PCX files compared
// pixel by pixel with ImageMagick's own decode, JPEG files with the JPEG library's.

#include "tests/framework/graphics/images/JpegReference.h"
#include "tests/support/ImageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Ravo::Omk {
namespace {

namespace fs = std::filesystem;

// A picture to be made by the convert command, with what its header should then say. The strings
// are pasted into a shell command, so source and options may hold several arguments parted by
// spaces.
struct MadeFile {
    char const* name;
    // The convert arguments between the input and the output file.
    char const* source;
    char const* options;
    // PCX or JPG.
    char const* format;
    // PCX: the planes of the header; JPEG: the components.
    std::uint32_t planes;
};

// The name is also the stem of the output files, so it must be unique here. The set covers PCX
// with one and three planes, and baseline and progressive JPEG in colour and grey; 67 and 61 give
// odd widths.
MadeFile const kFiles[] = {
    {"rose-24", "rose:", "-type TrueColor", "PCX", 3},
    {"gradient-24", "-size 67x33 gradient:red-blue", "-type TrueColor", "PCX", 3},
    {"rose-8", "rose:", "-colors 200 -type Palette", "PCX", 1},
    {"logo-8", "logo:", "-resize 25% -colors 64 -type Palette", "PCX", 1},
    {"rose-baseline", "rose:", "-quality 90", "JPG", 3},
    {"logo-baseline", "logo:", "-resize 50% -quality 75", "JPG", 3},
    {"rose-progressive", "rose:", "-interlace Plane -quality 90", "JPG", 3},
    {"rose-grey", "rose:", "-colorspace Gray -type Grayscale", "JPG", 1},
    {"gradient-grey-progressive", "-size 61x47 gradient:black-white", "-type Grayscale -interlace Plane", "JPG", 1},
};

class PcxJpegFromImageMagickTest : public ImageTest {
protected:
    // Runs once before the first test of the suite and leaves the files in a folder under the
    // working directory. The folder must be set first, because File() builds its paths from it.
    static void SetUpTestSuite()
    {
        s_folder = fs::current_path() / "pcx-jpeg-imagemagick";
        fs::create_directories(s_folder);
        for (MadeFile const& file : kFiles) {
            std::string const made = File(file);
            // The first entry gives: convert rose: -type TrueColor PCX:'<folder>/rose-24.pcx'. The
            // prefix before the path sets the output format, and the quotes keep a folder with
            // spaces in one argument.
            std::string make = std::string("convert ") + file.source + " " + file.options + " " + file.format + ":'"
                + made + "'";
            // The reference is made from the PCX file just written, not from the source, so both
            // decoders read the same bytes. It is raw red, green, blue with no header. The &&
            // skips it when the first command fails.
            if (std::string(file.format) == "PCX")
                make += " && convert '" + made + "' -depth 8 rgb:'" + (s_folder / (std::string(file.name) + ".rgb")).string() + "'";
            // A failure is recorded but doesn't stop the loop, so the other files are still made.
            if (std::system(make.c_str()) != 0)
                ADD_FAILURE() << "could not run: " << make;
        }
    }

    static std::string File(MadeFile const& file)
    {
        return (s_folder / (std::string(file.name) + (std::string(file.format) == "PCX" ? ".pcx" : ".jpg"))).string();
    }

    // A file that can't be opened gives an empty vector; the test catches that by its size check.
    static std::vector<std::uint8_t> Read(fs::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // The decoded picture as a PNG beside the files, to look at.
    static void WritePng(MemoryGraphicHandle& graphic, std::string const& name)
    {
        fs::path const ppm = s_folder / (name + "-decoded.ppm");
        {
            // The inner block closes the stream, so the whole picture is on disk before convert
            // reads it.
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << graphic.Width() << " " << graphic.Height() << "\n255\n";
            for (std::uint32_t y = 0; y < graphic.Height(); ++y) {
                for (std::uint32_t x = 0; x < graphic.Width(); ++x) {
                    std::uint32_t const p = graphic.PixelAt(std::int32_t(x), std::int32_t(y));
                    // PixelAt gives 0xRRGGBB here, and each cast keeps the lowest byte, so the
                    // order written is red, green, blue as a P6 file needs. This holds only for a
                    // kRGB888 graphic.
                    char const rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
                    out.write(rgb, 3);
                }
            }
        }
        std::string const convert = "convert '" + ppm.string() + "' '" + (s_folder / (name + "-decoded.png")).string() + "'";
        EXPECT_EQ(std::system(convert.c_str()), 0);
        fs::remove(ppm);
    }

    static fs::path s_folder;
};

fs::path PcxJpegFromImageMagickTest::s_folder;

TEST_F(PcxJpegFromImageMagickTest, EveryFileDecodesAsItsReferenceDecodesIt)
{
    for (MadeFile const& file : kFiles) {
        SCOPED_TRACE(file.name);
        std::vector<std::uint8_t> bytes = Read(File(file));
        // Also guards the read of bytes[65] below.
        ASSERT_GT(bytes.size(), 128u);
        bool const pcx = std::string(file.format) == "PCX";
        // The reference as bytes red, green, blue per pixel.
        std::vector<std::uint8_t> reference;
        if (pcx) {
            EXPECT_EQ(bytes[65], file.planes);
            reference = Read(s_folder / (std::string(file.name) + ".rgb"));
        } else {
            test::JpegSamples const samples = test::DecodeWithLibrary(bytes);
            ASSERT_TRUE(samples.complete);
            EXPECT_EQ(samples.components, file.planes);
            // A grey picture has one sample per pixel, which is repeated for red, green and blue;
            // a colour one gives its three in order.
            for (std::size_t i = 0; i < samples.samples.size(); i += samples.components) {
                for (int c = 0; c < 3; ++c)
                    reference.push_back(samples.samples[i + (samples.components == 3 ? c : 0)]);
            }
        }

        DecodedPicture picture;
        // The bytes are moved into the decode, so whatever needs them has to come before this
        // line.
        Decode(picture, std::move(bytes), PixelFormat::kRGB888);
        ASSERT_TRUE(picture.decoded);
        MemoryGraphicHandle& graphic = *picture.Memory();
        // Must hold before the loop, which indexes the reference by the graphic's size.
        ASSERT_EQ(reference.size(), std::size_t(graphic.Width()) * graphic.Height() * 3);
        // Stops after 5 wrong pixels in a file, so that a picture that is wrong everywhere doesn't
        // flood the output.
        int differences = 0;
        for (std::uint32_t y = 0; y < graphic.Height() && differences < 5; ++y) {
            for (std::uint32_t x = 0; x < graphic.Width() && differences < 5; ++x) {
                // Rows follow each other without padding: in a picture 67 wide, pixel (2, 1)
                // starts at byte (67 + 2) * 3 = 207.
                std::uint8_t const* expected = reference.data() + (std::size_t(y) * graphic.Width() + x) * 3;
                std::uint32_t const want = std::uint32_t(expected[0]) << 16 | expected[1] << 8 | expected[2];
                std::uint32_t const got = graphic.PixelAt(std::int32_t(x), std::int32_t(y));
                if (got != want) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << want;
                    ++differences;
                }
            }
        }
        // Written even when pixels differ, since that is when the picture is worth looking at.
        WritePng(graphic, file.name);
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
}

}
}

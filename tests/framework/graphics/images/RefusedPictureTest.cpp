// Picture files that are refused: each says which file and why.

#include "framework/graphics/images/Image.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/storage/Path.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MemoryStorageTest.h"
#include "tests/framework/graphics/images/JpegReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Ravo::Omk {
namespace {

using test::EncodeWithLibrary;
using test::JpegEncoding;

class RefusedPictureTest : public MemoryStorageTest {
protected:
    ImageSystems m_images{m_services};
};

std::vector<std::uint8_t> Longer(std::vector<std::uint8_t> bytes)
{
    bytes.push_back(0);
    return bytes;
}

// A file that no codec takes, or whose header a codec refuses, is reported once, by its
// name and why, before the open's own failure.
TEST_F(RefusedPictureTest, ARefusedFileSaysWhichFileAndWhy)
{
    // 640 by 480 at 24 bits: 921,654 bytes.
    std::vector<std::uint8_t> const wide
        = BmpFile::Stored(24, std::vector<std::vector<std::uint32_t>>(480, std::vector<std::uint32_t>(640)), {}).Bytes();
    // 1 by 1 at 24 bits: 58 bytes, one more than its header says.
    std::vector<std::uint8_t> const small = BmpFile::Stored(24, { { 0 } }, {}).Bytes();
    std::vector<std::uint8_t> const colour
        = EncodeWithLibrary(8, 8, std::vector<std::uint8_t>(8 * 8 * 3, 0x80), JpegEncoding{90, false, JCS_RGB});
    // The camera's form: the first segment an Exif one where JFIF's stands.
    std::vector<std::uint8_t> exif = colour;
    exif[3] = 0xE1;
    std::copy_n("Exif", 4, exif.begin() + 6);
    struct Row {
        char const* name;
        std::vector<std::uint8_t> bytes;
        std::string why;
    };
    std::vector<Row> const rows = {
        { "Cut.bmp", std::vector<std::uint8_t>(wide.begin(), wide.begin() + 40000),
            "the file is 40,000 bytes, its header says 921,654" },
        { "Long.bmp", Longer(small),
            "the file is 59 bytes, its header says 58" },
        { "Png.bmp", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' },
            "a PNG picture, not a BMP one" },
        { "Camera.jpg", exif, "a JPEG file whose first segment is an Exif one, not JFIF (a camera's file)" },
        { "Print.jpg", EncodeWithLibrary(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0x80), JpegEncoding{90, false, JCS_CMYK}),
            "a JPEG picture of 4 components; only grey (1) and colour (3) pictures are read" },
        { "Words.pcx", { 'h', 'e', 'l', 'l', 'o' }, "not a BMP, PCX or JPEG picture" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        m_hd0->AddFile(row.name, std::vector<unsigned char>(row.bytes.begin(), row.bytes.end()));
        Image image;
        EXPECT_FALSE(image.Open(ParsedPath((std::string("HD0:/") + row.name).c_str())));
        ASSERT_FALSE(m_services.Reports().empty());
        EXPECT_EQ(m_services.Reports().front(),
            RecordedReport(StandardImageEngineError::kBadHeader, std::string("HD0:/") + row.name + ": " + row.why));
        EXPECT_EQ(std::count_if(m_services.Reports().begin(), m_services.Reports().end(),
                      [](RecordedReport const& report) { return report.code == StandardImageEngineError::kBadHeader; }),
            1);
        m_services.ClearReports();
    }
}

}
}

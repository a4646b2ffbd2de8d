/*
 * Checks the standard image engine from opening a picture to showing it in a graphic. One 3 by 2
 * BMP picture is opened from a caller's block, from in-memory storage and from disk, and
 * ShowsThePicture compares the decoded pixels. Between the steps the tests look at the image
 * handle, to see who owns the bytes and what stays loaded after an unload or reload. Failing opens
 * are judged by the recorded reports, where the first one gives the cause.
 */
#include "framework/graphics/GraphicEvent.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/images/ImageContainerHandle.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/StandardImageHandle.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MemoryStorageTest.h"
#include "tests/support/Win32StorageTest.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Ravo::Omk {
namespace {

// A 3 by 2 picture of 8-bit indices; its colours as 0xRRGGBB pixels, the top row first.
std::vector<std::uint32_t> const kPalette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
// The indices of IndexedPicture() looked up in kPalette with red and blue swapped: index 1 is
// 0x0000FF there and 0xFF0000 as a pixel.
std::uint32_t const kExpected[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x000000, 0xFF0000, 0x00FF00}};

// The rows are given top first. Index 0 occurs too, so black comes from the palette as well as
// from an untouched graphic.
std::vector<std::uint8_t> IndexedPicture()
{
    return BmpFile::Stored(8, {{1, 2, 3}, {0, 1, 2}}, kPalette).Bytes();
}

::testing::AssertionResult ShowsThePicture(Graphic& graphic)
{
    // The cast gives null both for a graphic without a handle and for one of another kind, and
    // either is a failure.
    auto* memory = dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
    if (!memory)
        return ::testing::AssertionFailure() << "no memory graphic";
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Stops at the first wrong pixel and names it. The loops assume a graphic of at least
            // 3 by 2, so this serves only for pictures made by IndexedPicture().
            if (memory->PixelAt(x, y) != kExpected[y][x])
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << memory->PixelAt(x, y);
        }
    }
    return ::testing::AssertionSuccess();
}

// Looks at the whole list, since the failure of a lower layer may be followed by that of the open
// itself.
bool HasReport(TestServices const& services, ErrorId code)
{
    for (RecordedReport const& report : services.Reports()) {
        if (report.code == code)
            return true;
    }
    return false;
}

PixelFormat Rgb888()
{
    PixelFormat format;
    format.SetFormat(PixelFormat::kRGB888);
    return format;
}

TEST(FileExtensionTest, IsTheTextAfterTheLastDot)
{
    // Case is kept, a trailing dot gives nothing, and a name without a dot is returned whole.
    std::pair<char const*, char const*> const cases[] = {
        {"picture.bmp", "bmp"}, {"archive.tar.BMP", "BMP"}, {"noextension", "noextension"}, {"ends.", ""}, {"", ""},
    };
    for (auto const& [name, extension] : cases)
        EXPECT_STREQ(FileExtension(String(name)).CStr(), extension) << name;
}

class StandardImageEngineTest : public ImageTest {};

TEST_F(StandardImageEngineTest, AMemoryBlockStaysTheCallersOverUnloadAndLoad)
{
    std::vector<std::uint8_t> const bytes = IndexedPicture();
    Image image;
    ASSERT_TRUE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    auto* handle = dynamic_cast<StandardImageHandle*>(image.GetImageHandle());
    ASSERT_NE(handle, nullptr);
    // The image points into the caller's vector instead of copying it, so the vector must outlive
    // the image. Unload has nothing to free and keeps the pointer, which is what makes the later
    // Load possible.
    EXPECT_EQ(handle->Data(), bytes.data());
    EXPECT_FALSE(handle->OwnsData());
    EXPECT_TRUE(image.Unload());
    EXPECT_EQ(handle->Data(), bytes.data());
    EXPECT_TRUE(image.Load());
    EXPECT_EQ(image.GetSize(), Point(3, 2));
    EXPECT_EQ(image.GetDepth(), kDepth8);
    EXPECT_TRUE(image.HasPalette());
}

TEST_F(StandardImageEngineTest, ARestoredGraphicDecodesItsPictureAgain)
{
    DecodedPicture picture;
    Decode(picture, IndexedPicture(), PixelFormat::kRGB888);
    ASSERT_TRUE(picture.decoded);
    // Spoils a pixel that should be 0xFF0000, so that only a new decode can make the comparison
    // below succeed.
    picture.Memory()->SetPixelAt(1, 1, 0x123456);
    RestoredGraphicEvent event;
    // Stands for the graphic system saying that the contents were lost and restored. The event
    // comes back handled when the picture has been drawn again.
    picture.Memory()->NotifyGraphics(event);
    EXPECT_TRUE(event.handled);
    // The palette of a caller's block survives the unload after the first decode.
    EXPECT_TRUE(ShowsThePicture(picture.graphic));
}

class ImageStorageTest : public MemoryStorageTest {
protected:
    ImageSystems m_images{m_services};
};

TEST_F(ImageStorageTest, AContainerOpensAPictureFileByItsPath)
{
    std::vector<std::uint8_t> const bytes = IndexedPicture();
    m_hd0->AddFolder("Pictures").AddFile("Indexed.bmp", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ImageContainer container;
    PixelFormat const format = Rgb888();
    ASSERT_TRUE(container.Open(ParsedPath("HD0:/Pictures/Indexed.bmp"), &format, GraphicSystem::System, false, nullptr));
    Graphic graphic;
    ASSERT_TRUE(container.GetGraphic(graphic));
    EXPECT_TRUE(ShowsThePicture(graphic));
    // The container holds no bytes between reloads, and a reload reads the file again.
    Image image;
    ASSERT_TRUE(container.GetImage(image));
    auto* handle = dynamic_cast<StandardImageHandle*>(image.GetImageHandle());
    ASSERT_NE(handle, nullptr);
    // Both the bytes and the open file are given up after the decode, so the reload below has to
    // go back to the path.
    EXPECT_EQ(handle->Data(), nullptr);
    EXPECT_EQ(handle->GetFile(), nullptr);
    // Blackens a red pixel, so a reload that did nothing would be noticed.
    dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle())->SetPixelAt(0, 0, 0);
    EXPECT_TRUE(container.Reload());
    EXPECT_TRUE(ShowsThePicture(graphic));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ImageStorageTest, AnImageOpensOnAnOpenFileAndKeepsIt)
{
    std::vector<std::uint8_t> const bytes = IndexedPicture();
    m_hd0->AddFile("Indexed.BMP", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    File file;
    // The image is given a file that is already open. Unlike an image opened by path in a
    // container, it keeps that file over Unload, and Load reads from it again.
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Indexed.BMP"), AccessStyle(), false));
    Image image;
    ASSERT_TRUE(image.Open(file));
    auto* handle = dynamic_cast<StandardImageHandle*>(image.GetImageHandle());
    ASSERT_NE(handle, nullptr);
    // The bytes were read from the file by the image, so they are its own, unlike a caller's
    // block.
    EXPECT_TRUE(handle->OwnsData());
    EXPECT_STREQ(handle->GetPath().m_name.CStr(), "Indexed.BMP");
    image.Unload();
    ASSERT_NE(handle->GetFile(), nullptr);
    EXPECT_TRUE(image.Load());
    EXPECT_EQ(image.GetSize(), Point(3, 2));
}

TEST_F(ImageStorageTest, TheExtensionChoosesTheCodecOfANamedFile)
{
    std::vector<std::uint8_t> const bytes = IndexedPicture();
    // The contents are a good BMP picture, so the refusal comes from the name alone.
    m_hd0->AddFile("Indexed.txt", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    Image image;
    EXPECT_FALSE(image.Open(ParsedPath("HD0:/Indexed.txt")));
    EXPECT_TRUE(HasReport(m_services, ResourceSystemError::kNoEngine));
}

TEST_F(ImageStorageTest, TooLongAFileIsRefusedWithItsName)
{
    std::vector<std::uint8_t> const bytes = IndexedPicture();
    m_hd0->AddFile("Indexed.bmp", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    // The limit is 256 * 1,048,576 = 268,435,456 bytes until it is changed.
    EXPECT_EQ(m_images.engine->MaxFileSize(), 256u << 20);
    // One byte less than the file has, which makes it the smallest excess that must be refused.
    // The engine belongs to this test's fixture, so the lower limit doesn't reach other tests.
    m_images.engine->SetMaxFileSize(bytes.size() - 1);
    Image image;
    EXPECT_FALSE(image.Open(ParsedPath("HD0:/Indexed.bmp")));
    ASSERT_FALSE(m_services.Reports().empty());
    EXPECT_EQ(m_services.Reports().front().code, StandardImageEngineError::kFileTooLarge);
    // The context is optional; an empty text stands in for a missing one, so the search fails
    // instead of the access.
    EXPECT_NE(m_services.Reports().front().context.value_or("").find("Indexed.bmp"), std::string::npos);
}

TEST_F(ImageStorageTest, APictureThatDoesNotDecodeOpensNoContainer)
{
    // In pairs of count and index: 2 pixels of index 1, then 9 of index 2 where a row of 3 has
    // room for 1 more, then 0 1 as the end of the picture. The header is good, so only the decode
    // can find the fault.
    std::vector<std::uint8_t> const bytes
        = BmpFile::RunLength(8, 3, 2, {2, 1, 9, 2, 0, 1}, kPalette).Bytes();
    m_hd0->AddFile("Broken.bmp", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ImageContainer container;
    PixelFormat const format = Rgb888();
    EXPECT_FALSE(container.Open(ParsedPath("HD0:/Broken.bmp"), &format, GraphicSystem::System, false, nullptr));
    EXPECT_FALSE(container.HasHandle());
    ASSERT_FALSE(m_services.Reports().empty());
    // The order matters: the codec's own reason with the file name comes first, the general
    // failure of the open last.
    EXPECT_EQ(m_services.Reports().front().code, StandardImageEngineError::kBadPixelData);
    EXPECT_EQ(m_services.Reports().front().context.value_or(""), "HD0:/Broken.bmp: a run passes the end of a row");
    EXPECT_EQ(m_services.Reports().back().code, ResourceSystemError::kOpenFailed);
    // Nothing of the failed open stays behind.
    EXPECT_EQ(m_images.imageSystem->FirstOpenHandle(), nullptr);
}

TEST_F(ImageStorageTest, CreatingAnImageMakesAndEmptiesItsFileAtOnce)
{
    m_hd0->AddFile("Old.bmp", {1, 2, 3, 4});
    Image image;
    EXPECT_TRUE(image.Create(ParsedPath("HD0:/Old.bmp"), kDepth24, true, kRGBColourModel));
    // The old 4 bytes are gone before anything is encoded, so creating an image on an existing
    // path loses its contents even if no picture follows.
    EXPECT_TRUE(m_hd0->Find(String("Old.bmp"))->data.empty());
    // A depth of 24 bits in a BMP file means blue, green, red.
    EXPECT_EQ(image.GetPixelFormat().Id(), PixelFormat::kBGR888);
    // The BMP codec writes no pictures, and no codec takes an unknown extension.
    EXPECT_FALSE(image.Encode());
    Image unknown;
    EXPECT_FALSE(unknown.Create(ParsedPath("HD0:/New.xyz"), kDepth24, true, kRGBColourModel));
    Image notWritten;
    // The extension is known here, but 32 bits is a depth the codec doesn't take for a new file.
    EXPECT_FALSE(notWritten.Create(ParsedPath("HD0:/New.bmp"), kDepth32, true, kRGBColourModel));
}

// The same engine on real files: HD0: leads to the folder m_c on disk instead of memory nodes.
class ImageDiskTest : public Win32StorageTest {
protected:
    ImageSystems m_images{m_services};
};

TEST_F(ImageDiskTest, AContainerOpensAPictureFileOnDisk)
{
    std::vector<std::uint8_t> const bytes = IndexedPicture();
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the container opens the file.
    std::ofstream(m_c / "Indexed.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    ImageContainer container;
    PixelFormat const format = Rgb888();
    ASSERT_TRUE(container.Open(ParsedPath("HD0:/Indexed.bmp"), &format, GraphicSystem::System, false, nullptr));
    Graphic graphic;
    ASSERT_TRUE(container.GetGraphic(graphic));
    EXPECT_TRUE(ShowsThePicture(graphic));
    EXPECT_TRUE(NoReports());
}

}
}

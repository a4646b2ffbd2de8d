/*
 * Exercises the front objects Image, ImageContainer and Graphic together with the handles they
 * share, mostly on one 2 by 2 picture. A front object gets its handle from Open, Create or
 * OpenShared; the tests follow what happens before that, on a second open, while handles are
 * shared and after the last container is gone. A container is made first, is given an image by
 * SetImage, and decodes it into its graphic on Reload. Next to return values, the tests compare
 * the exact list of recorded reports, so an extra report fails them too.
 */
#include "framework/core/ResourceSystem.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/images/ImageContainerHandle.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/ImageHandle.h"
#include "framework/graphics/images/ImageSearchCriterion.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ImageFixture.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

// Returns the bytes by value. Callers keep them in a local declared before the Image, so the block
// outlives it.
std::vector<std::uint8_t> SmallPicture()
{
    return BmpFile::Stored(24, {{0x112233, 0x445566}, {0x778899, 0xAABBCC}}).Bytes();
}

class ImageSystemTest : public ImageTest {
protected:
    PixelFormat Format(std::uint32_t id)
    {
        PixelFormat format;
        format.SetFormat(id);
        return format;
    }
};

// The 19 expected reports are seven image getters, five image actions and seven container calls,
// one each. The empty objects passed as arguments must not add reports of their own.
TEST_F(ImageSystemTest, FrontObjectsWithoutAHandleReportAndAnswerTheirDefaults)
{
    Image image;
    Image other;
    Graphic graphic;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetSize(), Point());
    EXPECT_EQ(image.GetDepth(), 0u);
    EXPECT_EQ(image.GetColourModel(), 0u);
    EXPECT_FALSE(image.HasPalette());
    EXPECT_EQ(image.GetPixelFormat(), PixelFormat());
    EXPECT_FALSE(image.Load());
    EXPECT_FALSE(image.Save(true));
    EXPECT_FALSE(image.Unload());
    EXPECT_FALSE(image.Decode(false, nullptr));
    EXPECT_FALSE(image.Encode());
    ImageContainer container;
    EXPECT_FALSE(container.SetImage(image));
    EXPECT_FALSE(container.CloseImage());
    EXPECT_FALSE(container.GetImage(other));
    EXPECT_FALSE(container.Reload());
    EXPECT_FALSE(container.Save(true));
    EXPECT_FALSE(container.GetGraphic(graphic));
    EXPECT_FALSE(container.SetDecodeOptions(true, nullptr));
    EXPECT_TRUE(m_services.TakeReports(std::vector<RecordedReport>(19, RecordedReport(ResourceSystemError::kNoHandle))));
}

// Two failing opens leave a single report, because the null block is refused before the open
// handle is noticed. The container part expects only its own report, so it relies on TakeReports
// having emptied the list.
TEST_F(ImageSystemTest, OpeningTwiceReportsAndKeepsTheFirstHandle)
{
    std::vector<std::uint8_t> const bytes = SmallPicture();
    Image image;
    ASSERT_TRUE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    ResourceHandle* first = image.Handle();
    EXPECT_FALSE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    // A null block answers false before anything else, without a report.
    EXPECT_FALSE(image.Open(nullptr, 10));
    EXPECT_TRUE(m_services.TakeReports({ResourceSystemError::kAlreadyOpen}));
    EXPECT_EQ(image.Handle(), first);

    ImageContainer container;
    ASSERT_TRUE(container.Create(image, GraphicSystem::System));
    EXPECT_FALSE(container.Create(4, 4, kDepth16, GraphicSystem::System, {}, kRGBColourModel));
    EXPECT_TRUE(m_services.TakeReports({ResourceSystemError::kAlreadyOpen}));
}

// The first half has a system but sources without handles, the second has no system at all. The
// same container is used again because its failed calls must leave it without a handle; otherwise
// the report would be kAlreadyOpen.
TEST_F(ImageSystemTest, OpensNeedAnImageSystemAndASourceWithAHandle)
{
    Image unopened;
    ImageContainer container;
    EXPECT_FALSE(container.Create(unopened, GraphicSystem::System));
    EXPECT_FALSE(container.OpenShared(ImageContainer()));
    EXPECT_TRUE(m_services.TakeReports({ResourceSystemError::kNoHandle, ResourceSystemError::kNoHandle}));

    m_services.SetImageSystem(nullptr);
    std::vector<std::uint8_t> const bytes = SmallPicture();
    Image image;
    EXPECT_FALSE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    EXPECT_FALSE(container.Create(4, 4, kDepth16, GraphicSystem::System, {}, kRGBColourModel));
    EXPECT_TRUE(m_services.TakeReports({ResourceSystemError::kNoSystem, ResourceSystemError::kNoSystem}));
    // Puts back the system taken out above. The checks in between are EXPECTs, which do not leave
    // the test early, so this line is reached even when they fail.
    m_services.SetImageSystem(m_images.imageSystem);
}

// The first criterion carries the image system's id and is still refused, since it is not an
// ImageSearchCriterion. The second has the right type but a kind of 3, which gives null without a
// report.
TEST_F(ImageSystemTest, TheSystemRefusesForeignCriteriaAndUnknownKinds)
{
    ResourceSearchCriterion foreign(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    EXPECT_EQ(m_images.imageSystem->Open(foreign, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ImageSystemError::kNotImageCriterion}));
    ImageSearchCriterion unknown(ImageSystem::kId, ResourceSearchCriterion::kPlainSearch);
    unknown.kind = 3;
    EXPECT_EQ(m_images.imageSystem->Open(unknown, nullptr), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// A row of 4 pixels in RGB565 takes 8 bytes, so a pitch of 6 is refused and 8 fits, while 0 counts
// as not given. Each faulty case has one wrong argument and must give exactly one report.
TEST_F(ImageSystemTest, AContainerOnCallerMemoryChecksItsArgumentsFirst)
{
    PixelFormat const format = Format(PixelFormat::kRGB565);
    std::vector<std::uint8_t> memory(64 * 4);
    struct Case {
        char const* name;
        std::uint32_t width, height, colourModel;
        GraphicSystem::Memory kind;
        std::int32_t pitch;
        std::vector<RecordedReport> reports;
    };
    std::vector<Case> const cases = {
        {"no width", 0, 4, 1, GraphicSystem::System, 0, {GraphicSystemError::kNoWidth}},
        {"no height", 4, 0, 1, GraphicSystem::System, 0, {GraphicSystemError::kNoHeight}},
        {"no colour model", 4, 4, 0, GraphicSystem::System, 0, {GraphicSystemError::kBadColourModel}},
        {"no memory", 4, 4, 1, GraphicSystem::NoMemory, 0, {GraphicSystemError::kBadMemory}},
        {"a pitch too small", 4, 4, 1, GraphicSystem::System, 6, {GraphicSystemError::kBadPitch}},
        {"a pitch of 0 is not given", 4, 4, 1, GraphicSystem::System, 0, {}},
        {"a pitch that fits", 4, 4, 1, GraphicSystem::System, 8, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ImageContainer container;
        bool const made = container.Create(memory.data(), c.width, c.height, &format, c.pitch, c.kind, c.colourModel);
        // An empty report list in the case stands for success.
        EXPECT_EQ(made, c.reports.empty());
        EXPECT_TRUE(m_services.TakeReports(c.reports));
        if (made) {
            Graphic graphic;
            ASSERT_TRUE(container.GetGraphic(graphic));
            EXPECT_EQ(graphic.GetWidth(), c.width);
        }
    }
}

// shared is another front object on the same handle, so setting it must be seen as the image
// already shown. The unchanged address of the container's own Image object shows that it was not
// replaced.
TEST_F(ImageSystemTest, SettingTheImageShownAgainChangesNothing)
{
    std::vector<std::uint8_t> const bytes = SmallPicture();
    Image image;
    ASSERT_TRUE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    Image shared;
    ASSERT_TRUE(shared.OpenShared(image));
    ImageContainer container;
    ASSERT_TRUE(container.Create(image, GraphicSystem::System));
    Image out;
    // Create took only size and format from the image, so there is none to hand out until
    // SetImage.
    EXPECT_FALSE(container.GetImage(out));
    ASSERT_TRUE(container.SetImage(image));
    ImageContainerHandle* handle = container.GetContainerHandle();
    Image* own = handle->GetImageObject();
    EXPECT_EQ(image.GetImageHandle()->Container(), handle);
    EXPECT_TRUE(container.SetImage(shared));
    EXPECT_EQ(handle->GetImageObject(), own);
    EXPECT_TRUE(container.GetImage(out));
    EXPECT_EQ(out.Handle(), image.Handle());
    EXPECT_TRUE(container.CloseImage());
    // Closing must also clear the link from the image handle back to the container.
    EXPECT_EQ(image.GetImageHandle()->Container(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// The second call turns dithering off but passes no key, and the magenta from the first call must
// still be there.
TEST_F(ImageSystemTest, DecodeOptionsKeepTheKeyColourWhenGivenNone)
{
    ImageContainer container;
    ASSERT_TRUE(container.Create(4, 4, kDepth16, GraphicSystem::System, {}, kRGBColourModel));
    ImageContainerHandle* handle = container.GetContainerHandle();
    EXPECT_FALSE(handle->Dither());
    EXPECT_EQ(handle->KeyColour(), nullptr);
    Colour const magenta = Colour::FromRGB(255, 0, 255);
    EXPECT_TRUE(container.SetDecodeOptions(true, &magenta));
    EXPECT_TRUE(container.SetDecodeOptions(false, nullptr));
    EXPECT_FALSE(handle->Dither());
    ASSERT_NE(handle->KeyColour(), nullptr);
    EXPECT_EQ(*handle->KeyColour(), magenta);
}

// The image handle counts two: the local Image and the container's own. The graphic handle
// likewise counts the container's and the local Graphic. shared uses the same container handle and
// adds to neither, so both counts fall to 1 only when the last of the two containers goes at the
// end of the block.
TEST_F(ImageSystemTest, TheLastContainerLetsGoOfItsImageAndGraphic)
{
    std::vector<std::uint8_t> const bytes = SmallPicture();
    Image image;
    ASSERT_TRUE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    Graphic graphic;
    {
        ImageContainer container;
        ASSERT_TRUE(container.Create(image, GraphicSystem::System));
        ASSERT_TRUE(container.SetImage(image));
        ImageContainer shared;
        ASSERT_TRUE(shared.OpenShared(container));
        ASSERT_TRUE(container.GetGraphic(graphic));
        EXPECT_EQ(image.Handle()->ReferenceCount(), 2u);
        EXPECT_EQ(graphic.Handle()->ReferenceCount(), 2u);
    }
    EXPECT_EQ(image.Handle()->ReferenceCount(), 1u);
    EXPECT_EQ(image.GetImageHandle()->Container(), nullptr);
    // The Graphic shared from the container keeps the picture.
    EXPECT_EQ(graphic.Handle()->ReferenceCount(), 1u);
    EXPECT_EQ(graphic.GetWidth(), 2u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// The three ways to call Create differ in where the format comes from. A 24-bit BMP answers
// kBGR888 as its own format, and the 32-bit depth code leads to kXRGB8888.
TEST_F(ImageSystemTest, AContainerMadeFromAnImageTakesItsSizeAndFormatButNoImage)
{
    std::vector<std::uint8_t> const bytes = SmallPicture();
    Image image;
    ASSERT_TRUE(image.Open(bytes.data(), std::uint32_t(bytes.size())));
    struct Case {
        char const* name;
        // Wraps the different Create overloads in one signature so that a single loop can run
        // them.
        std::function<bool(ImageContainer&)> create;
        std::uint32_t formatId;
    };
    PixelFormat const format = Format(PixelFormat::kRGB565);
    std::vector<Case> const cases = {
        {"the image's format", [&](ImageContainer& c) { return c.Create(image, GraphicSystem::System); }, PixelFormat::kBGR888},
        {"a given format", [&](ImageContainer& c) { return c.Create(image, &format, GraphicSystem::System); }, PixelFormat::kRGB565},
        {"a depth code", [&](ImageContainer& c) { return c.Create(image, kDepth32, GraphicSystem::System); }, PixelFormat::kXRGB8888},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ImageContainer container;
        ASSERT_TRUE(c.create(container));
        Graphic graphic;
        ASSERT_TRUE(container.GetGraphic(graphic));
        EXPECT_EQ(graphic.GetSize(), Point(2, 2));
        EXPECT_EQ(graphic.GetPixelFormat()->Id(), c.formatId);
        Image out;
        EXPECT_FALSE(container.GetImage(out));
    }
}

// Reload has to lift the read-only state for its own decode and set it again afterwards, whereas
// Image::Decode called directly must respect it.
TEST_F(ImageSystemTest, AReadOnlyGraphicIsWritableOnlyForTheReload)
{
    std::vector<std::uint8_t> const bytes = SmallPicture();
    DecodedPicture picture;
    Decode(picture, bytes, PixelFormat::kRGB888);
    ASSERT_TRUE(picture.decoded);
    auto* graphic = picture.container.GetContainerHandle()->GetGraphicObject();
    ASSERT_TRUE(graphic->SetReadOnly(true));
    // Spoils the top left pixel through the handle, so that 0x112233 afterwards proves that Reload
    // wrote the graphic again.
    picture.Memory()->SetPixelAt(0, 0, 0);
    EXPECT_TRUE(picture.container.Reload());
    EXPECT_EQ(picture.Memory()->PixelAt(0, 0), 0x112233u);
    EXPECT_TRUE(picture.graphic.IsReadOnly());
    // A decode of its own refuses a read-only graphic.
    EXPECT_TRUE(picture.image.Load());
    EXPECT_FALSE(picture.image.Decode(false, nullptr));
}

}
}

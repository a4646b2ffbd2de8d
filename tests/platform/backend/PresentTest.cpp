/*
 * Presents small images to headless windows and compares the frame that each window then holds,
 * pixel by pixel. An image passes from a padded pixel buffer through a view into the backend,
 * which converts it to opaque ARGB and copies all of it or just its dirty rectangles. The frame
 * belongs to the window and carries over between presents, so several tests present a full image
 * first and then look at what a second one changes. The last tests cover state kept beside the
 * pixels: full screen, the cursor and the end of a window.
 */
#include "backend/Backend.h"
#include "tests/support/MediaFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using plat::backend::ClientImage;
using plat::backend::PixelLayout;
using Ravo::Omk::MediaFixture;

// An image of 32- or 16-bit pixels with a pitch wider than its rows; the padding holds
// a value that must never reach a frame.
template <class Pixel>
struct TestImage {
    // Counted in pixels, so the extra bytes in a row depend on the pixel type.
    static constexpr int kPadding = 3;

    // Fills the whole buffer, padding included, with a marker; 16-bit pixels keep its low half,
    // 0xEF12.
    TestImage(int width, int height, PixelLayout layout)
        : width(width)
        , height(height)
        , layout(layout)
        , words(static_cast<std::size_t>((width + kPadding) * height), static_cast<Pixel>(0xABCD'EF12u))
    {
    }

    // Rows are width + 3 pixels apart: in an image 4 wide, (1, 2) is word 2 * 7 + 1 = 15. There is
    // no range check, and an x from width on lands in the padding.
    Pixel& At(int x, int y) { return words[static_cast<std::size_t>(y * (width + kPadding) + x)]; }
    // Leaves the padding alone, so its marker survives and would show up if a copy ignored the
    // pitch.
    void Fill(Pixel value)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                At(x, y) = value;
        }
    }
    // Gives the pitch in bytes, so 4 pixels of 32 bits make (4 + 3) * 4 = 28. The view points into
    // this image's own buffer: it must not outlive the image, and it shows later changes to the
    // pixels.
    ClientImage View() const { return { layout, width, height, static_cast<std::size_t>(width + kPadding) * sizeof(Pixel), words.data() }; }

    int width;
    int height;
    PixelLayout layout;
    std::vector<Pixel> words;
};

using PresentTest = MediaFixture;

// Without dirty rectangles the whole image is presented.
void Present(HWND window, ClientImage const& image, std::vector<RECT> const& dirty = {})
{
    plat::backend::Current().Present(window, image, dirty);
}

TEST_F(PresentTest, AWholeImageReachesTheFrameWithoutThePitchPadding)
{
    HWND const window = MakeWindow(4, 3);
    EXPECT_EQ(Frame(window).presents, 0u);
    TestImage<std::uint32_t> image(4, 3, PixelLayout::Argb8888);
    for (int y = 0; y < 3; ++y) {
        // Each pixel holds its own position, (2, 1) being 0xFF000102, so swapped axes or a shifted
        // row can't go unnoticed.
        for (int x = 0; x < 4; ++x)
            image.At(x, y) = 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x);
    }
    Present(window, image.View());
    auto const frame = Frame(window);
    ASSERT_EQ(frame.width, 4);
    ASSERT_EQ(frame.height, 3);
    EXPECT_EQ(frame.presents, 1u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame.At(x, y), 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x)) << x << "," << y;
    }
}

TEST_F(PresentTest, ThirtyTwoBitPixelsWithAnUnusedTopByteAreShownOpaque)
{
    HWND const window = MakeWindow(3, 2);
    TestImage<std::uint32_t> image(3, 2, PixelLayout::Xrgb8888);
    image.Fill(0x00123456u);
    // The top byte 0x7F carries no meaning in this layout and has to come out as 0xFF.
    image.At(1, 0) = 0x7F00FF00u;
    Present(window, image.View());
    auto const frame = Frame(window);
    ASSERT_EQ(frame.width, 3);
    EXPECT_EQ(frame.At(0, 0), 0xFF123456u);
    EXPECT_EQ(frame.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.At(2, 1), 0xFF123456u);
    EXPECT_EQ(plat::backend::Argb8888At(image.View(), 1, 0), 0xFF00FF00u);
}

TEST_F(PresentTest, OnlyTheDirtyRectanglesChangeClippedToTheImage)
{
    HWND const window = MakeWindow(8, 6);
    TestImage<std::uint32_t> image(8, 6, PixelLayout::Argb8888);
    image.Fill(0xFF111111u);
    Present(window, image.View());
    // The source now differs everywhere, so a pixel that still shows the old colour proves that it
    // was not copied.
    image.Fill(0xFF222222u);
    // One rectangle inside, one hanging over the bottom right corner, one wholly outside.
    Present(window, image.View(), { RECT { 1, 1, 3, 2 }, RECT { 6, 4, 20, 20 }, RECT { -5, -5, -1, -1 } });
    auto const frame = Frame(window);
    EXPECT_EQ(frame.presents, 2u);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Right and bottom edges are exclusive: the first rectangle covers x 1 and 2 in row 1.
            // The second is cut to x 6 and 7 in rows 4 and 5, and the third changes nothing.
            bool const dirty = (x >= 1 && x < 3 && y == 1) || (x >= 6 && y >= 4);
            EXPECT_EQ(frame.At(x, y), dirty ? 0xFF222222u : 0xFF111111u) << x << "," << y;
        }
    }
}

TEST_F(PresentTest, AnImageOfAnotherSizeOrLayoutReplacesTheWholeFrame)
{
    HWND const window = MakeWindow(8, 6);
    TestImage<std::uint32_t> small(2, 2, PixelLayout::Argb8888);
    small.Fill(0xFF00FF00u);
    Present(window, small.View());
    TestImage<std::uint32_t> large(3, 2, PixelLayout::Argb8888);
    large.Fill(0xFF0000FFu);
    // The dirty rectangle names pixel (0, 0) alone, yet (2, 1) must change too, since a frame of
    // another size has no old pixels to keep.
    Present(window, large.View(), { RECT { 0, 0, 1, 1 } });
    auto frame = Frame(window);
    ASSERT_EQ(frame.width, 3);
    EXPECT_EQ(frame.At(2, 1), 0xFF0000FFu);

    // The size stays the same here and just the layout differs, which also makes the dirty
    // rectangle irrelevant.
    TestImage<std::uint16_t> screen(3, 2, PixelLayout::Rgb565);
    screen.Fill(0xF800);
    Present(window, screen.View(), { RECT { 0, 0, 1, 1 } });
    frame = Frame(window);
    EXPECT_EQ(frame.At(2, 1), 0xFFFF0000u);
}

TEST_F(PresentTest, ScreenFormatPixelsArriveAsOpaqueArgb)
{
    struct Case {
        PixelLayout layout;
        std::uint16_t pixel;
        std::uint32_t argb;
    };
    // Widening repeats the high bits of a channel in the low ones, so full intensity becomes 0xFF.
    // In 0x4210 each 5-bit channel is 16, giving 16 << 3 | 16 >> 2 = 0x84. In 0x0821 each channel
    // is 1, which gives 8 from 5 bits but 4 from the 6 bits of green. The top bit of Rgb555 is
    // ignored.
    Case const cases[] = {
        { PixelLayout::Rgb565, 0x0000, 0xFF000000u },
        { PixelLayout::Rgb565, 0xFFFF, 0xFFFFFFFFu },
        { PixelLayout::Rgb565, 0xF800, 0xFFFF0000u },
        { PixelLayout::Rgb565, 0x07E0, 0xFF00FF00u },
        { PixelLayout::Rgb565, 0x001F, 0xFF0000FFu },
        { PixelLayout::Rgb565, 0x0821, 0xFF080408u },
        { PixelLayout::Rgb555, 0x7C00, 0xFFFF0000u },
        { PixelLayout::Rgb555, 0x03E0, 0xFF00FF00u },
        { PixelLayout::Rgb555, 0x001F, 0xFF0000FFu },
        { PixelLayout::Rgb555, 0x8000, 0xFF000000u },
        { PixelLayout::Rgb555, 0x4210, 0xFF848484u },
    };
    HWND const window = MakeWindow(1, 1);
    for (auto const& each : cases) {
        TestImage<std::uint16_t> image(1, 1, each.layout);
        image.At(0, 0) = each.pixel;
        Present(window, image.View());
        EXPECT_EQ(Frame(window).At(0, 0), each.argb) << std::hex << each.pixel;
    }
}

TEST_F(PresentTest, ADestroyedWindowHasNoFrame)
{
    HWND const window = MakeWindow(2, 2);
    TestImage<std::uint32_t> image(2, 2, PixelLayout::Argb8888);
    Present(window, image.View());
    ASSERT_EQ(Frame(window).presents, 1u);
    DestroyWindow(window);
    // Asking for the frame of a destroyed window is allowed and gives an empty one.
    EXPECT_EQ(Frame(window).presents, 0u);
    EXPECT_TRUE(Frame(window).pixels.empty());
}

TEST_F(PresentTest, AFullScreenWindowKeepsItsLogicalSizeUntilGivenBack)
{
    HWND const window = MakeWindow(320, 240);
    EXPECT_FALSE(Frame(window).fullScreen);
    // The logical size comes from this call and not from the window, whose client area is 320 by
    // 240. A size of 0 by 0 ends full screen.
    plat::backend::Current().SetFullScreen(window, SIZE { 640, 480 });
    auto frame = Frame(window);
    EXPECT_TRUE(frame.fullScreen);
    EXPECT_EQ(frame.logicalWidth, 640);
    EXPECT_EQ(frame.logicalHeight, 480);
    plat::backend::Current().SetFullScreen(window, SIZE { 0, 0 });
    frame = Frame(window);
    EXPECT_FALSE(frame.fullScreen);
    EXPECT_EQ(frame.logicalWidth, 0);
}

TEST_F(PresentTest, TheCursorIsShownUntilHiddenAndAgainAfterAReset)
{
    EXPECT_TRUE(plat::test::CursorVisible());
    plat::backend::Current().ShowCursor(false);
    EXPECT_FALSE(plat::test::CursorVisible());
    plat::backend::Current().ShowCursor(true);
    EXPECT_TRUE(plat::test::CursorVisible());
    // Hidden on purpose before the reset, so that the last check can't pass on the state left by
    // the calls above.
    plat::backend::Current().ShowCursor(false);
    plat::test::Reset();
    EXPECT_TRUE(plat::test::CursorVisible());
}

}

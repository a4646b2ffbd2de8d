// Text on a DirectDraw surface's context: a wrapped paragraph on a 565 surface against
// a stored picture, the clip region's limits, and measuring on the screen's context.

#include "tests/support/DirectDrawFixture.h"
#include "TextFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace test;

// A hex escape swallows every hex digit after it, so \xE9 can be followed directly by t but not by
// a letter from a to f.
char const kParagraph[] = "The quick brown fox jumps over the lazy dog. "
                          "Pack my box with five dozen liquor jugs! \xC4\xD6\xDC \xE9t\xE9 & co.";

// A 565 picture as a binary PPM, each channel widened by repeating its top bits, so
// that the file gives the 565 values back exactly.
std::string ToPpm(ModelPicture const& picture)
{
    std::ostringstream out;
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    for (std::uint32_t const pixel : picture.pixels) {
        unsigned const red = (pixel >> 11) & 0x1F;
        unsigned const green = (pixel >> 5) & 0x3F;
        unsigned const blue = pixel & 0x1F;
        // Red 16 becomes 128 | 4 = 132, and 132 >> 3 is 16 again; red 31 becomes 255. Green has
        // six bits and so repeats only its top two.
        out << static_cast<char>(red << 3 | red >> 2) << static_cast<char>(green << 2 | green >> 4)
            << static_cast<char>(blue << 3 | blue >> 2);
    }
    return out.str();
}

class SurfaceTextTest : public DirectDrawFixture { };

TEST_F(SurfaceTextTest, AParagraphOnA565SurfaceMatchesTheStoredPicture)
{
    IDirectDrawSurface4* const surface = Offscreen(180, 90, kRgb565);
    ASSERT_NE(surface, nullptr);
    ModelPicture blank = Read(surface, kRgb565.layout);
    // All sixteen bits set is white in 565, the value that the check outside the clip region looks
    // for later.
    std::fill(blank.pixels.begin(), blank.pixels.end(), 0xFFFF);
    Write(surface, blank);

    HFONT const font = CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "DejaVu Sans");
    ASSERT_NE(font, nullptr);
    HDC context = nullptr;
    ASSERT_EQ(surface->GetDC(&context), DD_OK);
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(20, 40, 160));
    HGDIOBJ const previous = SelectObject(context, font);
    // The text box reaches to 170 but the region ends at 150, so a longer line is cut by the
    // region and not by the box.
    HRGN const clip = CreateRectRgn(0, 0, 150, 90);
    SelectClipRgn(context, clip);
    RECT box { 4, 2, 170, 88 };
    EXPECT_GT(DrawTextA(context, kParagraph, -1, &box, DT_LEFT | DT_WORDBREAK), 0);
    // The cleanup runs in order: clipping is lifted, the font leaves the context before it is
    // deleted, and the context is released before Read, because a surface stays locked while its
    // context is out.
    SelectClipRgn(context, nullptr);
    DeleteObject(clip);
    SelectObject(context, previous);
    ASSERT_EQ(surface->ReleaseDC(context), DD_OK);
    DeleteObject(font);

    ModelPicture const picture = Read(surface, kRgb565.layout);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 150; x < picture.width; ++x)
            ASSERT_EQ(picture.At(x, y), 0xFFFFu) << "outside the clip region at " << x << ", " << y;

    std::string const actual = ToPpm(picture);
    std::string const path = std::string(VORLUND_FONTS_TEST_FOLDER) + "/reference/Paragraph565.ppm";
    // Setting the variable, to whatever value, replaces the reference with this run's picture. The
    // temporary stream closes at the end of the statement, so the read below sees the complete
    // file and the comparison then passes.
    if (std::getenv("VORLUND_UPDATE_REFERENCES") != nullptr)
        std::ofstream(path, std::ios::binary) << actual;
    std::ifstream stored(path, std::ios::binary);
    ASSERT_TRUE(stored) << path << " is missing; run with VORLUND_UPDATE_REFERENCES=1 to make it";
    std::string const expected((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    // Written before the comparison, whether or not it will pass, so the picture is there to look
    // at after a failure.
    std::ofstream(testing::TempDir() + "Paragraph565.ppm", std::ios::binary) << actual;
    EXPECT_TRUE(actual == expected) << "differs from " << path << "; the picture drawn is in " << testing::TempDir();
}

TEST_F(SurfaceTextTest, TheScreenContextMeasuresAsAMemoryContextDoes)
{
    HFONT const font = CreateFontA(-14, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0x22, "Arial");
    HDC const screen = GetDC(nullptr);
    Canvas canvas(4, 4);
    // The width of 120 is where lines wrap. The height can be 0 because DT_CALCRECT draws nothing
    // and sets the bottom itself.
    RECT onScreen { 0, 0, 120, 0 };
    RECT inMemory { 0, 0, 120, 0 };
    HGDIOBJ const previous = SelectObject(screen, font);
    SelectObject(canvas.context, font);
    EXPECT_GT(DrawTextA(screen, kParagraph, -1, &onScreen, DT_CALCRECT | DT_WORDBREAK), 0);
    DrawTextA(canvas.context, kParagraph, -1, &inMemory, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(onScreen.right, inMemory.right);
    EXPECT_EQ(onScreen.bottom, inMemory.bottom);
    EXPECT_LE(onScreen.right, 120);
    // The screen's context is borrowed, so it gets its old font back before it is released and
    // before the new font is deleted.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    SelectObject(canvas.context, canvas.previous);
    DeleteObject(font);
}

}

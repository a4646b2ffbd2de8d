/*
 * Puts three image controls on a generated screen and compares the pixels drawn, the hit tests,
 * the sizes and the pictures held with what two tiny bitmaps predict. A test starts the screen at
 * a colour depth, runs a pass so that it is drawn, finds a control by its name and then sends it
 * messages or switches it off and on. The activation is what loads a picture from its stored
 * description, so many checks look at the description and the bitmap separately.
 */
#include "controls/ImageControl.h"

#include "app/display/Bitmap.h"
#include "engine/Fragment.h"
#include "engine/FragmentStream.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/Colour.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ScreenFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

using Ravo::Omk::Colour;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kGrey = 0x808080;

// A full-screen grey background and, in front of it at (100, 100), a picture of 4 by 2
// pixels whose magenta is its transparent colour, stretched to 8 by 4.
constexpr char kScreen[] = "[Back]\r\nClass = ImageControl\r\nBitmap = Grey.bmp\r\nSize = 640, 480\r\n\r\n"
                           "[Pic]\r\nClass = ImageControl\r\nPosition = 100, 100\r\nSize = 8, 4\r\n"
                           "Bitmap = Pic.bmp, TransparentColor(255, 0, 255)\r\n\r\n"
                           "[Plain]\r\nClass = ImageControl\r\nPosition = 300, 300\r\nBitmap = Pic.bmp\r\n\r\n";

class ImageControlTest : public ScreenTest {
protected:
    ImageControlTest()
    {
        // Both files are stored at 24 bits, a depth neither tested desktop has, so the pictures
        // never match the display's own format. Grey.bmp is only 2 by 2 and covers the screen
        // through its Size line.
        WriteGameFile("Grey.bmp", Ravo::Omk::BmpFile::Stored(24, { { kGrey, kGrey }, { kGrey, kGrey } }).Bytes());
        WriteGameFile("Pic.bmp",
            Ravo::Omk::BmpFile::Stored(24, { { kRed, kGreen, kBlue, kMagenta }, { kWhite, 0, kMagenta, kYellow } })
                .Bytes());
    }

    // Starts on a desktop of the depth.
    bool StartOn(int bits)
    {
        // The display settings have to be added before Apply, and the title installed before the
        // screen starts. The controls are listed from back to front, which puts Back behind the
        // other two.
        m_drives.AddSetting("[display]");
        m_drives.AddSetting("desktop = 1024x768x" + std::to_string(bits));
        Apply();
        EXPECT_TRUE(InstalledTitle(m_c).Install());
        return StartScreen("Control = Back\r\nControl = Pic\r\nControl = Plain\r\n", kScreen);
    }

    // Searches only the root control's direct children. The result is a reference, so an unknown
    // name can't be answered with null: it is reported as a failure and the throw ends the test.
    ImageControl& Control(char const* name)
    {
        for (GraphicalControl* child = Viewport().GetRootControl()->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            if (child->GetName() == name)
                return *dynamic_cast<ImageControl*>(child);
        }
        ADD_FAILURE() << name;
        throw std::runtime_error(name);
    }

    // The display's pixel value of the colour 0xRRGGBB.
    std::uint32_t Display(std::uint32_t rgb)
    {
        // Each cast keeps the low byte of the shifted value: 0xFFFF00 shifted by 8 is 0xFFFF,
        // which becomes a green of 0xFF.
        Colour const colour = Colour::FromRGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        // Mapping through the back graphic gives the value in the display's current format, so one
        // expected colour serves 16 and 32 bits and still holds after a change of depth.
        return Viewport().GetBackGraphic().MapColour(&colour);
    }

    static bool Send(ImageControl& control, char const* text)
    {
        return control.HandleMessage(Fragment(String(text)), nullptr);
    }
};

class ImageDepthTest : public ImageControlTest, public testing::WithParamInterface<int> {
};

TEST_P(ImageDepthTest, ThePictureIsStretchedOverWhatLiesBehindItsTransparentColour)
{
    ASSERT_TRUE(StartOn(GetParam()));
    Pass();
    // Proves that the desktop setting took effect; otherwise both runs could test the same depth
    // unnoticed.
    EXPECT_EQ(Ravo::Omk::BitsPerPixelFromDepth(Viewport().GetDisplayFormat().depthCode), std::uint32_t(GetParam()));
    // Each picture pixel covers 2 by 2 screen pixels.
    struct Expected {
        int x, y;
        std::uint32_t rgb;
    };
    // A point less (100, 100), halved, gives the picture's pixel: (105, 101) is local (5, 1), so
    // column 2 of row 0, blue. (106, 100) falls on column 3, magenta, and shows the grey behind.
    // Black at (103, 103) is drawn like any other colour, while (99, 99) and (108, 100) lie just
    // outside the picture.
    for (Expected const& e : { Expected { 100, 100, kRed }, Expected { 101, 101, kRed }, Expected { 102, 100, kGreen },
             Expected { 105, 101, kBlue }, Expected { 106, 100, kGrey }, Expected { 107, 101, kGrey },
             Expected { 100, 102, kWhite }, Expected { 103, 103, 0 }, Expected { 104, 102, kGrey },
             Expected { 107, 103, kYellow }, Expected { 108, 100, kGrey }, Expected { 99, 99, kGrey },
             // Without a transparent colour magenta shows, at the picture's own size.
             Expected { 303, 300, kMagenta }, Expected { 304, 300, kGrey } })
        EXPECT_EQ(BackPixel(e.x, e.y), Display(e.rgb)) << e.x << "," << e.y;
    EXPECT_TRUE(Stop());
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageDepthTest, testing::Values(16, 32),
    [](testing::TestParamInfo<int> const& info) { return std::to_string(info.param) + "Bits"; });

TEST_F(ImageControlTest, TheHitTestReadsThePixelUnderThePointInTheStretchedPicture)
{
    ASSERT_TRUE(StartOn(32));
    Pass();
    ImageControl& picture = Control("Pic");
    EXPECT_TRUE(picture.IsTransparent());
    EXPECT_FALSE(Control("Plain").IsTransparent());
    struct Case {
        Point point;
        bool hit;
    };
    // Twice the width: local x reads picture column x / 2.
    for (Case const& c : { Case { Point(0, 0), true }, Case { Point(5, 1), true }, Case { Point(6, 0), false },
             Case { Point(7, 1), false }, Case { Point(4, 2), false }, Case { Point(5, 3), false },
             Case { Point(6, 2), true }, Case { Point(2, 3), true } })
        EXPECT_EQ(picture.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
    // An opaque picture is hit everywhere, magenta or not.
    EXPECT_TRUE(Control("Plain").HitTest(Point(3, 0)));
    // The same two answers in viewport coordinates: (106, 100) is local (6, 0), a magenta pixel,
    // so the search goes on to the control behind.
    EXPECT_EQ(Viewport().HitTest(Point(106, 100)), &Control("Back"));
    EXPECT_EQ(Viewport().HitTest(Point(100, 100)), &picture);

    // Cleared: no picture, hit everywhere, filled with pixel value 0, and nothing to load.
    EXPECT_TRUE(Send(picture, "Clear"));
    EXPECT_EQ(picture.GetBitmap(), nullptr);
    EXPECT_TRUE(picture.GetDescription().empty());
    EXPECT_TRUE(picture.HitTest(Point(6, 0)));
    // With an empty description the activation has nothing that could fail, so it succeeds and
    // leaves the bitmap null.
    EXPECT_TRUE(picture.SetActive(false));
    EXPECT_TRUE(picture.SetActive(true));
    EXPECT_EQ(picture.GetBitmap(), nullptr);
    picture.SetTransparent(false);
    Pass();
    // The grey background showed at this point while magenta was keyed out; now the control's own
    // fill covers it.
    EXPECT_EQ(BackPixel(106, 100), 0u);
    EXPECT_TRUE(Stop());
}

TEST_F(ImageControlTest, WithoutASizeTheControlTakesThePicturesSizeWhenItLoads)
{
    ASSERT_TRUE(StartOn(32));
    Pass();
    ImageControl& plain = Control("Plain");
    EXPECT_EQ(plain.GetSize(), Point(4, 2));
    // Inactive: the description is kept, nothing is loaded, the size waits for the load.
    ASSERT_TRUE(plain.SetActive(false));
    EXPECT_EQ(plain.GetBitmap(), nullptr);
    // The control's own description is handed back to it. This succeeds without a load and drops
    // the size taken from the earlier picture.
    ASSERT_TRUE(plain.SetBitmap(FragmentStream(plain.GetDescription()), nullptr, nullptr));
    // A size of (-1, -1) means that none is known yet; the activation below replaces it with the
    // picture's 4 by 2.
    EXPECT_EQ(plain.GetSize(), Point(-1, -1));
    EXPECT_EQ(plain.GetBitmap(), nullptr);
    ASSERT_TRUE(plain.SetActive(true));
    EXPECT_EQ(plain.GetSize(), Point(4, 2));
    ASSERT_NE(plain.GetBitmap(), nullptr);
    // A "Bitmap" message keeps the size the control has.
    ASSERT_TRUE(Send(plain, "Bitmap(Grey.bmp)"));
    EXPECT_EQ(plain.GetSize(), Point(4, 2));
    // The 2 by 2 source shows that the new picture did load, although the control stays 4 by 2.
    EXPECT_EQ(plain.GetBitmap()->SourceRect(), Rect(0, 0, 2, 2));
    EXPECT_TRUE(Stop());
}

TEST_F(ImageControlTest, APictureThatDoesNotLoadKeepsTheOneShownOrRefusesTheActivation)
{
    ASSERT_TRUE(StartOn(32));
    Pass();
    ImageControl& picture = Control("Pic");
    Bitmap* const shown = picture.GetBitmap();
    ASSERT_NE(shown, nullptr);
    std::size_t const described = picture.GetDescription().size();
    // An active control loads at once, so the message itself fails. The checks after it show that
    // the bitmap, its description and its transparent colour all stay as they were.
    EXPECT_FALSE(Send(picture, "Bitmap(Missing.bmp)"));
    EXPECT_EQ(picture.GetBitmap(), shown);
    EXPECT_EQ(picture.GetDescription().size(), described);
    EXPECT_EQ(picture.GetDescription().front().Text().ToString(), "Pic.bmp");
    EXPECT_TRUE(picture.IsTransparent());
    EXPECT_FALSE(picture.HitTest(Point(6, 0)));

    // Inactive, the message only stores the description; each activation then fails.
    ASSERT_TRUE(picture.SetActive(false));
    EXPECT_TRUE(Send(picture, "Bitmap(Missing.bmp)"));
    EXPECT_FALSE(picture.SetActive(true));
    EXPECT_FALSE(picture.IsActive());
    // The second try fails like the first, because a failed activation keeps both the description
    // and the inactive state.
    EXPECT_FALSE(picture.SetActive(true));
    EXPECT_EQ(picture.GetDescription().front().Text().ToString(), "Missing.bmp");
    EXPECT_TRUE(Stop());
}

TEST_F(ImageControlTest, ANewDisplayDepthReloadsThePictures)
{
    ASSERT_TRUE(StartOn(32));
    Pass();
    Bitmap* const before = Control("Pic").GetBitmap();
    plat::test::SimulateDisplayChange(16);
    Pass();
    Pass();
    EXPECT_EQ(Ravo::Omk::BitsPerPixelFromDepth(Viewport().GetDisplayFormat().depthCode), 16u);
    ASSERT_NE(Control("Pic").GetBitmap(), nullptr);
    // The old pointer serves only as an address to compare and must not be dereferenced, as the
    // reload may have freed its bitmap.
    EXPECT_NE(Control("Pic").GetBitmap(), before);
    EXPECT_EQ(BackPixel(100, 100), Display(kRed));
    // This is the magenta pixel again: the transparent colour has to survive the reload, not just
    // the picture.
    EXPECT_EQ(BackPixel(106, 100), Display(kGrey));
    EXPECT_TRUE(Stop());
}

}

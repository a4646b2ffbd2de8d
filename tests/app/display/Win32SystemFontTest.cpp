/*
 * Creates system fonts from script sections, draws with them on a DirectX graphic and judges the
 * result by reading pixels back. The usual path is Make, Load, Clear, DrawText and then Ink, which
 * reduces the drawing to a bounding box and a pixel count. The expected place of a text is
 * computed from MeasureText and compared with that box. The main graphic is shared by the helpers,
 * and its clip rectangle carries over from one drawing to the next until it is set again.
 */
#include "app/display/Win32SystemFont.h"

#include "engine/Fragment.h"
#include "engine/MessengerFactory.h"
#include "tests/support/DirectXFixture.h"
#include "tests/support/MemoryDataFolder.h"
#include "tests/support/TestDisplayServices.h"

#include <plat/test.h>

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// Red in the order of the graphic's pixels, 0xRRGGBB. The font's own colour value has red in the
// lowest byte instead.
constexpr std::uint32_t kRed = 0xFF0000;

// System fonts drawn on a DirectX 6 graphic of 160 by 80 (32 bits, black) of the headless
// display, from the script "fonts.ini" in memory.
class SystemFontTest : public Ravo::Omk::DirectXTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 80;

    void SetUp() override
    {
        DirectXTest::SetUp();
        m_display.SetFolder("", Ravo::Omk::MemoryDataFolder::kFolder);
        // "Sans" is the font used for drawing, and "Plain" leaves out the optional keys to show
        // their defaults. "TwoSizes", "FourColours" and "Nameless" each have one key that makes
        // the font be refused.
        m_files.Put("fonts.ini", "[Sans]\r\nClass = SystemFont\r\nName = Arial\r\nSize = 16\r\nColor = 255, 0, 0\r\n\r\n"
                                 "[Plain]\r\nClass = SystemFont\r\nName = Arial\r\n\r\n"
                                 "[TwoSizes]\r\nClass = SystemFont\r\nName = Arial\r\nSize = 12, 14\r\n\r\n"
                                 "[FourColours]\r\nClass = SystemFont\r\nName = Arial\r\nColor = 1, 2, 3, 4\r\n\r\n"
                                 "[Nameless]\r\nClass = SystemFont\r\nSize = 12\r\n\r\n"
                                 "[RedGreen]\r\nClass = SystemFont\r\nName = Arial\r\nColor = 10, 20\r\n\r\n");
        m_script = m_display.GetScript(Fragment(String("fonts.ini")), false);
        ASSERT_NE(m_script, nullptr);
        ASSERT_NE(Create(m_target, kWidth, kHeight, PixelFormat::kXRGB8888, GraphicSystem::System), nullptr);
    }

    // The graphic goes before the base class takes down the display it was created on. After the
    // reset m_target refers to nothing, so it must not be used from here on.
    void TearDown() override
    {
        m_owned.reset();
        DirectXTest::TearDown();
    }

    // Gives null when the factory refuses the section, which the tests use as the sign of a
    // refused font.
    std::unique_ptr<Win32SystemFont> Make(char const* name)
    {
        return std::unique_ptr<Win32SystemFont>(
            dynamic_cast<Win32SystemFont*>(MessengerFactory::CreateFromScript(name, nullptr, m_script)));
    }

    // The clip is widened before the fill, because a narrower clip from an earlier drawing would
    // keep old ink outside it. The wide clip then stays in force for the next text.
    void Clear()
    {
        Rect const whole(0, 0, kWidth, kHeight);
        m_target.ClipRect(&whole);
        m_target.DrawRectangle(&whole, 0u, true, 3);
    }

    // The bounding box of the pixels that are not black, and their number.
    Rect Ink(int& count)
    {
        // Starts inverted so that the first inked pixel sets all four sides. Right and bottom are
        // exclusive: one pixel at 5, 7 gives 5, 7, 6, 8. With no ink the box stays inverted and
        // the count is 0.
        Rect box(kWidth, kHeight, 0, 0);
        count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                Point const at(x, y);
                // The mask drops the unused top byte of the XRGB pixel, which says nothing about
                // the colour.
                if ((m_target.Pixel(&at) & 0xFFFFFF) == 0)
                    continue;
                ++count;
                box = Rect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                    std::max(box.bottom, y + 1));
            }
        return box;
    }

    // Touching edges count as inside. The inverted box of a drawing without ink would pass as
    // well, so the callers check the pixel count first.
    static bool Inside(Rect const& inner, Rect const& outer)
    {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
            && inner.bottom <= outer.bottom;
    }

    Ravo::Omk::MemoryDataFolder m_files{m_services};
    TestDisplayServices m_display;
    Script* m_script = nullptr;
    // Declared before m_target, which is bound to the object held here; members are initialised in
    // the order of their declaration.
    std::unique_ptr<Graphic> m_owned = std::make_unique<Graphic>();
    Graphic& m_target = *m_owned;
};

TEST_F(SystemFontTest, KeysGiveTheFontOrRefuseIt)
{
    std::unique_ptr<Win32SystemFont> const plain = Make("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFaceName(), String("Arial"));
    // The size and the colour are missing from the section, so 12 and black are the defaults.
    EXPECT_EQ(plain->GetSize(), 12u);
    EXPECT_FALSE(plain->IsItalic());
    EXPECT_FALSE(plain->IsBold());
    EXPECT_EQ(plain->GetColour(), 0u);
    std::unique_ptr<Win32SystemFont> const redGreen = Make("RedGreen");
    ASSERT_NE(redGreen, nullptr);
    // Red 10 is 0x0A in the lowest byte and green 20 is 0x14 in the next; the blue that is not
    // given stays 0.
    EXPECT_EQ(redGreen->GetColour(), 0x00140Au);
    for (char const* refused : {"TwoSizes", "FourColours", "Nameless"})
        EXPECT_EQ(Make(refused), nullptr) << refused;
    m_services.ClearReports();
}

TEST_F(SystemFontTest, TheMeasuredBlockIsPlacedByTheAlignmentsInsideTheClip)
{
    std::unique_ptr<Win32SystemFont> const font = Make("Sans");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->Load(nullptr, GraphicSystem::NoMemory));
    String const text("Hi there");
    struct Box {
        char const* what;
        Rect box;
    };
    for (Box const& box : {Box{"wide", Rect(10, 10, 150, 70)}, Box{"narrow", Rect(60, 20, 90, 40)}}) {
        // The size of the box is also the width and height to wrap within: 140 by 60 for the wide
        // box, 30 by 20 for the narrow one.
        Point const wrap = box.box.Size();
        Point const size = font->MeasureText(wrap, text, 0, MessengerFont::kToEnd);
        ASSERT_GT(size.x, 0);
        ASSERT_GT(size.y, 0);
        // Horizontally 0 is left, 1 is right, and both 2 and 3 place the block in the centre.
        // Vertically 0 is top, 1 is bottom and 2 is the middle.
        for (std::int32_t horizontal : {0, 1, 2, 3})
            for (std::int32_t vertical : {0, 1, 2}) {
                SCOPED_TRACE(std::string(box.what) + " h" + std::to_string(horizontal) + " v" + std::to_string(vertical));
                Clear();
                std::int32_t const left = horizontal == 0 ? box.box.left
                    : horizontal == 1                    ? box.box.right - size.x
                                                         : box.box.left + (wrap.x - size.x) / 2;
                // A block taller than the box sticks out of it. If the text measured 32 high in
                // the narrow box, the middle would be 20 + (20 - 32) / 2 = 14, above the box's top
                // at 20.
                std::int32_t const top = vertical == 0 ? box.box.top
                    : vertical == 1                    ? box.box.bottom - size.y
                                                       : box.box.top + (wrap.y - size.y) / 2;
                Rect const block(left, top, left + size.x, top + size.y);
                ASSERT_TRUE(font->DrawText(m_target, box.box, vertical, horizontal, text, 0, MessengerFont::kToEnd));
                int count = 0;
                Rect const ink = Ink(count);
                EXPECT_GT(count, 10);
                // Compared with the block and not with the box, since the block may be larger than
                // the box.
                EXPECT_TRUE(Inside(ink, block)) << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
                // The glyphs reach near the block's sides that the alignment decides.
                if (horizontal == 0 && wrap.x >= size.x) {
                    EXPECT_LE(ink.left - block.left, 3);
                }
            }
    }
    // The narrow box wraps: two lines.
    Point const wrapped = font->MeasureText(Point(30, 20), text, 0, MessengerFont::kToEnd);
    // A wrap size of zero leaves the text on one line, which gives the line height for the
    // comparison.
    Point const single = font->MeasureText(Point(0, 0), text, 0, MessengerFont::kToEnd);
    EXPECT_EQ(wrapped.y, 2 * single.y);
}

TEST_F(SystemFontTest, OnlyTheClipRectangleLimitsTheText)
{
    std::unique_ptr<Win32SystemFont> const font = Make("Sans");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->Load(nullptr, GraphicSystem::NoMemory));
    Clear();
    // Limits the columns to 20 up to 39 and leaves the full height open, so any cut comes from the
    // sides.
    Rect const clip(20, 0, 40, 80);
    m_target.ClipRect(&clip);
    // A box narrower than the word: centring puts the block partly left of the box.
    ASSERT_TRUE(font->DrawText(m_target, Rect(25, 10, 30, 30), 0, 2, String("Wonderful"), 0, MessengerFont::kToEnd));
    int count = 0;
    Rect const ink = Ink(count);
    EXPECT_GT(count, 10);
    EXPECT_TRUE(Inside(ink, clip));
    // Ink in the very first column of the clip shows that the word runs on to the left and is cut
    // there. A word 65 wide would start at 25 + (5 - 65) / 2 = -5.
    EXPECT_EQ(ink.left, 20);
    // The colour is the font's: the ink, blended over black, is red alone.
    std::uint32_t brightest = 0;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) {
            Point const p(x, y);
            std::uint32_t const pixel = m_target.Pixel(&p) & 0xFFFFFF;
            EXPECT_EQ(pixel & ~kRed, 0u) << x << "," << y;
            // With green and blue at zero, comparing whole pixels compares their red. At least one
            // has to reach about half of full red, so faint edges alone do not pass.
            brightest = std::max(brightest, pixel);
        }
    EXPECT_GE(brightest, 0x800000u);
}

TEST_F(SystemFontTest, ALostSurfaceDrawsNothingAndAnswersFalse)
{
    std::unique_ptr<Win32SystemFont> const font = Make("Sans");
    ASSERT_NE(font, nullptr);
    Graphic video;
    ASSERT_NE(Create(video, 40, 20, PixelFormat::kXRGB8888, GraphicSystem::Hardware), nullptr);
    // Loaded before the loss, so that the lost surface is the reason left for DrawText to fail.
    ASSERT_TRUE(font->Load(nullptr, GraphicSystem::NoMemory));
    plat::test::SimulateSurfaceLoss();
    m_services.ClearReports();
    EXPECT_FALSE(font->DrawText(video, Rect(0, 0, 40, 20), 0, 0, String("Hi"), 0, MessengerFont::kToEnd));
    // A lost surface is answered with false but without a report, unlike the missing font below.
    EXPECT_TRUE(m_services.ReportsAre({}));
    // Without a GDI font drawing fails with a report.
    font->Unload();
    Clear();
    EXPECT_FALSE(font->DrawText(m_target, Rect(0, 0, 40, 20), 0, 0, String("Hi"), 0, MessengerFont::kToEnd));
    EXPECT_FALSE(m_services.Reports().empty());
    m_services.ClearReports();
    int count = 0;
    Ink(count);
    EXPECT_EQ(count, 0);
}

}

#include "product/ScrollTabControl.h"

#include "app/display/Bitmap.h"
#include "product/GraphicalScrollControl.h"
#include "framework/core/Rect.h"
#include "tests/product/ProductScreenFixture.h"

#include <string>

using Ravo::Omk::Point;
using Ravo::Omk::Rect;

namespace {

// A horizontal tab on a track of 200 by 10 at (100, 100) with a thumb of 20 by 10, and a
// vertical one on a track of 10 by 200 at (400, 100) with a thumb of 10 by 20.
constexpr char kTabs[] = "[HTab]\r\nClass = HorizontalScrollTabControl\r\nPosition = 100, 100\r\nSize = 200, 10\r\n"
                         "Bitmap = HThumb.bmp\r\n\r\n"
                         "[VTab]\r\nClass = VerticalScrollTabControl\r\nPosition = 400, 100\r\nSize = 10, 200\r\n"
                         "Bitmap = VThumb.bmp\r\n\r\n"
                         "[Bare]\r\nClass = HorizontalScrollTabControl\r\nPosition = 0, 0\r\nSize = 200, 10\r\n\r\n"
                         "[Keyed]\r\nClass = HorizontalScrollTabControl\r\nSize = 200, 10\r\nBitmap = HThumb.bmp\r\n"
                         "Value = 5\r\nStrech = 1\r\n\r\n";

class ScrollTabControlTest : public ProductScreenTest {
protected:
    ScrollTabControlTest()
    {
        WritePicture("HThumb.bmp", 20, 10, 0xC00000);
        WritePicture("VThumb.bmp", 10, 20, 0x0000C0);
    }

    // A rectangle along the tab's axis from a0 to a1, across it from c0 to c1.
    static Rect Along(ScrollTabControl const& tab, int a0, int c0, int a1, int c1)
    {
        return tab.GetAxis() == ThumbControl::Axis::Horizontal ? Rect(a0, c0, a1, c1) : Rect(c0, a0, c1, a1);
    }

    // The viewport point at the local distance along the tab's axis, inside the track.
    static Point At(ScrollTabControl const& tab, int along)
    {
        Rect const& screen = tab.GetScreenRect();
        return tab.GetAxis() == ThumbControl::Axis::Horizontal ? Point(screen.left + along, screen.top + 5)
                                                                : Point(screen.left + 5, screen.top + along);
    }
};

// The tabs' owner, recording what they tell it.
class RecordingOwner : public GraphicalScrollControl {
public:
    RecordingOwner()
        : GraphicalScrollControl(Ravo::Omk::String("Owner"), nullptr, nullptr)
    {
    }
    bool OnTabValueChanged(std::uint32_t value, ScrollTabControl* tab) override
    {
        told.push_back(std::string(tab->GetName().CStr()) + "=" + std::to_string(value));
        return true;
    }
    std::vector<std::string> told;
};

TEST_F(ScrollTabControlTest, TheThumbIsDrawnAndDraggedAlongEitherAxis)
{
    ASSERT_TRUE(StartWith(kTabs));
    struct Row {
        char const* what;
        bool stretch;
        std::uint32_t maximum;
        int dragTo; // along the axis, from the track's start
        std::uint32_t value;
        int thumbStart;
        int thumbEnd;
    };
    Row const rows[] = {
        { "middle of 90 steps", false, 90, 100, 45, 90, 110 },
        { "middle of 10 steps", false, 10, 100, 5, 90, 110 },
        { "the far end", false, 10, 199, 10, 180, 200 },
        { "past the end", false, 10, 500, 10, 180, 200 },
        { "the start", false, 10, 0, 0, 0, 20 },
        { "left of the thumb's middle at the start", false, 10, 10, 0, 0, 20 },
        // Stretched, a thumb of 190 moves by a pixel a step and follows the pointer.
        { "stretched middle", true, 10, 100, 5, 5, 195 },
        { "stretched end", true, 10, 105, 10, 10, 200 },
        // A maximum beyond the track's length leaves the thumb its picture's length.
        { "stretched beyond the track", true, 300, 100, 150, 90, 110 },
        // No range: the thumb lies at the start, over the whole track when stretched.
        { "no range", false, 0, 100, 0, 0, 20 },
        { "no range stretched", true, 0, 100, 0, 0, 200 },
    };
    for (char const* section : { "HTab", "VTab" }) {
        auto* const tab = Make<ScrollTabControl>(section);
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->IsTransparent());
        for (Row const& row : rows) {
            SCOPED_TRACE(std::string(section) + ": " + row.what);
            ASSERT_TRUE(tab->SetValue(0));
            ASSERT_TRUE(tab->SetStretch(row.stretch));
            ASSERT_TRUE(tab->SetMaxValue(row.maximum));
            // Pressed at the track's start, dragged (past the end too) and released there.
            Point const to = At(*tab, row.dragTo);
            Viewport().MouseButton(At(*tab, 1), 0, true, false);
            Viewport().MouseMoved(to);
            Viewport().MouseButton(to, 0, false, false);
            EXPECT_EQ(tab->GetValue(), row.value);
            EXPECT_EQ(tab->GetThumbRect(), Along(*tab, row.thumbStart, 0, row.thumbEnd, 10));
        }
        // The right button does not drag.
        ASSERT_TRUE(tab->SetStretch(false));
        ASSERT_TRUE(tab->SetMaxValue(10));
        ASSERT_TRUE(tab->SetValue(3));
        Viewport().MouseButton(At(*tab, 150), 1, true, false);
        Viewport().MouseMoved(At(*tab, 120));
        Viewport().MouseButton(At(*tab, 120), 1, false, false);
        EXPECT_EQ(tab->GetValue(), 3u);
    }
    EXPECT_TRUE(Finish());
}

TEST_F(ScrollTabControlTest, TheThumbIsPaintedWhereItLiesAndTheTrackShowsThrough)
{
    ASSERT_TRUE(StartWith(kTabs));
    auto* const tab = Make<ScrollTabControl>("HTab");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(Send(*tab, "MaxValue(90)"));
    ASSERT_TRUE(Send(*tab, "Value(45)"));
    Pass();
    Ravo::Omk::Colour const red = Ravo::Omk::Colour::FromRGB(0xC0, 0, 0);
    std::uint32_t const thumb = Viewport().GetBackGraphic().MapColour(&red);
    std::uint32_t const track = BackPixel(100, 100);
    EXPECT_NE(track, thumb);
    for (int x : { 190, 195, 209 })
        EXPECT_EQ(BackPixel(x, 105), thumb) << x;
    for (int x : { 189, 210, 250 })
        EXPECT_EQ(BackPixel(x, 105), track) << x;
    // A new display format keeps the picture loaded as it was.
    Bitmap* const picture = tab->GetBitmap();
    EXPECT_TRUE(tab->ReloadGraphics());
    EXPECT_EQ(tab->GetBitmap(), picture);
    EXPECT_TRUE(Finish());
}

TEST_F(ScrollTabControlTest, MessagesSetTheValueAndTellTheOwnerOfEachChange)
{
    ASSERT_TRUE(StartWith(kTabs));
    auto* const tab = Make<ScrollTabControl>("HTab");
    ASSERT_NE(tab, nullptr);
    RecordingOwner owner;
    tab->SetOwner(&owner);
    struct Step {
        char const* message;
        std::uint32_t maximum;
        std::uint32_t value;
        std::vector<std::string> told;
    };
    Step const steps[] = {
        // The maximum is 0 at first: every value is 0.
        { "Value(5)", 0, 0, {} },
        { "MaxValue(90)", 90, 0, {} },
        { "Value(40)", 90, 40, { "HTab=40" } },
        { "Value(40)", 90, 40, {} },
        { "Value(500)", 90, 90, { "HTab=90" } },
        { "MaxValue(50)", 50, 50, { "HTab=50" } },
        { "Offset(-50)", 50, 0, { "HTab=0" } },
        // A step below 0 wraps around to the maximum.
        { "Offset(-1)", 50, 50, { "HTab=50" } },
        { "Offset(-10)", 50, 40, { "HTab=40" } },
        // Without an argument nothing changes.
        { "Value", 50, 40, {} },
        { "MaxValue", 50, 40, {} },
        { "Offset", 50, 40, {} },
        { "Strech", 50, 40, {} },
        { "MaxValue(0)", 0, 0, { "HTab=0" } },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.message);
        EXPECT_TRUE(Send(*tab, step.message));
        EXPECT_EQ(tab->GetMaxValue(), step.maximum);
        EXPECT_EQ(tab->GetValue(), step.value);
        EXPECT_EQ(owner.told, step.told);
        owner.told.clear();
    }
    EXPECT_FALSE(tab->GetStretch());
    EXPECT_TRUE(Send(*tab, "Strech(1)"));
    EXPECT_TRUE(tab->GetStretch());
    // Presses and releases send nothing; entering and leaving as an image control does.
    Viewport().MouseMoved(Point(150, 105));
    Viewport().MouseButton(Point(150, 105), 0, true, false);
    Viewport().MouseButton(Point(150, 105), 0, false, false);
    Viewport().MouseMoved(Point(600, 400));
    EXPECT_TRUE(m_screen.Took({ "Enter", "Exit" }));
    tab->SetOwner(nullptr);
    EXPECT_TRUE(Finish());
}

TEST_F(ScrollTabControlTest, TheKeysAreReadAndAPictureIsNeededToDrag)
{
    ASSERT_TRUE(StartWith(kTabs));
    // "Value" comes while the maximum is 0: it leaves the value at 0.
    auto* const keyed = Make<ScrollTabControl>("Keyed");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->GetValue(), 0u);
    EXPECT_TRUE(keyed->GetStretch());
    EXPECT_EQ(keyed->GetClassName(), "HorizontalScrollTabControl");

    auto* const bare = Make<ScrollTabControl>("Bare");
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(bare->SetMaxValue(10));
    Viewport().MouseButton(Point(100, 5), 0, true, false);
    Viewport().MouseButton(Point(100, 5), 0, false, false);
    EXPECT_EQ(bare->GetValue(), 0u);
    EXPECT_EQ(bare->GetThumbRect(), Rect());
    EXPECT_TRUE(Finish());
}

}

/*
 * Runs a scroll control with its view, content and tabs in a started application, and checks that
 * the tabs' values and the content's position stay in step. A value sent to a tab goes to its
 * owner, the scroll control, which moves the content by the negative of that value. Ranges are the
 * content's size less the view's, and a tick takes up a changed content size. Each test writes its
 * pictures and starts the application with its script text before making controls, and calls
 * Finish last. A tab class of the tests' own provokes an endless exchange to reach the depth
 * guard.
 */
#include "product/GraphicalScrollControl.h"

#include "engine/ClassRegistrar.h"
#include "product/ScrollTabControl.h"
#include "tests/product/ProductScreenFixture.h"

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

// A scroll control at (50, 50) showing a picture of 250 by 300 through a view of 100 by
// 100, with a horizontal tab below the view and a vertical one beside it (tracks of 100,
// thumbs of 20).
constexpr char kScroll[] = "[Scroll]\r\nClass = GraphicalScrollControl\r\nPosition = 50, 50\r\nSize = 300, 300\r\n"
                           "SubControl = View\r\nSubControl = HBar\r\nSubControl = VBar\r\n"
                           "HorizontalTab = HBar\r\nVerticalTab = VBar\r\nGraphicalControl = Content\r\n\r\n"
                           "[View]\r\nClass = GraphicalControl\r\nSize = 100, 100\r\nControl = Content\r\n\r\n"
                           "[Content]\r\nClass = ImageControl\r\nSize = 250, 300\r\nBitmap = Big.bmp\r\n\r\n"
                           "[HBar]\r\nClass = HorizontalScrollTabControl\r\nPosition = 0, 110\r\nSize = 100, 10\r\n"
                           "Bitmap = HThumb.bmp\r\n\r\n"
                           "[VBar]\r\nClass = VerticalScrollTabControl\r\nPosition = 110, 0\r\nSize = 10, 100\r\n"
                           "Bitmap = VThumb.bmp\r\n\r\n";

// Names that differ in letter case, a name that is no tab, a name that finds nothing, and a
// tab under both keys.
constexpr char kMismatched[] = "[Loose]\r\nClass = GraphicalScrollControl\r\nSize = 300, 300\r\n"
                               "SubControl = Pane\r\nSubControl = Bar\r\n"
                               "HorizontalTab = bar, Pane, Nowhere\r\nVerticalTab = BAR\r\nGraphicalControl = picture\r\n\r\n"
                               "[Both]\r\nClass = GraphicalScrollControl\r\nSize = 300, 300\r\n"
                               "SubControl = Pane\r\nSubControl = Bar\r\n"
                               "HorizontalTab = Bar\r\nVerticalTab = Bar\r\nGraphicalControl = Picture\r\n\r\n"
                               "[Unscrolled]\r\nClass = GraphicalScrollControl\r\nSize = 300, 300\r\n"
                               "SubControl = Pane\r\nSubControl = Bar\r\nHorizontalTab = Bar\r\n\r\n"
                               "[Pane]\r\nClass = GraphicalControl\r\nSize = 100, 100\r\nControl = Picture\r\n\r\n"
                               "[Picture]\r\nClass = ImageControl\r\nSize = 300, 200\r\nBitmap = Big.bmp\r\n\r\n"
                               "[Bar]\r\nClass = HorizontalScrollTabControl\r\nPosition = 0, 110\r\nSize = 100, 10\r\n"
                               "Bitmap = HThumb.bmp\r\n\r\n";

// A tab that never agrees with its scroll control: every value it is given it takes one
// higher and tells its owner of, "RestlessTab".
class RestlessTab : public HorizontalScrollTabControl {
public:
    using HorizontalScrollTabControl::HorizontalScrollTabControl;

    // Storing one more than it was given means the owner is told a value it did not set, answers
    // by setting the tab again, and so on. Only the owner's depth guard ends this. Given 3, the
    // tab stores 4 and reports 4.
    bool SetValue(std::uint32_t value) override
    {
        ++s_calls;
        StoreValue(value + 1);
        // A tab that no scroll control has taken has no owner to tell.
        if (GetOwner() != nullptr)
            GetOwner()->OnTabValueChanged(GetValue(), this);
        return true;
    }

    // Static, so a test can read it without the object; it also counts calls made while the
    // control is set up, and has to be cleared before measuring.
    static inline unsigned s_calls = 0;
};

// The tab is freed here when Init fails; otherwise the caller receives it and owns it.
Messenger* CreateRestlessTab(String const& name, Messenger* parent, Script* script)
{
    auto tab = std::make_unique<RestlessTab>(name, parent, script);
    if (!tab->Init())
        return nullptr;
    return tab.release();
}

// Registered during static initialisation, before any test runs, so that a script section can name
// the class.
ClassRegistrar const s_restless(String("RestlessTab"), &CreateRestlessTab);

// The content is 300 wide in a view of 100, so the only tab has a real range of 200 to work on.
constexpr char kRestless[] = "[Restless]\r\nClass = GraphicalScrollControl\r\nSize = 300, 300\r\n"
                             "SubControl = Pane\r\nSubControl = Nervous\r\nHorizontalTab = Nervous\r\n"
                             "GraphicalControl = Picture\r\n\r\n"
                             "[Pane]\r\nClass = GraphicalControl\r\nSize = 100, 100\r\nControl = Picture\r\n\r\n"
                             "[Picture]\r\nClass = ImageControl\r\nSize = 300, 200\r\nBitmap = Big.bmp\r\n\r\n"
                             "[Nervous]\r\nClass = RestlessTab\r\nSize = 100, 10\r\n\r\n";

class GraphicalScrollControlTest : public ProductScreenTest {
protected:
    GraphicalScrollControlTest()
    {
        // Written before any test calls StartWith. The thumb pictures are 20 long, which the drag
        // arithmetic relies on; a test that needs another Big.bmp writes over this one before
        // starting.
        WritePicture("Big.bmp", 25, 30, 0x208020);
        WritePicture("HThumb.bmp", 20, 10, 0xC00000);
        WritePicture("VThumb.bmp", 10, 20, 0x0000C0);
    }

    template <class T>
    T& Found(GraphicalScrollControl& scroll, char const* name)
    {
        // The cast checks the class as well as the name. Asking for ScrollTabControl accepts both
        // the horizontal and the vertical kind.
        auto* const control = dynamic_cast<T*>(scroll.FindCreatedControl(String(name)));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
};

TEST_F(GraphicalScrollControlTest, TabsMoveTheContentWithinItsRangeFromTheStart)
{
    ASSERT_TRUE(StartWith(kScroll));
    auto* const scroll = Make<GraphicalScrollControl>("Scroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->IsTransparent());
    // The scroll control takes no hits itself, although the point lies within its size; the press
    // further down still reaches its tab.
    EXPECT_FALSE(scroll->HitTest(Point(10, 10)));
    auto& content = Found<ImageControl>(*scroll, "Content");
    auto& across = Found<ScrollTabControl>(*scroll, "HBar");
    auto& down = Found<ScrollTabControl>(*scroll, "VBar");
    EXPECT_EQ(scroll->GetScrolledControl(), &content);
    EXPECT_TRUE(scroll->IsHorizontalTab(&across));
    EXPECT_TRUE(scroll->IsVerticalTab(&down));
    EXPECT_FALSE(scroll->IsHorizontalTab(&down));
    // The controls made are the screen's children beside the scroll control, and graphical
    // children of it.
    EXPECT_EQ(m_screen.FindMessenger(String("Content")), &content);
    EXPECT_EQ(across.GetParentControl(), scroll);
    // The view and two tabs from SubControl, and the content that the view's own Control key
    // brings in.
    EXPECT_EQ(scroll->GetCreatedControls().size(), 4u);

    // Before any tick the tabs know the ranges, and moving one keeps the content's size.
    EXPECT_EQ(across.GetMaxValue(), 150u);
    EXPECT_EQ(down.GetMaxValue(), 200u);
    ASSERT_TRUE(Send(down, "Value(50)"));
    // Only the vertical axis moves; the horizontal one waits for its own tab.
    EXPECT_EQ(content.GetPosition(), Point(0, -50));
    EXPECT_EQ(content.GetSize(), Point(250, 300));
    ASSERT_TRUE(Send(across, "Value(75)"));
    EXPECT_EQ(content.GetPosition(), Point(-75, -50));
    EXPECT_EQ(scroll->GetVerticalPosition(), 50u);
    scroll->Tick();
    // Neither size has changed, so the tick leaves the position as it is.
    EXPECT_EQ(content.GetPosition(), Point(-75, -50));

    // Dragging the vertical thumb's middle to 50 of its 100: (50 - 10) of 80 is half the range.
    Point const thumb(50 + 110 + 5, 50 + 50);
    Viewport().MouseMoved(thumb);
    Viewport().MouseButton(thumb, 0, true, false);
    Viewport().MouseButton(thumb, 0, false, false);
    // Half of the vertical range of 200. The pointer's x of 165 is 50 for the scroll control, 110
    // for the tab and 5 for the middle of its width, and the horizontal position stays at 75.
    EXPECT_EQ(down.GetValue(), 100u);
    EXPECT_EQ(content.GetPosition(), Point(-75, -100));
    // The tab's press and release tell the screen nothing.
    EXPECT_TRUE(m_screen.Took({ "Enter" }));
    EXPECT_TRUE(Finish());
}

TEST_F(GraphicalScrollControlTest, TheViewShowsThePartOfThePictureThatTheTabsChoose)
{
    // A picture of four quarters: red and green above, blue and yellow below.
    std::vector<std::vector<std::uint32_t>> rows(300, std::vector<std::uint32_t>(250));
    // The quarters meet at x 125 and y 150, so the colour at a corner of the view tells which part
    // of the picture is shown.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 250; ++x)
            rows[std::size_t(y)][std::size_t(x)] = y < 150 ? (x < 125 ? 0xFF0000 : 0x00FF00) : (x < 125 ? 0x0000FF : 0xFFFF00);
    WriteGameFile("Big.bmp", Ravo::Omk::BmpFile::Stored(24, rows).Bytes());
    WritePicture("Grey.bmp", 2, 2, 0x808080);
    ASSERT_TRUE(StartWith(std::string(kScroll) + "[Back]\r\nClass = ImageControl\r\nSize = 640, 480\r\nBitmap = Grey.bmp\r\n\r\n"));
    // Made before the scroll control so that it lies behind it; its grey shows wherever the scroll
    // control draws nothing.
    ASSERT_NE(Make<ImageControl>("Back"), nullptr);
    auto* const scroll = Make<GraphicalScrollControl>("Scroll");
    ASSERT_NE(scroll, nullptr);
    auto& across = Found<ScrollTabControl>(*scroll, "HBar");
    auto& down = Found<ScrollTabControl>(*scroll, "VBar");
    // Turns an RGB value into the back graphic's own pixel value, the form in which BackPixel
    // results can be compared.
    auto const pixel = [this](std::uint32_t rgb) {
        Ravo::Omk::Colour const colour = Ravo::Omk::Colour::FromRGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8),
            std::uint8_t(rgb));
        return Viewport().GetBackGraphic().MapColour(&colour);
    };
    Pass();
    std::uint32_t const background = pixel(0x808080);
    struct Step {
        char const* what;
        char const* horizontal;
        char const* vertical;
        std::uint32_t topLeft, bottomRight;
    };
    // With the tabs at 75 and 100 the view shows x 75 to 174 and y 100 to 199 of the picture: its
    // top left is in the red quarter and its bottom right in the yellow one. At 150 and 200 it
    // shows x 150 to 249 and y 200 to 299, all yellow.
    Step const steps[] = {
        { "at the start", "Value(0)", "Value(0)", 0xFF0000, 0xFF0000 },
        { "half across and down", "Value(75)", "Value(100)", 0xFF0000, 0xFFFF00 },
        { "at the far corner", "Value(150)", "Value(200)", 0xFFFF00, 0xFFFF00 },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(Send(across, step.horizontal));
        ASSERT_TRUE(Send(down, step.vertical));
        Pass();
        // The view covers 50 to 149 on both axes, so these are its corner pixels, while 49 and 150
        // are the first ones outside it.
        EXPECT_EQ(BackPixel(50, 50), pixel(step.topLeft));
        EXPECT_EQ(BackPixel(149, 149), pixel(step.bottomRight));
        // The picture shows only inside the view.
        EXPECT_EQ(BackPixel(150, 100), background);
        EXPECT_EQ(BackPixel(100, 150), background);
        EXPECT_EQ(BackPixel(49, 100), background);
    }
    // The thumbs lie at the ends of their tracks.
    EXPECT_EQ(BackPixel(50 + 99, 50 + 115), pixel(0xC00000));
    EXPECT_EQ(BackPixel(50 + 115, 50 + 99), pixel(0x0000C0));
    // The start of the horizontal track, which the thumb has left; the bare track draws nothing
    // over the grey.
    EXPECT_EQ(BackPixel(50 + 10, 50 + 115), background);
    EXPECT_TRUE(Finish());
}

TEST_F(GraphicalScrollControlTest, ATickFollowsTheContentsGrowthKeepingThePositionsShare)
{
    ASSERT_TRUE(StartWith(kScroll));
    auto* const scroll = Make<GraphicalScrollControl>("Scroll");
    ASSERT_NE(scroll, nullptr);
    auto& content = Found<ImageControl>(*scroll, "Content");
    auto& across = Found<ScrollTabControl>(*scroll, "HBar");
    auto& down = Found<ScrollTabControl>(*scroll, "VBar");
    ASSERT_TRUE(Send(down, "Value(100)"));
    ASSERT_TRUE(Send(across, "Value(150)"));
    struct Step {
        char const* what;
        Point size;
        std::uint32_t horizontalRange, horizontalPosition, verticalRange, verticalPosition;
    };
    // Each range is the content's size less 100, but not below 0. When a range changes, the
    // position keeps its share of it, rounded as in the first row: narrowing takes 150 of 150 to
    // (150 x 75 + 75) / 150 = 75.5, taken as 75. A range of 0 loses the share, so the position
    // stays 0 when the content grows again.
    Step const steps[] = {
        // (100 x 400 + 100) / 200 = 200.5, taken as 200.
        { "taller", Point(250, 500), 150, 150, 400, 200 },
        { "narrower", Point(175, 500), 75, 75, 400, 200 },
        { "unchanged", Point(175, 500), 75, 75, 400, 200 },
        { "smaller than the view", Point(80, 60), 0, 0, 0, 0 },
        { "larger again", Point(300, 300), 200, 0, 200, 0 },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        // The content is resized directly, without telling the scroll control, which takes up the
        // new size in its tick.
        content.SetSize(step.size);
        scroll->Tick();
        EXPECT_EQ(scroll->GetHorizontalRange(), step.horizontalRange);
        EXPECT_EQ(scroll->GetVerticalRange(), step.verticalRange);
        EXPECT_EQ(across.GetMaxValue(), step.horizontalRange);
        EXPECT_EQ(down.GetMaxValue(), step.verticalRange);
        EXPECT_EQ(across.GetValue(), step.horizontalPosition);
        EXPECT_EQ(down.GetValue(), step.verticalPosition);
        // The tabs' values and the content's position must agree after every step, and scrolling
        // must not alter the size just set.
        EXPECT_EQ(content.GetPosition(),
            Point(-std::int32_t(step.horizontalPosition), -std::int32_t(step.verticalPosition)));
        EXPECT_EQ(content.GetSize(), step.size);
    }
    EXPECT_TRUE(Finish());
}

TEST_F(GraphicalScrollControlTest, NamesAreMatchedExactlyAndATabUnderBothKeysScrollsBothWays)
{
    WritePicture("Big.bmp", 30, 20, 0x208020);
    ASSERT_TRUE(StartWith(kMismatched));
    {
        auto* const loose = Make<GraphicalScrollControl>("Loose");
        ASSERT_NE(loose, nullptr);
        auto& bar = Found<ScrollTabControl>(*loose, "Bar");
        // The control was created as "Bar", and the lookup does not ignore letter case.
        EXPECT_EQ(loose->FindCreatedControl(String("bar")), nullptr);
        EXPECT_EQ(loose->GetScrolledControl(), nullptr);
        // Its keys say "bar" and "BAR", so the tab belongs to neither list and gets no owner.
        // "Pane" is found but is no tab, and "Nowhere" is not found; neither stops the scroll
        // control from being made.
        EXPECT_FALSE(loose->IsHorizontalTab(&bar));
        EXPECT_FALSE(loose->IsVerticalTab(&bar));
        EXPECT_EQ(bar.GetOwner(), nullptr);
        // The next section makes controls with the same names, so these have to go first.
        m_made.clear();
        // The controls it made went with it.
        EXPECT_EQ(m_screen.FindMessenger(String("Bar")), nullptr);
        EXPECT_TRUE(m_screen.GetChildren().empty());
    }
    {
        auto* const both = Make<GraphicalScrollControl>("Both");
        ASSERT_NE(both, nullptr);
        auto& bar = Found<ScrollTabControl>(*both, "Bar");
        auto& picture = Found<ImageControl>(*both, "Picture");
        // Horizontal range 200, vertical 100: the tab takes one maximum after the other.
        EXPECT_EQ(both->GetHorizontalRange(), 200u);
        EXPECT_EQ(both->GetVerticalRange(), 100u);
        // 60 fits both ranges, so the result does not depend on which maximum the tab was given
        // last; the one value moves the content on both axes.
        ASSERT_TRUE(Send(bar, "Value(60)"));
        EXPECT_EQ(picture.GetPosition(), Point(-60, -60));
        m_made.clear();
    }
    {
        // Without a scrolled control nothing has a range and nothing moves.
        auto* const unscrolled = Make<GraphicalScrollControl>("Unscrolled");
        // The picture exists through the pane's Control key, but the section has no
        // GraphicalControl key, so it is not scrolled.
        ASSERT_NE(unscrolled, nullptr);
        auto& bar = Found<ScrollTabControl>(*unscrolled, "Bar");
        auto& picture = Found<ImageControl>(*unscrolled, "Picture");
        unscrolled->Tick();
        // The message counts as handled even though the maximum of 0 holds the value at 0.
        EXPECT_TRUE(Send(bar, "Value(60)"));
        EXPECT_EQ(bar.GetMaxValue(), 0u);
        EXPECT_EQ(bar.GetValue(), 0u);
        EXPECT_EQ(picture.GetPosition(), Point(0, 0));
    }
    EXPECT_TRUE(Finish());
}

TEST_F(GraphicalScrollControlTest, ATabThatNeverAgreesEndsAtTheDepthGuard)
{
    ASSERT_TRUE(StartWith(kRestless));
    auto* const scroll = Make<GraphicalScrollControl>("Restless");
    ASSERT_NE(scroll, nullptr);
    auto& tab = Found<ScrollTabControl>(*scroll, "Nervous");
    // Leaves out the calls made while the control was being set up.
    RestlessTab::s_calls = 0;
    EXPECT_TRUE(Send(tab, "Value(3)"));
    // Each level sets the tab twice (its maximum applies the value again, then the value),
    // up to the guard's depth; then the exchange stops.
    EXPECT_GT(RestlessTab::s_calls, 1u);
    // Two calls for each level of the guard, and one for the message that starts the exchange.
    EXPECT_LE(RestlessTab::s_calls, 2 * GraphicalScrollControl::kMaxTabDepth + 1);
    EXPECT_TRUE(Finish());
}

}

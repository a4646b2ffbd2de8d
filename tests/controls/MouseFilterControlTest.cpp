/*
 * Lays a filter control over a control that logs its mouse hooks and checks that clicks reach the
 * log only once the filter is hidden. The screen builds both controls from its script, so the
 * logging one is registered as a class and reports through a log shared by the whole file. A
 * further test checks the cursor when the mouse moves onto the filter.
 */
#include "controls/MouseFilterControl.h"

#include "app/display/Cursor.h"
#include "engine/ClassRegistrar.h"
#include "tests/support/ScreenFixture.h"

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A control hit everywhere that logs the mouse hooks it gets.
class RecordingControl : public GraphicalControl {
public:
    using GraphicalControl::GraphicalControl;

    bool HitTest(Point const&) override { return true; }
    void OnMouseDown(Point const&, std::uint32_t) override { Log().push_back("Down"); }
    void OnMouseUp(Point const&, std::uint32_t) override { Log().push_back("Up"); }
    void OnMouseEnter(Point const&) override { Log().push_back("Enter"); }
    void OnMouseExit(Point const&) override { Log().push_back("Exit"); }
};

// The caller owns the control returned. When Init fails, the unique_ptr destroys the control and
// the answer is null.
Messenger* CreateRecordingControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<RecordingControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

// Registered during static initialisation, so the class name is known before a test starts a
// screen that uses it.
ClassRegistrar const s_recording(String("RecordingControl"), &CreateRecordingControl);

// Behind covers 100 to 200 on both axes and Filter 50 to 250, so (150, 150) lies in both and (5,
// 5) in neither.
constexpr char kScreen[] = "[Behind]\r\nClass = RecordingControl\r\nPosition = 100, 100\r\nSize = 100, 100\r\n\r\n"
                           "[Filter]\r\nClass = MouseFilterControl\r\nPosition = 50, 50\r\nSize = 200, 200\r\n\r\n";

class MouseFilterControlTest : public ScreenTest {
protected:
    MouseFilterControlTest() { Log().clear(); }

    MouseFilterControl& Filter()
    {
        // Filter is listed last on the screen, which makes it the root's last child.
        return *dynamic_cast<MouseFilterControl*>(Viewport().GetRootControl()->GetLastChild());
    }

    void Click(int x, int y)
    {
        plat::test::MouseMove(Window(), x, y);
        plat::test::MouseButton(Window(), kLeft, true);
        plat::test::MouseButton(Window(), kLeft, false);
        Pass();
        // Leaving for a point outside both controls brings the exit within the same click, so the
        // next click enters afresh.
        plat::test::MouseMove(Window(), 5, 5);
        Pass();
    }
};

TEST_F(MouseFilterControlTest, NothingBehindTheFilterGetsTheMouseUntilItIsHidden)
{
    ASSERT_TRUE(StartScreen("Control = Behind\r\nControl = Filter\r\n", kScreen));
    Pass();
    MouseFilterControl& filter = Filter();
    EXPECT_EQ(filter.GetClassName(), "MouseFilterControl");
    EXPECT_TRUE(filter.IsTransparent());
    Click(150, 150);
    EXPECT_EQ(Viewport().GetFocusControl(), &filter);
    EXPECT_TRUE(Log().empty());

    // Disabled, it still catches the mouse, and takes no focus.
    ASSERT_TRUE(Viewport().SetFocus(nullptr));
    ASSERT_TRUE(filter.SetEnable(false));
    Click(150, 150);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Viewport().GetFocusControl(), nullptr);

    ASSERT_TRUE(filter.SetVisible(false));
    Click(150, 150);
    // The log was empty until now, so these four entries come from this click alone.
    EXPECT_EQ(Log(), (std::vector<std::string> { "Enter", "Down", "Up", "Exit" }));
    EXPECT_TRUE(Stop());
}

TEST_F(MouseFilterControlTest, EnteringAndLeavingResetTheCursorToThePointer)
{
    WriteCursorSheet();
    ASSERT_TRUE(StartScreen("Control = Behind\r\nControl = Filter\r\n", kScreen,
        std::string(kViewportLines) + "Cursor = Pointer.bmp\r\n"));
    Pass();
    // Queues another cursor first, so that finding the pointer afterwards shows a real change.
    Viewport().QueueCursor(Cursor::Clickable, true);
    plat::test::MouseMove(Window(), 150, 150);
    Pass();
    EXPECT_EQ(Viewport().GetCursor()->GetTarget(), Cursor::Pointer);
    EXPECT_TRUE(Stop());
}

}

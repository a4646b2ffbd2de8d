/*
 * Drives a floater control through its manager with simulated mouse events and checks where it
 * lies, which cursor it asks for and what it sends. The fixture makes the floater and a covering
 * picture from a script held in memory, under a screen that records messages. Mouse input enters
 * at the manager, which passes it to the controls, and the results are read back from the floater,
 * the manager's cursor object and the message log. A cursor request shows at once as the cursor's
 * target, but as its state only after timer polls and drawn frames.
 */
#include "product/FloaterControl.h"

#include "app/display/Cursor.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "tests/app/display/BitmapFixture.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// A manager over a 200 by 150 viewport with the software cursor and a screen that records
// what its controls send; the floater "Floater" (40 by 30 at (100, 50)) and, in front of it,
// the picture "Cover" (20 by 20 at (150, 100)).
class FloaterControlTest : public BitmapTest {
protected:
    FloaterControlTest()
    {
        m_files.Put("pic.bmp", Picture(4, 3, [](int, int) { return 0x00C000u; }));
        m_files.Put("Cursor.bmp", Picture(Cursor::kCellSize * Cursor::kSheetColumns,
            Cursor::kCellSize * Cursor::kSheetRows, [](int, int) { return 0x00FF00u; }));
        m_files.Put("screen.ini", "[Floater]\r\nClass = FloaterControl\r\nPosition = 100, 50\r\nSize = 40, 30\r\n"
                                  "Bitmap = pic.bmp\r\n\r\n[Cover]\r\nClass = ImageControl\r\nPosition = 150, 100\r\n"
                                  "Size = 20, 20\r\nBitmap = pic.bmp\r\n");
        Ravo::Omk::PixelFormat const format = Format(Ravo::Omk::PixelFormat::kXRGB8888);
        // The cursor object below is built on this graphic, and the manager is told the same pixel
        // format, so the graphic is created first.
        EXPECT_TRUE(m_back.Create(200, 150, &format, Ravo::Omk::GraphicSystem::System, Ravo::Omk::kRGBColourModel,
            Ravo::Omk::MemoryGraphicEngine::kId));
        EXPECT_TRUE(m_manager->Init());
        m_manager->GetRootControl()->SetRectangle(Rect(0, 0, 200, 150));
        EXPECT_TRUE(m_manager->DisplayChanged(format));
        auto cursor = std::make_unique<Cursor>(m_back);
        EXPECT_TRUE(cursor->Init(Fragment(String("Cursor.bmp")), 40));
        cursor->SetCursor(Cursor::Pointer);
        m_manager->SetCursorObject(std::move(cursor));
        EXPECT_TRUE(m_screen->Init());
        Script* const script = m_display.GetScript(Fragment(String("screen.ini")), false);
        EXPECT_NE(script, nullptr);
        // Floater is attached first and Cover second; the tests count on Cover lying in front.
        for (char const* name : { "Floater", "Cover" }) {
            auto* const control = dynamic_cast<GraphicalControl*>(MessengerFactory::CreateFromScript(name, m_screen.get(), script));
            EXPECT_NE(control, nullptr) << name;
            if (control != nullptr) {
                EXPECT_TRUE(control->Attach(m_manager->GetRootControl(), nullptr)) << name;
            }
        }
        // Null when the control was not made or has another class, so each test that uses it
        // asserts it first.
        m_floater = dynamic_cast<FloaterControl*>(m_screen->FindMessenger(String("Floater")));
    }

    ~FloaterControlTest() override
    {
        // The controls made under the screen are attached to the manager's root control, so the
        // screen goes while the manager still exists.
        m_screen.reset();
        m_manager.reset();
    }

    // The cursor the requests have led to once its animations have run.
    std::int32_t SettledCursor()
    {
        // 200 frames of 25 ms give the animations 5 seconds of timer time. Each frame restores
        // what lay under the cursor before drawing it again.
        for (int frame = 0; frame < 200; ++frame) {
            m_timers.AdvanceAndPoll(25ms);
            Cursor* const cursor = m_manager->GetCursor();
            cursor->Restore();
            Rect drawn;
            cursor->Draw(drawn);
        }
        return m_manager->GetCursor()->GetState();
    }
    // The state last asked for, readable without running any frames.
    std::int32_t CursorTarget() const { return m_manager->GetCursor()->GetTarget(); }

    void Move(Point const& to) { m_manager->MouseMoved(to); }
    // Button 0 is the left one; the tests use 1 and 2 for the others.
    void Press(Point const& at, std::uint32_t button, bool down) { m_manager->MouseButton(at, button, down, false); }

    MessageLog m_messages;
    Ravo::Omk::Graphic m_back;
    std::unique_ptr<GraphicalControlManager> m_manager =
        std::make_unique<GraphicalControlManager>(String("Viewport"), nullptr, nullptr);
    std::unique_ptr<RecordingMessenger> m_screen = std::make_unique<RecordingMessenger>("Screen", nullptr, m_messages);
    FloaterControl* m_floater = nullptr;
};

TEST_F(FloaterControlTest, TheLeftButtonDragsItWithTheGrabPointUnderThePointer)
{
    ASSERT_NE(m_floater, nullptr);
    EXPECT_STREQ(m_floater->GetClassName().CStr(), "FloaterControl");
    Move(Point(110, 55));
    EXPECT_EQ(CursorTarget(), Cursor::Grabable);
    Press(Point(110, 55), 0, true);
    // The grab point is relative to the floater: (110, 55) less its position (100, 50).
    EXPECT_EQ(m_floater->GetGrabPoint(), Point(10, 5));
    EXPECT_EQ(CursorTarget(), Cursor::Grab);
    struct Step {
        Point pointer;
        Point position;
    };
    // Each position is the pointer less the grab point (10, 5), so (130, 75) gives (120, 70). The
    // position is not held inside the 200 by 150 root: (-20, -10) gives (-30, -15).
    for (Step const& step : {
             // The pointer at (30, 25) of the floater.
             Step { Point(130, 75), Point(120, 70) },
             // Under the picture in front and out again, the pointer unchanged.
             Step { Point(160, 110), Point(150, 105) },
             Step { Point(185, 130), Point(175, 125) },
             // Partly and wholly outside its parent.
             Step { Point(195, 145), Point(185, 140) },
             Step { Point(-20, -10), Point(-30, -15) },
         }) {
        Move(step.pointer);
        EXPECT_EQ(m_floater->GetPosition(), step.position);
        EXPECT_EQ(CursorTarget(), Cursor::Grab);
    }
    Move(Point(30, 40));
    EXPECT_EQ(m_floater->GetPosition(), Point(20, 35));
    // Let go over it: the open hand, after the closed one.
    Press(Point(30, 40), 0, false);
    EXPECT_EQ(SettledCursor(), Cursor::Grabable);
    // The pointer moves by (5, 5) but is still over the floater, so an unchanged position shows
    // that the release ended the drag.
    Move(Point(35, 45));
    EXPECT_EQ(m_floater->GetPosition(), Point(20, 35));
    // Leaving it shows the pointer.
    Move(Point(190, 5));
    EXPECT_EQ(CursorTarget(), Cursor::Pointer);
    EXPECT_EQ(m_messages.handled, std::vector<std::string> {});
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(FloaterControlTest, OtherButtonsNeitherGrabNorChangeThePointerNorSendAnything)
{
    ASSERT_NE(m_floater, nullptr);
    Move(Point(110, 55));
    EXPECT_EQ(SettledCursor(), Cursor::Grabable);
    for (std::uint32_t button : { 1U, 2U }) {
        SCOPED_TRACE(button);
        Press(Point(110, 55), button, true);
        // A move of (10, 5) that stays over the floater: a drag would shift it to (110, 55), and
        // the hand must remain.
        Move(Point(120, 60));
        EXPECT_EQ(m_floater->GetPosition(), Point(100, 50));
        // Still the initial value, since no grab took place.
        EXPECT_EQ(m_floater->GetGrabPoint(), Point(0, 0));
        EXPECT_EQ(CursorTarget(), Cursor::Grabable);
        Press(Point(120, 60), button, false);
        EXPECT_EQ(CursorTarget(), Cursor::Grabable);
    }
    EXPECT_EQ(m_messages.handled, std::vector<std::string> {});
}

TEST_F(FloaterControlTest, EnablingAndEnteringAskForTheHandOrThePointer)
{
    ASSERT_NE(m_floater, nullptr);
    m_floater->SetEnable(false);
    Move(Point(110, 55));
    EXPECT_EQ(CursorTarget(), Cursor::Pointer);
    // The pointer is already over the floater, so enabling has to ask for the hand without waiting
    // for a mouse move.
    m_floater->SetEnable(true);
    EXPECT_EQ(CursorTarget(), Cursor::Grabable);
    Move(Point(5, 5));
    EXPECT_EQ(CursorTarget(), Cursor::Pointer);
    // Now the pointer is outside, and the same switch off and on must leave the cursor alone.
    m_floater->SetEnable(false);
    m_floater->SetEnable(true);
    EXPECT_EQ(CursorTarget(), Cursor::Pointer);
    EXPECT_EQ(m_messages.handled, std::vector<std::string> {});
}

TEST_F(FloaterControlTest, AFloaterWithoutADefiningScriptIsNotAttached)
{
    // The last argument is the defining script; without it Attach fails and reports a general
    // failure, which is taken here.
    FloaterControl floater(String("Loose"), nullptr, nullptr);
    EXPECT_FALSE(floater.Attach(m_manager->GetRootControl(), nullptr));
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure }));
}

}

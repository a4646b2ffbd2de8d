/*
 * Checks how pointer events are routed to child windows, how hover and leave tracking fires, and
 * how focus and child lookup work. The fixture places two children in a visible parent and runs on
 * a virtual clock, so hover times are exact and no test has to sleep. Pointer positions are given
 * in the client coordinates of the parent. A tracking test moves the pointer, pumps, calls Track
 * for a child, advances the clock and reads the result with Notices.
 */
#include "WindowRecorder.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using test::CreateRecorded;
using test::WindowRecorder;

// A visible window with two children side by side; the pointer rests in the first.
class TrackingTest : public testing::Test {
protected:
    void SetUp() override
    {
        recorder.Start();
        // Comes after Start, which resets the layer.
        plat::test::UseVirtualClock();
        parent = CreateRecorded(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
        // In the parent's client area left covers x from 10 to 60 and right x from 70 to 120, both
        // y from 10 to 30.
        left = CreateRecorded(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent);
        right = CreateRecorded(WS_CHILD | WS_VISIBLE, 70, 10, 50, 20, parent);
        recorder.Pump();
        recorder.Clear();
    }

    void Track(HWND window, DWORD flags, DWORD hoverTime = 10)
    {
        TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), flags, window, hoverTime };
        // A failed assertion here returns from this helper alone; the test that called it goes on.
        ASSERT_TRUE(_TrackMouseEvent(&track));
    }

    // The hover and leave messages after a pump, in order, by window.
    std::vector<test::Received> Notices()
    {
        recorder.Clear();
        recorder.Pump();
        std::vector<test::Received> notices;
        for (auto const& each : recorder.received) {
            if (each.message == WM_MOUSEHOVER || each.message == WM_MOUSELEAVE)
                notices.push_back(each);
        }
        return notices;
    }

    WindowRecorder& recorder = WindowRecorder::Current();
    HWND parent = nullptr;
    HWND left = nullptr;
    HWND right = nullptr;
};

TEST_F(TrackingTest, MouseMessagesGoToTheChildUnderThePointer)
{
    plat::test::MouseMove(parent, 75, 15);
    plat::test::MouseButton(parent, 1, true);
    recorder.Pump();
    auto const moves = recorder.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, right);
    // The message carries the child's own coordinates: (75, 15) less the child's origin (70, 10)
    // is (5, 5).
    EXPECT_EQ(LOWORD(moves[0].lParam), 5);
    EXPECT_EQ(HIWORD(moves[0].lParam), 5);
    auto const presses = recorder.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].window, right);

    // This point lies outside both children, so the parent gets the message itself.
    plat::test::MouseMove(parent, 200, 100);
    recorder.Clear();
    recorder.Pump();
    ASSERT_EQ(recorder.Of(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(recorder.Of(WM_MOUSEMOVE)[0].window, parent);
}

TEST_F(TrackingTest, HoverComesOnceAfterTheRestAndLeaveWhenThePointerGoes)
{
    plat::test::MouseMove(parent, 15, 15);
    recorder.Pump();
    Track(left, TME_HOVER | TME_LEAVE);
    // The hover time is 10 ms, so 9 ms must give nothing and one more must give the hover.
    plat::test::AdvanceClock(9ms);
    EXPECT_TRUE(Notices().empty());
    plat::test::AdvanceClock(1ms);
    auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, left);
    EXPECT_EQ(notices[0].message, WM_MOUSEHOVER);
    EXPECT_EQ(LOWORD(notices[0].lParam), 5);
    // A hover uses up its request, so further rest brings no second one; the leave request from
    // the same call is still waiting.
    plat::test::AdvanceClock(100ms);
    EXPECT_TRUE(Notices().empty());

    plat::test::MouseMove(parent, 75, 15);
    notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, left);
    EXPECT_EQ(notices[0].message, WM_MOUSELEAVE);
    // The leave has been used up too. Entering the child again reports nothing until Track is
    // called anew.
    plat::test::MouseMove(parent, 15, 15);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(TrackingTest, MotionInsideRestartsTheRest)
{
    plat::test::MouseMove(parent, 15, 15);
    recorder.Pump();
    Track(left, TME_HOVER);
    plat::test::AdvanceClock(8ms);
    plat::test::MouseMove(parent, 16, 15);
    EXPECT_TRUE(Notices().empty());
    // 16 ms have passed since tracking began but 8 since the motion, so the hover is not due; the
    // next 2 ms complete the 10.
    plat::test::AdvanceClock(8ms);
    EXPECT_TRUE(Notices().empty());
    plat::test::AdvanceClock(2ms);
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(TrackingTest, LeaveForAWindowThePointerIsNotOverComesAtOnceAndCancelStopsTracking)
{
    plat::test::MouseMove(parent, 75, 15);
    recorder.Pump();
    // The pointer is over right, so a leave request for left is answered at the next pump without
    // any motion.
    Track(left, TME_LEAVE);
    auto const notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_MOUSELEAVE);

    Track(right, TME_HOVER | TME_LEAVE);
    // Cancelling names the same kinds as the request. Neither 50 ms of rest nor leaving the child
    // may report anything afterwards.
    Track(right, TME_CANCEL | TME_HOVER | TME_LEAVE);
    plat::test::AdvanceClock(50ms);
    plat::test::MouseMove(parent, 200, 100);
    EXPECT_TRUE(Notices().empty());

    TRACKMOUSEEVENT wrongSize { 4, TME_HOVER, right, 10 };
    EXPECT_FALSE(_TrackMouseEvent(&wrongSize));
}

TEST_F(TrackingTest, SetFocusMovesTheFocusBetweenChildrenWithTheirMessages)
{
    // SetFocus returns the window that had the focus before: the parent, which got it when it was
    // shown and activated.
    EXPECT_EQ(SetFocus(left), parent);
    EXPECT_EQ(GetFocus(), left);
    EXPECT_EQ(GetActiveWindow(), parent);
    recorder.Clear();
    EXPECT_EQ(SetFocus(right), left);
    ASSERT_EQ(recorder.Of(WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(recorder.Of(WM_KILLFOCUS)[0].window, left);
    // WM_KILLFOCUS names the window that receives the focus in wParam.
    EXPECT_EQ(recorder.Of(WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(right));
    ASSERT_EQ(recorder.Of(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(recorder.Of(WM_SETFOCUS)[0].window, right);
    EXPECT_EQ(GetFocus(), right);
}

TEST_F(TrackingTest, ChildrenAreFoundByIdAndInCreationOrder)
{
    // CreateRecorded passes no menu or id, so the ids are set afterwards.
    SetWindowLongA(left, GWL_ID, 1000);
    SetWindowLongA(right, GWL_ID, 1004);
    EXPECT_EQ(GetDlgItem(parent, 1004), right);
    EXPECT_EQ(GetDlgItem(parent, 7), nullptr);
    EXPECT_EQ(GetDlgCtrlID(left), 1000);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), left);
    EXPECT_EQ(GetWindow(left, GW_HWNDNEXT), right);
    EXPECT_EQ(GetWindow(right, GW_HWNDNEXT), nullptr);
    char name[32] = {};
    // The result counts the characters of "Recorder" without the terminating zero.
    EXPECT_EQ(GetClassNameA(left, name, sizeof name), 8);
    EXPECT_STREQ(name, "Recorder");
}

}

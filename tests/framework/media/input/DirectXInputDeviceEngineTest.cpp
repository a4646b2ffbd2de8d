/*
 * Checks the DirectX keyboard and mouse against a simulated DirectInput, which can hold keys, move
 * the mouse, lose its devices or fail a chosen call. The tests share one set-up: the engine hooks,
 * an exclusive window, the input device system with its DirectX engine, and the virtual clock. A
 * polling test changes the simulated state, calls Update for one poll and then reads what the
 * recording devices heard, what a filter saw or what the handle answers. Failed opens are judged
 * by their reports, innermost first, and by the number of live devices.
 */
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/media/input/DirectXInputDeviceEngine.h"
#include "framework/media/input/DirectXKeyboardHandle.h"
#include "framework/media/input/DirectXMouseHandle.h"
#include "framework/media/input/InputDeviceErrors.h"
#include "framework/media/input/InputDeviceSearchCriterion.h"
#include "framework/media/input/InputDeviceSystem.h"
#include "framework/media/input/Keyboard.h"
#include "framework/media/input/Mouse.h"

#include "tests/support/TimerFixture.h"
#include "tests/support/WindowMessages.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;
using namespace std::chrono_literals;

namespace {

// An instance handle made from a plain number, so that both hooks get the same non-null value.
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x400000);

// Writes down the key changes that reach a keyboard. Codes are written in decimal, so key 0x1E
// appears as "down 30".
class RecordingKeyboard : public Keyboard {
public:
    void OnKeyDown(std::uint32_t code) override { heard.push_back("down " + std::to_string(code)); }
    void OnKeyUp(std::uint32_t code) override { heard.push_back("up " + std::to_string(code)); }

    std::vector<std::string> heard;
};

// Writes down button changes and axis movements in one list, so that their order within a poll can
// be checked as well.
class RecordingMouse : public Mouse {
public:
    void OnButtonDown(std::uint32_t button) override { heard.push_back("down " + std::to_string(button)); }
    void OnButtonUp(std::uint32_t button) override { heard.push_back("up " + std::to_string(button)); }
    void OnAxisMoved(std::uint32_t axis, std::int32_t delta) override
    {
        heard.push_back("axis " + std::to_string(axis) + " " + std::to_string(delta));
    }

    std::vector<std::string> heard;
};

// Writes down every event a handle's poll gives, as "type code pressed" or "3 dx dy dz".
class EventLog : public InputDeviceFilter {
public:
    EventLog()
        : InputDeviceFilter(1)
    {
    }
    // The event comes by reference and is left as it is, so a test can log the events and still
    // compare what the device hears.
    void Filter(InputDeviceEvent& event) override
    {
        if (event.type == InputDeviceEvent::kMotion)
            seen.push_back("3 " + std::to_string(event.dx) + " " + std::to_string(event.dy) + " "
                + std::to_string(event.dz));
        else
            seen.push_back(std::to_string(event.type) + " " + std::to_string(event.code) + " "
                + std::to_string(event.pressed));
    }

    std::vector<std::string> seen;
};

// Reduces the logged device calls to device and operation. Results are left out; a test that needs
// them reads the calls themselves.
std::vector<std::string> Operations()
{
    std::vector<std::string> operations;
    for (auto const& call : plat::test::DirectInputDeviceCalls())
        operations.push_back(call.device + " " + call.operation);
    return operations;
}

// The engine as the multimedia application sets it up: the Win32 and DirectX hooks, the
// exclusive main window, the timer system on the virtual clock and the input device
// system with the DirectX engine.
class DirectXInputTest : public TimerFixture {
protected:
    DirectXInputTest()
        : TimerFixture("[clock]\nvirtual = true\n[display]\ndesktop = 320x240x32\n")
    {
    }

    // The order matters: the window needs its class and the hooks, and the devices need the
    // exclusive window when they open. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(Win32EngineHook::Install(kInstance));
        ASSERT_TRUE(Win32EngineHook::RegisterWindowClass(String("Quiltrix Window Class"), 0, nullptr, nullptr,
            nullptr, nullptr, String()));
        ASSERT_TRUE(CreateDirectXEngineHook(kInstance));
        m_window = std::make_unique<DirectXWindow>();
        // Set before the window is created; the devices later open on this window because it is
        // the exclusive one.
        m_window->SetExclusive(true);
        ASSERT_TRUE(m_window->Create(String("Main Window"), Point(0, 0), Point(64, 48), false, true, 0, WS_POPUP,
            nullptr, nullptr, true, true));
        m_inputSystem = CreateInputDeviceSystem(nullptr);
        m_inputEngine = CreateDirectXInputDeviceEngine(nullptr);
        ASSERT_NE(m_inputEngine, nullptr);
        ASSERT_TRUE(m_inputSystem->AddEngine(m_inputEngine));
        // Keyboard and Mouse find the system through the services, so it has to be set before a
        // test opens either.
        m_services.SetInputDeviceSystem(m_inputSystem);
        // Whatever the set-up reported is dropped, so that tests can compare the complete list of
        // reports.
        m_services.ClearReports();
    }

    // Takes the set-up down in reverse: the input system first, then the window, then the two
    // hooks.
    void TearDown() override
    {
        m_services.SetInputDeviceSystem(nullptr);
        DestroyResourceSystem(m_inputSystem);
        // With the system gone, its engine must have let go of devices and DirectInput alike. This
        // makes each test a check for leaks too.
        EXPECT_EQ(plat::test::LiveDirectInputDevices(), 0);
        EXPECT_EQ(plat::test::LiveDirectInputObjects(), 0);
        m_window.reset();
        DestroyDirectXEngineHook();
        Win32EngineHook::Uninstall();
    }

    // One update of the input device system after the clock moved on.
    void Update(std::chrono::milliseconds elapsed = 10ms)
    {
        // The clock moves first, so the poll already sees the new time.
        plat::test::AdvanceClock(elapsed);
        m_inputSystem->Update();
    }

    // Opens take the index by pointer, with null for no index. This is index 0, the one that the
    // engine accepts.
    std::int32_t const m_zero = 0;
    std::unique_ptr<DirectXWindow> m_window;
    InputDeviceSystem* m_inputSystem = nullptr;
    DirectXInputDeviceEngine* m_inputEngine = nullptr;
};

TEST_F(DirectXInputTest, TheFirstKeyboardAndMouseOpenOnTheExclusiveWindow)
{
    EXPECT_EQ(m_inputEngine->Id(), 0x1020001u);
    EXPECT_STREQ(m_inputEngine->Name().CStr(), "DirectX Input Device Engine");
    // Nothing starts DirectInput before the first open.
    EXPECT_TRUE(plat::test::DirectInputVersions().empty());

    RecordingKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open(&m_zero, nullptr));
    EXPECT_EQ(plat::test::DirectInputVersions(), std::vector<DWORD> { 0x0700 });
    // The calls of a successful open, in order. The last one reads the first state, which is how
    // keys that are already held count as down from the start. The test of failed steps goes
    // through the same eight operations.
    EXPECT_EQ(Operations(), (std::vector<std::string> { "Keyboard CreateDevice", "Keyboard QueryInterface",
        "Keyboard SetDataFormat", "Keyboard SetCooperativeLevel", "Keyboard Acquire", "Keyboard GetDeviceInfo",
        "Keyboard GetCapabilities", "Keyboard GetDeviceState" }));
    KeyboardHandle* handle = keyboard.GetKeyboardHandle();
    ASSERT_NE(handle, nullptr);
    String text;
    EXPECT_TRUE(handle->GetName(text));
    EXPECT_STREQ(text.CStr(), "Keyboard");
    EXPECT_TRUE(handle->GetDescription(text));
    EXPECT_STREQ(text.CStr(), "Not implemented!");
    EXPECT_TRUE(handle->IsAttached());
    EXPECT_FALSE(handle->HasForceFeedback());
    EXPECT_EQ(handle->GetKeyCount(), 256u);

    RecordingMouse mouse;
    // With neither an index nor a name the open is refused. Its reports are not the subject here,
    // so they are cleared before the list is checked at the end.
    ASSERT_TRUE(mouse.Open(nullptr, nullptr) == false);
    m_services.ClearReports();
    ASSERT_TRUE(mouse.Open(&m_zero, nullptr));
    MouseHandle* mouseHandle = mouse.GetMouseHandle();
    EXPECT_TRUE(mouseHandle->GetName(text));
    EXPECT_STREQ(text.CStr(), "Mouse");
    EXPECT_EQ(mouseHandle->GetButtonCount(), 4u);
    EXPECT_EQ(mouseHandle->GetAxisCount(), 3u);
    // The second keyboard by index shares the first.
    RecordingKeyboard second;
    ASSERT_TRUE(second.Open(&m_zero, nullptr));
    // The same handle means that no third device is made: the two live ones are the keyboard and
    // the mouse.
    EXPECT_EQ(second.Handle(), keyboard.Handle());
    EXPECT_EQ(plat::test::LiveDirectInputDevices(), 2);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectXInputTest, ANameOrAnotherIndexIsRefusedBeforeADeviceIsMade)
{
    std::int32_t const one = 1;
    String const name("Keyboard");
    struct Case {
        char const* what;
        std::int32_t const* index;
        String const* name;
    };
    // Only index 0 without a name opens a device. The last row shows that a name is refused even
    // beside a valid index.
    Case const cases[] = {
        { "index 1", &one, nullptr },
        { "a name", nullptr, &name },
        { "index 0 and a name", &m_zero, &name },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.what);
        InputDeviceSearchCriterion const criterion(InputDeviceSearchCriterion::kKeyboard, test.index, test.name);
        // The system is asked directly, with no Keyboard in between. The chain therefore ends with
        // the system's own report and has five entries, where a failed Keyboard or Mouse open adds
        // a sixth.
        EXPECT_EQ(m_inputSystem->Open(criterion, nullptr), nullptr);
        EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNotSupported },
            { InputDeviceEngineError::kOpenKeyboardFailed },
            { ResourceEngineError::kNewHandleFailed, "DirectX Input Device Engine" },
            { ResourceSystemError::kEngineOpenFailed, "DirectX Input Device Engine" },
            { ResourceSystemError::kOpenFailed, "Input Device System" } }));
    }
    // Not even CreateDevice was called, so the criterion is checked before DirectInput is asked
    // for a device.
    EXPECT_TRUE(plat::test::DirectInputDeviceCalls().empty());
}

TEST_F(DirectXInputTest, DevicesNeedTheExclusiveWindow)
{
    // Destroying the window leaves the DirectX hook without an exclusive window.
    m_window.reset();
    RecordingMouse mouse;
    EXPECT_FALSE(mouse.Open(&m_zero, nullptr));
    // The whole chain from the inside out: the cause, the engine's open, the new handle, the
    // system's view of its engine, the system's open and last the Mouse's own.
    EXPECT_TRUE(m_services.TakeReports({ { DirectXInputDeviceEngineError::kNoExclusiveWindow },
        { InputDeviceEngineError::kOpenMouseFailed },
        { ResourceEngineError::kNewHandleFailed, "DirectX Input Device Engine" },
        { ResourceSystemError::kEngineOpenFailed, "DirectX Input Device Engine" },
        { ResourceSystemError::kOpenFailed, "Input Device System" }, { ResourceSystemError::kOpenFailed } }));

    // An exclusive window that is not created yet has no window handle.
    DirectXWindow unborn;
    // Registered by hand, because this window is never created. The hook is given its address, so
    // it is released again below before unborn goes out of scope.
    ASSERT_TRUE(DirectXEngineHook::RegisterExclusiveWindow(&unborn));
    EXPECT_FALSE(mouse.Open(&m_zero, nullptr));
    EXPECT_EQ(m_services.Reports().front(), RecordedReport(DirectXInputDeviceEngineError::kNoWindowHandle));
    ASSERT_TRUE(DirectXEngineHook::ReleaseExclusiveWindow(&unborn));
    EXPECT_TRUE(plat::test::DirectInputDeviceCalls().empty());
}

TEST_F(DirectXInputTest, AJoystickIsRefusedAndLeavesNothingBehind)
{
    InputDeviceSearchCriterion const criterion(InputDeviceSearchCriterion::kJoystick, &m_zero, nullptr);
    EXPECT_EQ(m_inputSystem->Open(criterion, nullptr), nullptr);
    // The code is the one for a failed CreateDevice, yet the log below stays empty: the open ends
    // before a device call is made.
    EXPECT_EQ(m_services.Reports().front(), RecordedReport(DirectXInputDeviceEngineError::kCreateDeviceFailed));
    EXPECT_EQ(m_services.Reports()[1], RecordedReport(InputDeviceEngineError::kOpenJoystickFailed));
    // The system and the engine keep separate lists of handles. A failed open must leave nothing
    // in either, or a later open could find a handle without a device.
    EXPECT_TRUE(m_inputSystem->Handles().empty());
    EXPECT_TRUE(m_inputEngine->Handles().empty());
    EXPECT_EQ(m_inputEngine->FirstHandle(), nullptr);
    EXPECT_TRUE(plat::test::DirectInputDeviceCalls().empty());
    EXPECT_EQ(plat::test::LiveDirectInputDevices(), 0);
}

TEST_F(DirectXInputTest, EachFailedStepOfAnOpenHasItsCodeAndReleasesTheDevice)
{
    struct Case {
        char const* operation;
        ErrorId code;
    };
    // Listed in the order in which an open makes these calls, so each row gets one step further
    // than the row before it.
    Case const cases[] = {
        { "CreateDevice", DirectXInputDeviceEngineError::kCreateDeviceFailed },
        { "QueryInterface", DirectXInputDeviceEngineError::kNoDeviceInterface },
        { "SetDataFormat", DirectXInputDeviceEngineError::kSetDataFormatFailed },
        { "SetCooperativeLevel", DirectXInputDeviceEngineError::kSetCooperativeLevelFailed },
        { "Acquire", DirectXInputDeviceEngineError::kAcquireFailed },
        { "GetDeviceInfo", DirectXInputDeviceEngineError::kGetDeviceInfoFailed },
        { "GetCapabilities", DirectXInputDeviceEngineError::kGetCapabilitiesFailed },
        { "GetDeviceState", DirectXInputDeviceEngineError::kGetDeviceStateFailed },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.operation);
        // The failure is used up by one call. If it lasted, the failed CreateDevice of the first
        // row would stop the later rows before their own step.
        plat::test::FailDirectInputDeviceCall(test.operation, E_FAIL);
        RecordingKeyboard keyboard;
        EXPECT_FALSE(keyboard.Open(&m_zero, nullptr));
        ASSERT_FALSE(m_services.Reports().empty());
        // Only the two innermost reports are compared: the code of the failed step and that of the
        // keyboard open around it.
        EXPECT_EQ(m_services.Reports().front(), RecordedReport(test.code));
        EXPECT_EQ(m_services.Reports()[1], RecordedReport(InputDeviceEngineError::kOpenKeyboardFailed));
        m_services.ClearReports();
        // Holds for late failures too: when GetDeviceState fails, the device already exists and is
        // acquired, and the failed open still has to release it.
        EXPECT_EQ(plat::test::LiveDirectInputDevices(), 0);
        EXPECT_TRUE(m_inputSystem->Handles().empty());
    }

    // Without a timer system the timer does not open.
    m_services.SetTimerSystem(nullptr);
    RecordingMouse mouse;
    EXPECT_FALSE(mouse.Open(&m_zero, nullptr));
    // The first report comes from the attempt to open the timer, the second from the engine that
    // needed it. After that the chain is the usual one for a failed mouse open.
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoSystem },
        { DirectXInputDeviceEngineError::kTimerOpenFailed }, { InputDeviceEngineError::kOpenMouseFailed },
        { ResourceEngineError::kNewHandleFailed, "DirectX Input Device Engine" },
        { ResourceSystemError::kEngineOpenFailed, "DirectX Input Device Engine" },
        { ResourceSystemError::kOpenFailed, "Input Device System" }, { ResourceSystemError::kOpenFailed } }));
    EXPECT_EQ(plat::test::LiveDirectInputDevices(), 0);
    // Puts the base fixture's timer system back, so that the services are as the test found them.
    m_services.SetTimerSystem(m_system);
}

TEST_F(DirectXInputTest, ActivationFailuresHaveTheirCodes)
{
    // Fails the start of DirectInput itself, which comes before any device call, and only once:
    // the second open below succeeds without a reset.
    plat::test::FailDirectInputCreate(E_FAIL);
    RecordingKeyboard keyboard;
    EXPECT_FALSE(keyboard.Open(&m_zero, nullptr));
    auto const& reports = m_services.Reports();
    // The code is searched for because its place in the chain is not what this test is about.
    EXPECT_NE(std::find(reports.begin(), reports.end(), RecordedReport(DirectXInputDeviceEngineError::kCreateFailed)),
        reports.end());
    // After the failed start the engine must count as inactive, since that is what lets the next
    // open try again.
    EXPECT_FALSE(m_inputEngine->IsActive());
    m_services.ClearReports();
    // The next open starts DirectInput.
    EXPECT_TRUE(keyboard.Open(&m_zero, nullptr));
    EXPECT_NE(m_inputEngine->GetDirectInput(), nullptr);
}

TEST_F(DirectXInputTest, AKeyHeldOverThreePollsGoesDownAndUpOnce)
{
    RecordingKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open(&m_zero, nullptr));
    KeyboardHandle* handle = keyboard.GetKeyboardHandle();
    EventLog log;
    // The handle works with the address of log, and log is destroyed before keyboard. The filter
    // is therefore removed at the end of the test.
    handle->AddFilter(&log);

    plat::test::HoldKey(0x1E, true);
    Update();
    EXPECT_TRUE(handle->IsKeyDown(0x1E));
    EXPECT_FALSE(handle->IsKeyUp(0x1E));
    // The poll that finds the change also stamps it, so no time has passed yet.
    EXPECT_EQ(handle->GetTimeSinceKeyChange(0x1E), 0u);
    Update(20ms);
    Update(30ms);
    // 20 ms and 30 ms since the poll that saw the key go down. Polls in which the key is merely
    // still held do not restart the count.
    EXPECT_EQ(handle->GetTimeSinceKeyChange(0x1E), 50u);
    plat::test::HoldKey(0x1E, false);
    Update();
    EXPECT_EQ(keyboard.heard, (std::vector<std::string> { "down 30", "up 30" }));
    // An event "0 0 0" starts each of the four polls. The first adds the press of key 30, the next
    // two add nothing and the fourth adds the release, which makes six entries.
    EXPECT_EQ(log.seen, (std::vector<std::string> { "0 0 0", "1 30 1", "0 0 0", "0 0 0", "0 0 0", "1 30 0" }));
    EXPECT_TRUE(handle->IsKeyUp(0x1E));
    // Codes beyond the table are neither up nor down.
    EXPECT_FALSE(handle->IsKeyUp(256));
    EXPECT_FALSE(handle->IsKeyDown(256));
    // The table ends at code 255, and a code past it gives 0, the same answer as for a key that
    // has just changed.
    EXPECT_EQ(handle->GetTimeSinceKeyChange(300), 0u);
    handle->RemoveFilter(&log);
}

TEST_F(DirectXInputTest, KeysHeldAtOpenAreDownAndChangesComeInScanOrder)
{
    // Held before the open, so the first read takes it as the starting state. No "down 57" is
    // heard for it below.
    plat::test::HoldKey(0x39, true);
    RecordingKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open(&m_zero, nullptr));
    KeyboardHandle* handle = keyboard.GetKeyboardHandle();
    EXPECT_TRUE(handle->IsKeyDown(0x39));
    plat::test::HoldKey(0xC8, true);
    plat::test::HoldKey(0x1E, true);
    plat::test::HoldKey(0x39, false);
    Update();
    // The keys were changed in the order 200, 30, 57 but are heard by rising code, since a poll
    // compares the table from its start. Presses and releases are mixed in that one order.
    EXPECT_EQ(keyboard.heard, (std::vector<std::string> { "down 30", "up 57", "down 200" }));
}

TEST_F(DirectXInputTest, ALostDeviceIsAcquiredAndReadInTheSamePoll)
{
    RecordingKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open(&m_zero, nullptr));
    plat::test::HoldKey(0x10, true);
    plat::test::LoseDirectInputDevices();
    // The read in this poll finds the device lost, acquires it and reads again, so the press is
    // not put off to the next poll.
    Update();
    EXPECT_EQ(keyboard.heard, (std::vector<std::string> { "down 16" }));

    // A failed re-acquire ends the poll; the next one tries again.
    plat::test::HoldKey(0x10, false);
    plat::test::LoseDirectInputDevices();
    plat::test::FailDirectInputDeviceCall("Acquire", E_FAIL);
    Update();
    // Still only the press. The release is not lost, because the next poll compares with the last
    // state that was read and then finds key 16 up.
    EXPECT_EQ(keyboard.heard.size(), 1u);
    Update();
    EXPECT_EQ(keyboard.heard, (std::vector<std::string> { "down 16", "up 16" }));

    // The window system taking the focus loses the device too.
    plat::test::ClearDirectInputDeviceCalls();
    plat::test::Focus(m_window->Handle(), false);
    DispatchWaitingMessages();
    Update();
    auto const calls = plat::test::DirectInputDeviceCalls();
    // One poll in three calls: a read that finds the input lost, the acquire and a second read
    // that succeeds. Recovering in this way leaves no report.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].result, DIERR_INPUTLOST);
    EXPECT_EQ(calls[1].operation, "Acquire");
    EXPECT_EQ(calls[2].result, DI_OK);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectXInputTest, OneMotionEventCarriesEveryAxisAndTheMouseHearsTheAxesThatMoved)
{
    RecordingMouse mouse;
    ASSERT_TRUE(mouse.Open(&m_zero, nullptr));
    MouseHandle* handle = mouse.GetMouseHandle();
    EventLog log;
    handle->AddFilter(&log);

    // Moves x by 5 and the wheel by one step, which arrives as 120; y stays where it is.
    plat::test::MoveMouse(5, 0, 1);
    plat::test::HoldMouseButton(1, true);
    Update();
    // After the event that starts the poll comes one motion event with all three axes, then the
    // press of button 1. The mouse itself hears nothing of axis 1, as its delta is 0.
    EXPECT_EQ(log.seen, (std::vector<std::string> { "0 0 0", "3 5 0 120", "2 1 1" }));
    EXPECT_EQ(mouse.heard, (std::vector<std::string> { "axis 0 5", "axis 2 120", "down 1" }));
    EXPECT_TRUE(handle->IsButtonDown(1));

    // Without movement the last one stays.
    Update();
    // A poll without movement keeps the last delta and does not set it to 0, so a delta of 5 here
    // does not mean that the mouse moved in this poll.
    EXPECT_EQ(handle->GetAxisDelta(0), 5);
    EXPECT_TRUE(handle->HasAxisMoved(0));
    EXPECT_FALSE(handle->HasAxisMoved(1));
    plat::test::MoveMouse(-2, 7);
    Update();
    EXPECT_EQ(handle->GetAxisDelta(0), -2);
    // Positions add up the deltas: 5 and then -2 give 3 for x, while the wheel stays at 120
    // because the second move left it alone.
    EXPECT_EQ(handle->GetAxisPosition(0), 3);
    EXPECT_EQ(handle->GetAxisPosition(2), 120);
    // With false the position is made of the summed x and y axes and has nothing to do with the
    // screen; with true, below, it is where the pointer is.
    EXPECT_EQ(handle->GetPosition(false), Point(3, 7));

    // The screen position is the system pointer's.
    plat::test::MouseMove(m_window->Handle(), 12, 34);
    DispatchWaitingMessages();
    POINT client { 12, 34 };
    // The mouse message was given in client coordinates, so the expected point has to be converted
    // before it is compared.
    ClientToScreen(m_window->Handle(), &client);
    EXPECT_EQ(handle->GetPosition(true), Point(client.x, client.y));
    handle->RemoveFilter(&log);
}

TEST_F(DirectXInputTest, ButtonsAndAxesBeyondTheMouseLimitsAnswerNothing)
{
    struct Case {
        DWORD axes;
        DWORD buttons;
        std::uint32_t validButtons;
        std::uint32_t validAxes;
    };
    // A count of 0 wraps round to the full limit.
    Case const cases[] = {
        { 3, 4, 4, 3 },
        { 2, 2, 2, 2 },
        { 0, 0, 4, 3 },
        { 1, 1, 1, 1 },
        { 8, 8, 4, 3 },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(testing::Message() << test.axes << " axes, " << test.buttons << " buttons");
        // Set before the open, because that is when the capabilities are read. Each row opens a
        // new mouse, as the one before closes at the end of its pass.
        plat::test::SetMouseCapabilities(test.axes, test.buttons);
        // All four buttons are held whatever the row allows, so a false answer for a button comes
        // from the limit and not from its state.
        for (int button = 0; button < 4; ++button)
            plat::test::HoldMouseButton(button, true);
        RecordingMouse mouse;
        ASSERT_TRUE(mouse.Open(&m_zero, nullptr));
        MouseHandle* handle = mouse.GetMouseHandle();
        plat::test::MoveMouse(1, 1, 1);
        Update();
        // Runs past the largest limit of 4, so that buttons 4 and 5 are out of range in all rows.
        for (std::uint32_t button = 0; button < 6; ++button) {
            bool const valid = button < test.validButtons;
            EXPECT_EQ(handle->IsButtonDown(button), valid) << button;
            // False for two reasons: a valid button is held down, and one beyond the limit is
            // neither up nor down.
            EXPECT_FALSE(handle->IsButtonUp(button)) << button;
        }
        for (std::uint32_t axis = 0; axis < 4; ++axis) {
            bool const valid = axis < test.validAxes;
            // One move of 1 on each axis gives 1 for x and y and 120 for the wheel. The sum starts
            // at 0 with each open, so earlier rows do not add to it.
            EXPECT_EQ(handle->GetAxisPosition(axis), valid ? (axis == 2 ? 120 : 1) : 0) << axis;
            EXPECT_EQ(handle->HasAxisMoved(axis), valid) << axis;
        }
    }
}

TEST_F(DirectXInputTest, TheReservedOperationsAreNotSupported)
{
    RecordingKeyboard keyboard;
    RecordingMouse mouse;
    ASSERT_TRUE(keyboard.Open(&m_zero, nullptr));
    ASSERT_TRUE(mouse.Open(&m_zero, nullptr));
    // Each of the four calls fails with a report of its own, and the arguments play no part in the
    // result checked here.
    EXPECT_FALSE(keyboard.GetKeyboardHandle()->ReservedKeyOperation(1, 2));
    EXPECT_FALSE(mouse.GetMouseHandle()->ReservedButtonOperation(1, 2));
    EXPECT_FALSE(mouse.GetMouseHandle()->ReservedAxisOperation1(1, 2));
    EXPECT_FALSE(mouse.GetMouseHandle()->ReservedAxisOperation2(1, 2));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNotSupported },
        { ResourceSystemError::kNotSupported }, { ResourceSystemError::kNotSupported },
        { ResourceSystemError::kNotSupported } }));
}

TEST_F(DirectXInputTest, TheLastCloseReleasesTheDeviceAndDeactivatingReleasesDirectInput)
{
    {
        // The block ends the keyboard's life and with it the only use of the device, so the next
        // count must be 0.
        RecordingKeyboard keyboard;
        ASSERT_TRUE(keyboard.Open(&m_zero, nullptr));
        EXPECT_EQ(plat::test::LiveDirectInputDevices(), 1);
    }
    EXPECT_EQ(plat::test::LiveDirectInputDevices(), 0);
    auto const calls = plat::test::DirectInputDeviceCalls();
    // The device is given back before it is released, so this is the last operation in the log.
    EXPECT_EQ(calls.back().operation, "Unacquire");
    // Closing the device and letting go of DirectInput are separate steps. After this one the
    // engine has no DirectInput object, and TearDown has to cope with an engine that is already
    // inactive.
    EXPECT_TRUE(m_inputEngine->Deactivate());
    EXPECT_EQ(m_inputEngine->GetDirectInput(), nullptr);
    EXPECT_EQ(plat::test::LiveDirectInputObjects(), 0);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}

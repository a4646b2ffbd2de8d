/*
 * Checks the window layer over Win32: which handler call each message becomes, what the window
 * procedure answers, and how windows, dialogs, handlers and the installed hook appear and go away.
 * The fixture resets the platform, installs the hook and registers one window class before each of
 * its tests. Messages then go to a window either straight through WindowProc or by SendMessageA
 * and the message queue, and two recording handlers turn what arrives into lines of text to
 * compare. Errors are read back as reports from TestServices, so a test that provokes one has to
 * account for it. Order matters at the end: windows go before the hook, because uninstalling fails
 * while a window of its class exists.
 */
#include "framework/core/Win32EngineHook.h"
#include "framework/core/Win32Window.h"
#include "framework/core/Win32WindowEventHandler.h"

#include "tests/support/TestServices.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// A handler that writes every call as a line of text and answers the bool operations
// with a configured value.
class RecordingHandler : public Win32WindowEventHandler {
public:
    std::vector<std::string> calls;
    // Used for every bool operation that has no entry in answers. With true, creation and closing
    // go ahead, but a WM_SYSCOMMAND is swallowed, so tests that need the system's own handling
    // must override that one.
    bool answer = true;
    // Answers for single operations, in place of answer.
    std::map<std::string, bool> answers;
    // Runs inside the next call, once.
    std::function<void()> during;

    void OnActivate(WORD state, bool minimised, LPARAM other) override { Record("OnActivate", state, minimised, other); }
    void OnActivateApp(bool active, LPARAM thread) override { Record("OnActivateApp", active, thread); }
    void OnChar(WPARAM character, LPARAM data) override { Record("OnChar", character, data); }
    bool OnClose() override { return Answer("OnClose"); }
    void OnCommand(WORD notification, WORD id, LPARAM control) override { Record("OnCommand", notification, id, control); }
    // The parameter is a pointer that can differ from run to run, so only whether it is set is
    // written down. A normal creation gives "OnCreate 1".
    bool OnCreate(LPARAM create) override { return Answer("OnCreate", create != 0); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnDisplayChange(WPARAM bits, WORD width, WORD height) override { Record("OnDisplayChange", bits, width, height); }
    void OnEnterMenuLoop(bool popup) override { Record("OnEnterMenuLoop", popup); }
    void OnEnterSizeMove() override { Record("OnEnterSizeMove"); }
    bool OnEraseBackground(WPARAM dc) override { return Answer("OnEraseBackground", dc); }
    void OnExitMenuLoop(bool popup) override { Record("OnExitMenuLoop", popup); }
    void OnExitSizeMove() override { Record("OnExitSizeMove"); }
    void OnGetMinMaxInfo(LPARAM info) override { Record("OnGetMinMaxInfo", info); }
    bool OnInitDialog(WPARAM focus) override { return Answer("OnInitDialog", focus); }
    void OnKeyDown(WPARAM key, LPARAM data) override { Record("OnKeyDown", key, data); }
    void OnKeyUp(WPARAM key, LPARAM data) override { Record("OnKeyUp", key, data); }
    void OnMove(int x, int y) override { Record("OnMove", x, y); }
    void OnPaint(WPARAM dc) override { Record("OnPaint", dc); }
    bool OnPowerBroadcast(WPARAM event, LPARAM data) override { return Answer("OnPowerBroadcast", event, data); }
    void OnSetCursor(WPARAM window, WORD hitTest, WORD message) override { Record("OnSetCursor", window, hitTest, message); }
    void OnSize(WPARAM kind, WORD width, WORD height) override { Record("OnSize", kind, width, height); }
    void OnShowWindow(bool shown, LPARAM status) override { Record("OnShowWindow", shown, status); }
    bool OnSysCommand(WPARAM command, int x, int y) override { return Answer("OnSysCommand", command, x, y); }
    void OnSysKeyDown(WPARAM key, LPARAM data) override { Record("OnSysKeyDown", key, data); }
    void OnSysKeyUp(WPARAM key, LPARAM data) override { Record("OnSysKeyUp", key, data); }
    // The window handle is left out of the line here and in the four methods below, since its
    // value cannot be written into an expected string beforehand.
    void OnSystemMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record("OnSystemMessage", message, wParam, lParam);
    }
    void OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record("OnUserMessage", message, wParam, lParam);
    }
    void OnAppMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record("OnAppMessage", message, wParam, lParam);
    }
    void OnRegisteredMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record("OnRegisteredMessage", message, wParam, lParam);
    }
    void OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record("OnOtherMessage", message, wParam, lParam);
    }

private:
    // Builds one line from the name and the values, each after a space and as a signed decimal
    // number. Bools therefore come out as 0 or 1, and OnMove(-5, 7) gives "OnMove -5 7".
    template <class... Values>
    void Record(char const* name, Values... values)
    {
        std::string line = name;
        ((line += " " + std::to_string(static_cast<long long>(values))), ...);
        // The line is stored before the callback runs, so a callback that removes this handler or
        // sends another message still finds the call recorded, and nested calls come after it.
        calls.push_back(line);
        // Emptying the member before running the function makes it run once, even if the callback
        // causes another call to this handler. The local copy keeps the function alive while it
        // runs.
        if (auto const run = std::exchange(during, nullptr))
            run();
    }
    // Records the call first and chooses the answer afterwards, so a during callback can still
    // change what is returned. An entry in answers under the operation's name wins over answer.
    template <class... Values>
    bool Answer(char const* name, Values... values)
    {
        Record(name, values...);
        auto const found = answers.find(name);
        return found != answers.end() ? found->second : answer;
    }
};

// The layer set up as the multimedia application sets it up: the platform reset,
// the error system, the hook installed and its class registered.
class WindowLayerTest : public testing::Test {
protected:
    // Wraps the reset in a constructor so that it can run as part of member initialisation, ahead
    // of the members declared after it.
    struct Platform {
        explicit Platform(std::string const& settings) { plat::test::Reset(settings); }
    };

    // The settings text goes to the platform reset, which has to happen before SetUp installs the
    // hook. A derived fixture can pass its own text.
    explicit WindowLayerTest(std::string const& settings = {})
        : m_platform(settings)
    {
    }

    // The hook comes first because registering a class without one fails. Reports are cleared
    // last, so a test sees only those it causes itself.
    void SetUp() override
    {
        ASSERT_TRUE(Win32EngineHook::Install(reinterpret_cast<HINSTANCE>(0x400000)));
        ASSERT_TRUE(Win32EngineHook::RegisterWindowClass(String("Quiltrix Window Class"), CS_HREDRAW | CS_VREDRAW, nullptr,
            nullptr, nullptr, nullptr, String()));
        m_services.ClearReports();
    }

    // Deleting the windows first destroys those still alive. In the other order the class could
    // not be unregistered and Uninstall would fail. The check for a hook is needed because some
    // tests remove it themselves, and a further Uninstall would only file a report.
    void TearDown() override
    {
        m_windows.clear();
        if (Win32EngineHook::Installed() != nullptr)
            Win32EngineHook::Uninstall();
    }

    // A hidden window made through the hook, with two recording handlers.
    Win32Window& MakeWindow(Point position = Point(100, 50), Point size = Point(640, 480), DWORD style = WS_CAPTION)
    {
        // Each window is held by pointer, so the returned reference stays valid when the vector
        // grows. The address must not change anyway, as the native window stores it.
        m_windows.push_back(std::make_unique<Win32Window>());
        auto& window = *m_windows.back();
        // Both handlers are attached before Create, since they are asked during WM_CREATE. The
        // order of adding is also the order in which they are called.
        window.AddEventHandler(&m_first);
        window.AddEventHandler(&m_second);
        EXPECT_TRUE(window.Create(String("Main Window"), position, size, false, true, 0, style, nullptr, nullptr, false, false));
        // Creation itself records lines such as OnCreate, OnSize and OnMove. Dropping them lets a
        // test compare the whole list with just the calls it triggers.
        m_first.calls.clear();
        m_second.calls.clear();
        return window;
    }

    // The member order is deliberate: the platform is reset before the services are built.
    // Destruction runs the other way, so any remaining windows go while the handlers they point to
    // still exist.
    Platform m_platform;
    TestServices m_services;
    RecordingHandler m_first;
    RecordingHandler m_second;
    std::vector<std::unique_ptr<Win32Window>> m_windows;
};

// One message with everything expected of it. The same call text is expected from both handlers,
// even when the first one's answer could already settle the result.
struct DispatchRow {
    char const* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // What each handler records.
    char const* call;
    // The answers of the two handlers to a bool operation.
    bool first;
    bool second;
    // What WindowProc returns, and below it whether the default window procedure is called exactly
    // once or not at all.
    LRESULT result;
    bool reachesDefault;
};

// The base fixture is a plain test without a parameter, so the parameter interface is mixed in
// beside it. SetUp and TearDown still run for each row.
class WindowDispatchTest : public WindowLayerTest, public testing::WithParamInterface<DispatchRow> { };

// Calls WindowProc directly with default processing allowed, so no message queue is involved.
// Comparing whole lists also proves that each handler is called once and that no second operation
// is triggered.
TEST_P(WindowDispatchTest, CallsEveryHandlerAndAnswersAsSpecified)
{
    auto const& row = GetParam();
    Win32Window& window = MakeWindow();
    HWND const handle = window.Handle();
    m_first.answer = row.first;
    m_second.answer = row.second;
    // The counter is read just before the call and subtracted later, so default processing done
    // while the window was created does not count.
    std::size_t const defaults = plat::test::DefaultProcedureCalls();
    EXPECT_EQ(window.WindowProc(handle, row.message, row.wParam, row.lParam, true), row.result);
    EXPECT_EQ(m_first.calls, std::vector<std::string> { row.call });
    EXPECT_EQ(m_second.calls, std::vector<std::string> { row.call });
    EXPECT_EQ(plat::test::DefaultProcedureCalls() - defaults, row.reachesDefault ? 1u : 0u);
}

// As a decimal number this is 30 * 65536 + 1 = 1966081, which is the form the key rows expect in
// the recorded text.
constexpr LPARAM kKeyData = 0x001E0001;

// The rows fix how parameters are split and answers combined. Word halves are sign-extended for
// positions: 0xFFFB comes back as -5. WM_COMMAND holds 12 low and 3 high and is passed as 3, 12.
// SC_KEYMENU | 3 is 0xF103, and its low four bits are dropped to give 61696. One false is enough
// to refuse a close, a dialog or a power query, while one true is enough to claim an erase or a
// system command. The last rows test both sides of the limits 0x400, 0x8000, 0xC000 and 0x10000.
INSTANTIATE_TEST_SUITE_P(Messages, WindowDispatchTest,
    testing::Values(DispatchRow { "move, signed halves", WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 7), "OnMove -5 7", true, true, 0, true },
        DispatchRow { "size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), "OnSize 0 640 480", true, true, 0, true },
        DispatchRow { "activate", WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0x1234, "OnActivate 1 1 4660", true, true, 0, true },
        DispatchRow { "paint", WM_PAINT, 5, 0, "OnPaint 5", true, true, 0, true },
        DispatchRow { "close refused by one", WM_CLOSE, 0, 0, "OnClose", true, false, 0, false },
        DispatchRow { "erase by nobody", WM_ERASEBKGND, 9, 0, "OnEraseBackground 9", false, false, 0, false },
        DispatchRow { "erase by one", WM_ERASEBKGND, 9, 0, "OnEraseBackground 9", false, true, 1, false },
        DispatchRow { "show", WM_SHOWWINDOW, 1, 0, "OnShowWindow 1 0", true, true, 0, true },
        DispatchRow { "activate app", WM_ACTIVATEAPP, 0, 9, "OnActivateApp 0 9", true, true, 0, true },
        DispatchRow { "set cursor", WM_SETCURSOR, 0x55, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "OnSetCursor 85 1 512", true, true, 0, true },
        DispatchRow { "min-max info", WM_GETMINMAXINFO, 0, 77, "OnGetMinMaxInfo 77", true, true, 0, true },
        DispatchRow { "display change", WM_DISPLAYCHANGE, 16, MAKELPARAM(800, 600), "OnDisplayChange 16 800 600", true, true, 0, true },
        DispatchRow { "key down", WM_KEYDOWN, 'A', kKeyData, "OnKeyDown 65 1966081", true, true, 0, true },
        DispatchRow { "key up", WM_KEYUP, 'A', kKeyData, "OnKeyUp 65 1966081", true, true, 0, true },
        DispatchRow { "character", WM_CHAR, 'a', kKeyData, "OnChar 97 1966081", true, true, 0, true },
        DispatchRow { "system key down", WM_SYSKEYDOWN, 'A', kKeyData, "OnSysKeyDown 65 1966081", true, true, 0, true },
        DispatchRow { "system key up", WM_SYSKEYUP, 'A', kKeyData, "OnSysKeyUp 65 1966081", true, true, 0, true },
        DispatchRow { "init dialog refused", WM_INITDIALOG, 4, 0, "OnInitDialog 4", true, false, -1, false },
        DispatchRow { "command", WM_COMMAND, MAKEWPARAM(12, 3), 99, "OnCommand 3 12 99", true, true, 0, true },
        DispatchRow { "system command left alone", WM_SYSCOMMAND, SC_KEYMENU | 3, MAKELPARAM(static_cast<WORD>(-2), 5),
            "OnSysCommand 61696 -2 5", false, false, 0, true },
        DispatchRow { "system command swallowed", WM_SYSCOMMAND, SC_KEYMENU, 0, "OnSysCommand 61696 0 0", false, true, 0, false },
        DispatchRow { "enter menu loop", WM_ENTERMENULOOP, 1, 0, "OnEnterMenuLoop 1", true, true, 0, true },
        DispatchRow { "exit menu loop", WM_EXITMENULOOP, 0, 0, "OnExitMenuLoop 0", true, true, 0, true },
        DispatchRow { "power allowed", WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 1, "OnPowerBroadcast 0 1", true, true, TRUE, false },
        DispatchRow { "power refused", WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 1, "OnPowerBroadcast 0 1", true, false,
            BROADCAST_QUERY_DENY, false },
        DispatchRow { "enter size move", WM_ENTERSIZEMOVE, 0, 0, "OnEnterSizeMove", true, true, 0, true },
        DispatchRow { "exit size move", WM_EXITSIZEMOVE, 0, 0, "OnExitSizeMove", true, true, 0, true },
        DispatchRow { "mouse move", WM_MOUSEMOVE, MK_LBUTTON, 3, "OnSystemMessage 512 1 3", true, true, 0, true },
        DispatchRow { "last system message", 0x3FF, 1, 2, "OnSystemMessage 1023 1 2", true, true, 0, true },
        DispatchRow { "first user message", 0x400, 1, 2, "OnUserMessage 1024 1 2", true, true, 0, true },
        DispatchRow { "last user message", 0x7FFF, 1, 2, "OnUserMessage 32767 1 2", true, true, 0, true },
        DispatchRow { "first app message", 0x8000, 1, 2, "OnAppMessage 32768 1 2", true, true, 0, true },
        DispatchRow { "app message", 0x8001, 1, 2, "OnAppMessage 32769 1 2", true, true, 0, true },
        DispatchRow { "last app message", 0xBFFF, 1, 2, "OnAppMessage 49151 1 2", true, true, 0, true },
        DispatchRow { "first registered message", 0xC000, 1, 2, "OnRegisteredMessage 49152 1 2", true, true, 0, true },
        DispatchRow { "last registered message", 0xFFFF, 1, 2, "OnRegisteredMessage 65535 1 2", true, true, 0, true },
        DispatchRow { "other message", 0x10000, 1, 2, "OnOtherMessage 65536 1 2", true, true, 0, true }),
    [](auto const& info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique
        // within the suite. "move, signed halves" becomes move__signed_halves, so two rows that
        // differ only in punctuation would clash.
        std::string name = info.param.name;
        for (char& c : name) {
            // The cast keeps a negative char out of isalnum, for which such a value is undefined
            // behaviour.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// The last argument of WindowProc controls the fallback. With false, a message that would
// otherwise go on to the default procedure ends with 0, and the counter stays where it was.
TEST_F(WindowLayerTest, WithoutDefaultProcessingTheAnswerIsZero)
{
    Win32Window& window = MakeWindow();
    std::size_t const defaults = plat::test::DefaultProcedureCalls();
    EXPECT_EQ(window.WindowProc(window.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"), false), 0);
    EXPECT_EQ(plat::test::DefaultProcedureCalls(), defaults);
}

// Follows one window from creation to destruction and checks that the native window, the object
// and the hook's registry agree at both ends.
TEST_F(WindowLayerTest, CreateStoresTheWindowInLongZeroAndTheHandleInTheObject)
{
    Win32Window window;
    window.AddEventHandler(&m_first);
    ASSERT_TRUE(window.Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_CAPTION, nullptr,
        nullptr, false, false));
    ASSERT_NE(window.Handle(), nullptr);
    EXPECT_TRUE(window.CreatedByHook());
    EXPECT_EQ(GetWindowLongA(window.Handle(), 0), reinterpret_cast<LONG_PTR>(&window));
    // The outer position is (0, 0), but the move reports the client area's corner: a frame of 3
    // across, and 3 + 19 for frame and caption down, hence 3 and 22. The size is the client size,
    // because Create was told so.
    EXPECT_EQ(m_first.calls, (std::vector<std::string> { "OnCreate 1", "OnSize 0 640 480", "OnMove 3 22" }));
    EXPECT_TRUE(Win32EngineHook::Installed()->Windows().contains(&window));
    char title[32];
    GetWindowTextA(window.Handle(), title, sizeof title);
    EXPECT_STREQ(title, "Main Window");

    // An object holds one native window at a time. The second Create fails with a report and
    // leaves the first window in place, as the Destroy below still succeeds.
    EXPECT_FALSE(window.Create(String("Again"), Point(0, 0), Point(1, 1), false, false, 0, 0, nullptr, nullptr, false, false));
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kWindowExists } }));

    // The handle has to be copied now, since Destroy sets the object's own to null and IsWindow
    // needs the old value.
    HWND const handle = window.Handle();
    ASSERT_TRUE(window.Destroy());
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(Win32EngineHook::Installed()->Windows().contains(&window));
    EXPECT_FALSE(window.Destroy());
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kNoWindow } }));
}

// A single false from OnCreate cancels the creation, even with the show and foreground flags set.
// The object, the registry and the window system must all be left without a trace of it.
TEST_F(WindowLayerTest, ARefusedCreationLeavesNoWindow)
{
    Win32Window window;
    window.AddEventHandler(&m_first);
    window.AddEventHandler(&m_second);
    m_second.answer = false;
    EXPECT_FALSE(window.Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_CAPTION, nullptr,
        nullptr, true, true));
    // The exact match also shows that the first handler, which had agreed, gets no OnDestroy for
    // the cancelled window.
    EXPECT_EQ(m_first.calls, std::vector<std::string> { "OnCreate 1" }) << "every handler is asked";
    // The one failed call files the same error twice, and both reports are expected.
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kCreateFailed }, { Win32EngineHookError::kCreateFailed } }));
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_FALSE(window.CreatedByHook());
    EXPECT_TRUE(Win32EngineHook::Installed()->Windows().empty());
    // Searches by class name in the window system itself, because the handle is already null and
    // an empty registry would not reveal a native window left behind.
    EXPECT_EQ(FindWindowA("Quiltrix Window Class", nullptr), nullptr);
}

// The same window is closed twice with different answers. SendMessageA returns only after the
// handlers have run, so the results can be checked at once.
TEST_F(WindowLayerTest, CloseIsRefusedByOneHandlerOrDestroysTheWindow)
{
    Win32Window& window = MakeWindow();
    HWND const handle = window.Handle();
    m_second.answer = false;
    EXPECT_EQ(SendMessageA(handle, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(m_first.calls, std::vector<std::string> { "OnClose" });

    m_second.answer = true;
    m_first.calls.clear();
    SendMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(m_first.calls, (std::vector<std::string> { "OnClose", "OnDestroy" }));
    // The window left the registry on WM_DESTROY, without a second DestroyWindow.
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_TRUE(Win32EngineHook::Installed()->Windows().empty());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Covers the longer way to a close: the system command passes through the handlers, the default
// procedure turns it into WM_CLOSE, and that destroys the window.
TEST_F(WindowLayerTest, ACloseRequestFromTheWindowSystemReachesTheHandlers)
{
    Win32Window& window = MakeWindow();
    HWND const handle = window.Handle();
    // Only this operation is answered with false. Otherwise the command would be swallowed and no
    // WM_CLOSE would follow, while OnClose must keep its true for the window to go.
    m_first.answers["OnSysCommand"] = false;
    m_second.answers["OnSysCommand"] = false;
    plat::test::RequestClose(handle);
    MSG message {};
    // PeekMessageA returns zero once the queue is empty, which ends the loop. GetMessageA would
    // wait for another message instead.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    // 61536 is SC_CLOSE, 0xF060.
    EXPECT_EQ(m_first.calls, (std::vector<std::string> { "OnSysCommand 61536 0 0", "OnClose", "OnDestroy" }));
    EXPECT_FALSE(IsWindow(handle));
}

// With nobody to ask, the two ways of combining answers give opposite results: no handler claimed
// the erase, so it is 0, and no handler refused the suspend, so it is TRUE. Neither message
// reaches the default procedure.
TEST_F(WindowLayerTest, EraseBackgroundWithoutHandlersAnswersZeroWithoutTheDefault)
{
    Win32Window window;
    ASSERT_TRUE(window.Create(String("Bare"), Point(0, 0), Point(10, 10), false, false, 0, WS_POPUP, nullptr, nullptr, false, false));
    std::size_t const defaults = plat::test::DefaultProcedureCalls();
    EXPECT_EQ(SendMessageA(window.Handle(), WM_ERASEBKGND, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window.Handle(), WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
    EXPECT_EQ(plat::test::DefaultProcedureCalls(), defaults);
}

// Create takes position and size each as either outer or client values, and the rows cover the
// four combinations plus a menu. A client size of 640 x 480 becomes 640 + 2 * 3 = 646 wide and 480
// + 2 * 3 + 19 = 505 high, so from (100, 50) it ends at (746, 555). A client position moves the
// corner to 100 - 3 = 97 and 50 - 3 - 19 = 28. The menu adds 19 to the height, giving 574.
TEST_F(WindowLayerTest, CreateWindowRectangles)
{
    struct Row {
        char const* name;
        Point position;
        Point size;
        bool positionIsClient;
        bool sizeIsClient;
        HMENU menu;
        RECT outer;
    };
    auto* const menu = reinterpret_cast<HMENU>(0x77);
    // WS_CAPTION: a dialog frame of 3 and a caption of 19 (and a menu of 19).
    Row const rows[] = {
        { "the main window: client size, outer position", Point(100, 50), Point(640, 480), false, true, nullptr, { 100, 50, 746, 555 } },
        { "client size and client position", Point(100, 50), Point(640, 480), true, true, nullptr, { 97, 28, 743, 533 } },
        { "client position, outer size", Point(100, 50), Point(300, 200), true, false, nullptr, { 97, 28, 397, 228 } },
        { "both outer", Point(100, 50), Point(300, 200), false, false, nullptr, { 100, 50, 400, 250 } },
        { "client size with a menu", Point(100, 50), Point(640, 480), false, true, menu, { 100, 50, 746, 574 } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The window lives for one pass of the loop, so each row starts after the previous window
        // has been destroyed.
        Win32Window window;
        ASSERT_TRUE(window.Create(String("Main Window"), row.position, row.size, row.positionIsClient, row.sizeIsClient, 0,
            WS_CAPTION, nullptr, row.menu, false, false));
        RECT rect {};
        ASSERT_TRUE(GetWindowRect(window.Handle(), &rect));
        EXPECT_EQ(rect.left, row.outer.left);
        EXPECT_EQ(rect.top, row.outer.top);
        EXPECT_EQ(rect.right, row.outer.right);
        EXPECT_EQ(rect.bottom, row.outer.bottom);
        // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
        // Rows with an outer size have no client size to compare with.
        if (row.sizeIsClient) {
            ASSERT_TRUE(GetClientRect(window.Handle(), &rect));
            EXPECT_EQ(rect.right, row.size.x);
            EXPECT_EQ(rect.bottom, row.size.y);
        }
    }
}

// The last two arguments of Create are true here, and the window must end up both visible and
// active.
TEST_F(WindowLayerTest, ShowAndForegroundActivateTheNewWindow)
{
    Win32Window window;
    ASSERT_TRUE(window.Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_CAPTION, nullptr,
        nullptr, true, true));
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_EQ(GetActiveWindow(), window.Handle());
}

// A handler belongs to at most one window, and the link is cut from whichever side is deleted
// first.
TEST_F(WindowLayerTest, HandlersMoveBetweenWindowsAndLeaveWhenDeleted)
{
    Win32Window first;
    Win32Window second;
    // Numbers rise in the order in which the windows are constructed, before any native window
    // exists.
    EXPECT_LT(first.Number(), second.Number());
    auto handler = std::make_unique<RecordingHandler>();
    RecordingHandler other;
    first.AddEventHandler(handler.get());
    first.AddEventHandler(&other);
    // Adding the handler to a second window takes it out of the first one's list without a
    // separate remove, so only the other handler is left there.
    second.AddEventHandler(handler.get());
    EXPECT_FALSE(first.HasEventHandler(handler.get()));
    EXPECT_TRUE(second.HasEventHandler(handler.get()));
    EXPECT_EQ(handler->Window(), &second);
    EXPECT_EQ(first.EventHandlers().size(), 1u);

    // Deleting a handler that is still attached removes it from its window, which would otherwise
    // keep a dangling pointer.
    handler.reset();
    EXPECT_TRUE(second.EventHandlers().empty());

    first.RemoveEventHandler(&m_first);
    EXPECT_EQ(first.EventHandlers().size(), 1u) << "a handler that is not in the list changes nothing";
    {
        Win32Window third;
        third.AddEventHandler(&m_first);
        EXPECT_EQ(m_first.Window(), &third);
    }
    EXPECT_EQ(m_first.Window(), nullptr) << "a deleted window leaves its handlers detached";
}

// The list of handlers changes while a message is being passed along it. The walk must skip those
// already removed and survive the removal of the one it is calling.
TEST_F(WindowLayerTest, AHandlerThatRemovesAnotherDuringAMessageDoesNotBreakTheWalk)
{
    Win32Window& window = MakeWindow();
    auto third = std::make_unique<RecordingHandler>();
    // Added last, so the order of calls is first, second, third. The second is thus still waiting
    // for its turn when the first removes it.
    window.AddEventHandler(third.get());
    // The first handler deletes the second, and the third removes itself.
    m_first.during = [&] { window.RemoveEventHandler(&m_second); };
    third->during = [&] { window.RemoveEventHandler(third.get()); };
    SendMessageA(window.Handle(), WM_USER, 0, 0);
    EXPECT_EQ(m_first.calls.size(), 1u);
    EXPECT_TRUE(m_second.calls.empty()) << "a handler removed before its turn is not called";
    EXPECT_EQ(third->calls.size(), 1u);
    // Of the three handlers only the first remains, as the second and third were removed during
    // the message.
    EXPECT_EQ(window.EventHandlers().size(), 1u);
}

// Deleting the object is enough to destroy its native window. The handler still receives
// OnDestroy, so it must stay attached until the native window is gone.
TEST_F(WindowLayerTest, DeletingALiveWindowDestroysItWithoutReports)
{
    auto window = std::make_unique<Win32Window>();
    window->AddEventHandler(&m_first);
    ASSERT_TRUE(window->Create(String("Main Window"), Point(0, 0), Point(64, 48), false, true, 0, WS_CAPTION, nullptr,
        nullptr, false, false));
    HWND const handle = window->Handle();
    m_first.calls.clear();
    window.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(m_first.calls, std::vector<std::string> { "OnDestroy" });
    EXPECT_TRUE(Win32EngineHook::Installed()->Windows().empty());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// A dialog keeps the pointer to its object in DWL_USER, where an ordinary window uses long zero.
// Code that looks up the object from a handle has to know which kind it has.
TEST_F(WindowLayerTest, ModelessDialogsKeepTheirWindowInDwlUser)
{
    Win32Window dialog;
    dialog.AddEventHandler(&m_first);
    ASSERT_TRUE(dialog.CreateDialog(String("unused"), 0x10065, nullptr, true, false));
    ASSERT_NE(dialog.Handle(), nullptr);
    EXPECT_EQ(GetWindowLongA(dialog.Handle(), DWL_USER), reinterpret_cast<LONG_PTR>(&dialog));
    // Only the first line is compared, since showing and activating the dialog may add further
    // calls after it.
    EXPECT_EQ(m_first.calls.front(), "OnInitDialog 0");
    EXPECT_EQ(GetActiveWindow(), dialog.Handle());
    EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
    EXPECT_FALSE(dialog.CreateDialog(String("again"), 101, nullptr, false, false));
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kWindowExists } }));
    EXPECT_TRUE(dialog.Destroy());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Each of the five operations fails and files exactly one report, with the same code from
// ResourceEngineHookError. Create adds no kCreateFailed of its own in this case.
TEST_F(WindowLayerTest, WithoutAHookNothingIsCreatedOrDestroyed)
{
    ASSERT_TRUE(Win32EngineHook::Uninstall());
    m_services.ClearReports();
    Win32Window window;
    EXPECT_FALSE(window.Create(String("x"), Point(0, 0), Point(1, 1), false, false, 0, 0, nullptr, nullptr, false, false));
    EXPECT_FALSE(window.CreateDialog(String("x"), 1, nullptr, false, false));
    EXPECT_FALSE(Win32EngineHook::RegisterWindowClass(String("c"), 0, nullptr, nullptr, nullptr, nullptr, String()));
    EXPECT_FALSE(Win32EngineHook::DestroyWindow(&window));
    EXPECT_FALSE(Win32EngineHook::Uninstall());
    auto const notInstalled = RecordedReport(ResourceEngineHookError::kNotInstalled);
    EXPECT_TRUE(m_services.TakeReports({ notInstalled, notInstalled, notInstalled, notInstalled, notInstalled }));
}

// A false from Uninstall does not mean that the hook is still there: the reports are filed, yet
// Installed() is null afterwards. The native window and its object go on working without it.
TEST_F(WindowLayerTest, WindowsOutliveTheHook)
{
    Win32Window& window = MakeWindow();
    HWND const handle = window.Handle();
    // The class cannot go while a window of it exists, as on Windows.
    EXPECT_FALSE(Win32EngineHook::Uninstall());
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kUnregisterClassFailed },
        { ResourceEngineHookError::kUninstallRefused } }));
    EXPECT_EQ(Win32EngineHook::Installed(), nullptr);
    EXPECT_TRUE(IsWindow(handle));
    // A later WM_DESTROY finds no hook and only clears the handle.
    DestroyWindow(handle);
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_EQ(m_first.calls, std::vector<std::string> { "OnDestroy" });
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Adds nothing to the fixture and only groups the hook's tests under their own suite name. They
// also start with a hook installed and a class registered.
class Win32EngineHookTest : public WindowLayerTest { };

// The second call passes a different instance, so the last check would notice if it had replaced
// the value in the existing hook.
TEST_F(Win32EngineHookTest, ASecondInstallFailsAndKeepsTheFirstHook)
{
    auto* const first = Win32EngineHook::Installed();
    EXPECT_FALSE(Win32EngineHook::Install(reinterpret_cast<HINSTANCE>(0x500000)));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineHookError::kAlreadyInstalled } }));
    EXPECT_EQ(Win32EngineHook::Installed(), first);
    EXPECT_EQ(first->Instance(), reinterpret_cast<HINSTANCE>(0x400000));
}

// Goes through the failures in sequence, with each step relying on the state left by the one
// before.
TEST_F(Win32EngineHookTest, ClassRegistrationAndInstallFailures)
{
    // A hook holds one class, and SetUp has already registered it. Another is refused even under a
    // new name.
    EXPECT_FALSE(Win32EngineHook::RegisterWindowClass(String("Second"), 0, nullptr, nullptr, nullptr, nullptr, String()));
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kClassRegistered } }));
    ASSERT_TRUE(Win32EngineHook::Uninstall());

    // The refused install files the precise cause first and the general refusal after it, and
    // leaves no hook behind, so the later Install can succeed.
    EXPECT_FALSE(Win32EngineHook::Install(nullptr));
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kNoInstance }, { ResourceEngineHookError::kInstallRefused } }));
    EXPECT_EQ(Win32EngineHook::Installed(), nullptr);

    // A class of the same name registered outside the hook makes the registration fail.
    WNDCLASSEXA taken {};
    // RegisterClassExA rejects a structure whose size field is not set.
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = "Taken";
    ASSERT_NE(RegisterClassExA(&taken), 0);
    ASSERT_TRUE(Win32EngineHook::Install(reinterpret_cast<HINSTANCE>(0x400000)));
    // Windows compares class names without regard to case, so "TAKEN" collides with "Taken".
    EXPECT_FALSE(Win32EngineHook::RegisterWindowClass(String("TAKEN"), 0, nullptr, nullptr, nullptr, nullptr, String()));
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kRegisterClassFailed } }));
    Win32Window window;
    // The hook is installed, but its class registration has just failed. Create therefore reports
    // the missing class and then its own failure.
    EXPECT_FALSE(window.Create(String("x"), Point(0, 0), Point(1, 1), false, false, 0, 0, nullptr, nullptr, false, false));
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kClassNotRegistered }, { Win32EngineHookError::kCreateFailed } }));
}

// The object exists but was never created as a window, so it is not in the registry, and the hook
// reports that instead of passing a null handle on.
TEST_F(Win32EngineHookTest, TheHookDestroysOnlyWindowsOfItsRegistry)
{
    Win32Window stranger;
    EXPECT_FALSE(Win32EngineHook::DestroyWindow(&stranger));
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kNoWindow } }));
}

// A version as written in the platform settings, and whether it belongs to the NT family.
struct VersionRow {
    char const* version;
    bool windowsNT;
};

// Does not use the window fixture, whose SetUp would install the hook before the test could set a
// version.
class Win32EngineHookVersionTest : public testing::TestWithParam<VersionRow> { };

TEST_P(Win32EngineHookVersionTest, InstallTellsTheWindowsFamily)
{
    // For the first row the settings text is a [system] section with the line "version = NT 5.1".
    // It has to be in place before Install, after which the flag is read.
    plat::test::Reset(std::string("[system]\nversion = ") + GetParam().version + "\n");
    TestServices services;
    ASSERT_TRUE(Win32EngineHook::Install(reinterpret_cast<HINSTANCE>(0x400000)));
    EXPECT_EQ(Win32EngineHook::IsWindowsNT, GetParam().windowsNT);
    // There is no TearDown here, so the test removes the hook itself. Otherwise the next row's
    // Install could find one already installed.
    EXPECT_TRUE(Win32EngineHook::Uninstall());
}

// Two versions from each family, so neither result of the flag can come from a constant.
INSTANTIATE_TEST_SUITE_P(Versions, Win32EngineHookVersionTest,
    testing::Values(VersionRow { "NT 5.1", true }, VersionRow { "NT 4.0", true }, VersionRow { "98", false }, VersionRow { "95", false }));

}

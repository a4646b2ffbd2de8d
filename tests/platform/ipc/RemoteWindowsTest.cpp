// Windows across processes: the test forks itself, and the child makes a window that the
// parent finds, posts to and sends to.

#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The numbers lie above WM_USER, in the range that may cross between processes. WM_USER itself
// tells the child to quit.
constexpr UINT kAdd = WM_USER + 1;
constexpr UINT kAskBack = WM_USER + 2;
constexpr UINT kAnswerBack = WM_USER + 3;

// The parent's window, which the child sends to while its own send is served.
HWND s_parentWindow = nullptr;

// Runs in the child. Its exit code tells the parent what happened: the wParam of a WM_USER
// message, or 99 if the window was destroyed.
LRESULT CALLBACK ChildProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_USER:
        PostQuitMessage(static_cast<int>(wParam));
        return 0;
    case kAdd:
        return static_cast<LRESULT>(wParam) + lParam;
    // The child sends to the parent while the parent waits for this very reply, so the parent must
    // serve the inner send or both would wait. For wParam 21 the parent answers 42 and the result
    // is 142; -1 means that the parent's window was not found.
    case kAskBack: {
        HWND const parent = FindWindowA("Parent Class", "Parent");
        return parent != nullptr ? SendMessageA(parent, kAnswerBack, wParam, 0) + 100 : -1;
    }
    case WM_DESTROY:
        PostQuitMessage(99);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAnswerBack)
        return static_cast<LRESULT>(wParam) * 2;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The result of the registration is not looked at: without a class the creation fails, and callers
// test for a null window.
HWND MakeWindow(char const* className, char const* title, WNDPROC procedure)
{
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// Pumps until WM_QUIT; its code is the child's exit code.
int Pump()
{
    MSG message {};
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0)
        DispatchMessageA(&message);
    // GetMessageA returns 0 for WM_QUIT and -1 for an error. 200 marks the error, as 201 marks a
    // child that could not make its window.
    return got == 0 ? static_cast<int>(message.wParam) : 200;
}

class RemoteWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_runtime = m_drives.Root() / "run";
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + m_runtime.string());
        // Limits how long a send waits for its reply. The test with a receiver that does not pump
        // measures against these 400 milliseconds.
        m_drives.AddSetting("send_timeout_ms = 400");
        m_drives.Apply();
    }

    // A child with the window "Quiltrix Mutex Window Class" / "Vorlund" that says it is
    // ready, then pumps, or waits for the parent's word without pumping.
    ChildProcess StartChild(bool pumps)
    {
        std::string const settings = m_drives.SettingsText();
        return ChildProcess([settings, pumps](ChildProcess::Side const& side) {
            // The child starts its platform state afresh with the parent's settings. Both then use
            // the same runtime folder, through which they find each other's windows. This has to
            // come before the window is made.
            plat::test::Reset(settings);
            if (MakeWindow("Quiltrix Mutex Window Class", "Vorlund", ChildProcedure) == nullptr)
                return 201;
            // The window exists by now, so the parent can look for it as soon as WaitUntilReady
            // returns.
            side.Ready();
            if (!pumps) {
                side.WaitForParent();
                return 0;
            }
            return Pump();
        });
    }

    // The letters differ in case from those the child used, so each search also checks that case
    // is ignored.
    static HWND FindChildWindow() { return FindWindowA("quiltrix MUTEX window class", "VORLUND"); }

    // Counts the window entries by the first letter of their names, since the folder also holds
    // the channel sockets, whose names begin with p. It throws if the folder does not exist.
    std::size_t EntryCount() const
    {
        std::size_t count = 0;
        for (auto const& item : fs::directory_iterator(m_runtime / "windows"))
            count += item.path().filename().string().front() == 'w';
        return count;
    }

    TemporaryDrives m_drives;
    fs::path m_runtime;
};

TEST_F(RemoteWindowsTest, FindsAnotherProcesssWindowByClassAndTitleInAnyCase)
{
    std::string const settings = m_drives.SettingsText();
    // Parent and child go in step: each Tell lets the child past one WaitForParent, and each
    // WaitUntilReady waits for the Ready after the change. Without this the parent might search
    // before the title or the window has changed.
    ChildProcess child([settings](ChildProcess::Side const& side) {
        plat::test::Reset(settings);
        HWND const window = MakeWindow("Quiltrix Window Class", "Vorlund", ChildProcedure);
        side.Ready();
        side.WaitForParent();
        SetWindowTextA(window, "Vorlund - Level 2");
        side.Ready();
        side.WaitForParent();
        DestroyWindow(window);
        side.Ready();
        // The child stays alive here while the parent checks that the entry is gone, so the
        // removal must come from DestroyWindow and not from the end of the process.
        side.WaitForParent();
        return 0;
    });
    ASSERT_TRUE(child.WaitUntilReady());
    HWND const found = FindWindowA("QUILTRIX WINDOW CLASS", "vorlund");
    ASSERT_NE(found, nullptr);
    // The handle of another process's window has the owner's process id in its upper 32 bits.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(found) >> 32, static_cast<std::uintptr_t>(child.Pid()));
    EXPECT_TRUE(IsWindow(found));
    // A null class or title matches anything, so either one alone finds the window.
    EXPECT_EQ(FindWindowA(nullptr, "Vorlund"), found);
    EXPECT_EQ(FindWindowA("Quiltrix Window Class", nullptr), found);
    EXPECT_EQ(FindWindowA("Other Class", nullptr), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "Vorlund - Level 2"), nullptr);

    // The title is kept current.
    child.Tell();
    ASSERT_TRUE(child.WaitUntilReady());
    EXPECT_EQ(FindWindowA(nullptr, "Vorlund"), nullptr);
    // The new title leads to the same handle as before.
    EXPECT_EQ(FindWindowA("Quiltrix Window Class", "vorlund - level 2"), found);

    // A destroyed window leaves no entry.
    child.Tell();
    ASSERT_TRUE(child.WaitUntilReady());
    EXPECT_EQ(FindWindowA("Quiltrix Window Class", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(found));
    EXPECT_EQ(EntryCount(), 0u);
    child.Tell();
    EXPECT_EQ(child.Wait(), 0);

    // This process's own windows come first and keep their plain handles.
    HWND const own = MakeWindow("Quiltrix Window Class", "Vorlund", ParentProcedure);
    EXPECT_EQ(FindWindowA("quiltrix window class", "VORLUND"), own);
}

TEST_F(RemoteWindowsTest, APostReachesTheReceiversPump)
{
    ChildProcess child = StartChild(true);
    ASSERT_TRUE(child.WaitUntilReady());
    HWND const window = FindChildWindow();
    ASSERT_NE(window, nullptr);
    // Messages that carry pointers or handles do not cross.
    for (UINT const message : { WM_SETTEXT, WM_GETTEXT, WM_CREATE, WM_PAINT, WM_USER - 1 }) {
        // Clearing the error first shows that the refused post set it. A refusal leaves the
        // child's window untouched, which the post after the loop relies on.
        SetLastError(0);
        EXPECT_FALSE(PostMessageA(window, message, 0, 0)) << message;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(SendMessageA(window, message, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The child's procedure turns this into PostQuitMessage(42), so the exit code proves that the
    // message and its wParam arrived.
    ASSERT_TRUE(PostMessageA(window, WM_USER, 42, 0));
    EXPECT_EQ(child.Wait(), 42);
}

TEST_F(RemoteWindowsTest, ASendWaitsForTheReplyAndServesSendsMeanwhile)
{
    // The window is made before the child starts, because the child looks it up by class and title
    // when it handles kAskBack.
    s_parentWindow = MakeWindow("Parent Class", "Parent", ParentProcedure);
    ChildProcess child = StartChild(true);
    ASSERT_TRUE(child.WaitUntilReady());
    HWND const window = FindChildWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, kAdd, 40, 2), 42);
    // The negative number travels out as lParam and back as the reply, and must keep its sign both
    // ways.
    EXPECT_EQ(SendMessageA(window, kAdd, 0, -5), -5);
    EXPECT_EQ(SendMessageA(window, WM_NULL, 0, 0), 0);
    // The child sends back to this process's window while this process waits.
    EXPECT_EQ(SendMessageA(window, kAskBack, 21, 0), 142);
    // WM_CLOSE destroys the window in the child's default procedure.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    // Destroying the window brings WM_DESTROY to ChildProcedure, which quits with 99.
    EXPECT_EQ(child.Wait(), 99);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(RemoteWindowsTest, AReceiverThatDoesNotPumpNeverHangsItsSender)
{
    ChildProcess child = StartChild(false);
    ASSERT_TRUE(child.WaitUntilReady());
    HWND const window = FindChildWindow();
    ASSERT_NE(window, nullptr);
    auto const start = Clock::now();
    SetLastError(0);
    // With a pumping receiver the answer would be 2. A 0 could also be a real answer, so the last
    // error is what tells a timeout.
    EXPECT_EQ(SendMessageA(window, kAdd, 1, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    auto const waited = Clock::now() - start;
    // The lower bound is the configured timeout. The upper one is generous enough for a busy
    // machine and still catches a send that hangs.
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));

    // Posts fill its channel and then fail at once.
    BOOL posted = TRUE;
    // The count ends the loop if the channel does not fill up; posted is then still true and the
    // test fails instead of running on.
    int count = 0;
    for (; posted && count < 100000; ++count)
        posted = PostMessageA(window, WM_USER, 0, 0);
    EXPECT_FALSE(posted);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    // A send to a full channel times out as well.
    SetLastError(0);
    EXPECT_EQ(SendMessageA(window, kAdd, 1, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    // Lets the child leave WaitForParent and end normally with 0.
    child.Tell();
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(RemoteWindowsTest, ADeadOwnersEntryOrAReusedIdIsNoWindow)
{
    ChildProcess child = StartChild(false);
    ASSERT_TRUE(child.WaitUntilReady());
    HWND const window = FindChildWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(EntryCount(), 1u);

    // Killed, the child leaves its entry behind; before it is reaped it is a zombie.
    child.Kill();
    // The signal takes effect a little after Kill returns, so the test polls for up to five
    // seconds. The child is not reaped before the Wait further down, so IsWindow has to see that a
    // zombie owns no window.
    auto const deadline = Clock::now() + std::chrono::seconds(5);
    while (IsWindow(window) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindChildWindow(), nullptr);
    // The killed child could not remove its entry, so the searching process has to do it.
    EXPECT_EQ(EntryCount(), 0u) << "the stale entry is removed";
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    child.Wait();

    // An entry of a live process that started at another time: its id was reused.
    pid_t const other = getppid();
    // An entry's file name has the process id and the window in hexadecimal: 10020 is the 65568
    // given inside the file.
    std::string const name = "w" + std::to_string(other) + "-10020";
    // The class and the title match what is searched for and the process is alive, so the start
    // time of 1 is the one thing that can rule the entry out. The search removes the file as well.
    WriteTestFile(m_runtime / "windows" / name,
        "vorlund window entry 1\npid=" + std::to_string(other)
            + "\nstart=1\nwindow=65568\nclass=Quiltrix Mutex Window Class\ntitle=Vorlund\nvisible=0\nenabled=1\n");
    EXPECT_EQ(FindChildWindow(), nullptr);
    EXPECT_FALSE(fs::exists(m_runtime / "windows" / name));
}

TEST_F(RemoteWindowsTest, RecordsFromOtherUsersOrNotWholeAreDropped)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "sending as another user needs a privileged run";
    HWND const window = MakeWindow("Parent Class", "Parent", ParentProcedure);
    ASSERT_NE(window, nullptr);
    // A process receives its records on a datagram socket beside the window entries, named by its
    // process id.
    std::string const socketPath = (m_runtime / "windows" / ("p" + std::to_string(getpid()) + ".sock")).string();
    ASSERT_TRUE(fs::exists(socketPath));

    ChildProcess child([socketPath, window](ChildProcess::Side const& side) {
        // The child writes to the socket directly, past PostMessageA, to send what that call would
        // not. A datagram socket keeps each send apart as one record.
        int const descriptor = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        // The connection is made before the child changes its user, since the other user could not
        // reach a socket in the private folder.
        if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return 1;
        // A well-formed post of WM_USER: magic, length 40, kind 1 (post), the window.
        unsigned char record[40] {};
        std::uint32_t const magic = 0x4D574C56;
        std::uint16_t const length = 40;
        std::uint16_t const kind = 1;
        // A window of the receiving process has a plain handle without a process id on top, so the
        // lower 32 bits name it fully.
        auto const local = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
        std::uint32_t const message = WM_USER;
        std::memcpy(record, &magic, 4);
        std::memcpy(record + 4, &length, 2);
        std::memcpy(record + 6, &kind, 2);
        std::memcpy(record + 12, &local, 4);
        std::memcpy(record + 16, &message, 4);
        // The same user: one good record, one short, one too long.
        if (send(descriptor, record, sizeof record, 0) != 40 || send(descriptor, record, 39, 0) != 39)
            return 2;
        unsigned char longer[41] {};
        std::memcpy(longer, record, 40);
        send(descriptor, longer, sizeof longer, 0);
        // Another user: the connected socket still reaches the channel.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            return 3;
        // The group was changed before the user, because the process loses the right to change its
        // group along with its privileged user id. The record is the good one from before, so the
        // sender is the only thing that differs.
        if (send(descriptor, record, sizeof record, 0) != 40)
            return 4;
        side.Ready();
        return 0;
    });
    ASSERT_TRUE(child.WaitUntilReady());
    // The child has ended, so everything it sent is waiting in the channel before the first
    // message is fetched.
    ASSERT_EQ(child.Wait(), 0);
    MSG message {};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_REMOVE)) << "the other user's post was dropped";
    // The three are the record of 39 bytes, the one of 41 bytes and the whole one from the other
    // user.
    EXPECT_EQ(plat::test::DroppedChannelRecords(), 3u);
}

TEST_F(RemoteWindowsTest, EntriesAreWrittenOnlyInAPrivateRuntimeFolder)
{
    fs::create_directory(m_runtime);
    // The folder is opened to others before the window is made, because making the window is what
    // would write an entry.
    chmod(m_runtime.c_str(), 0777);
    HWND const window = MakeWindow("Parent Class", "Parent", ParentProcedure);
    ASSERT_NE(window, nullptr) << "the window itself works";
    EXPECT_FALSE(fs::exists(m_runtime / "windows"));
    // The process finds its own window without any entry on disk.
    EXPECT_EQ(FindWindowA("Parent Class", "Parent"), window);
}

}

// The launcher's start and its window: single instance, refusal beside the other
// programs, geometry, background, description box, the installed test and the Run value.

#include "tests/launcher/LauncherFixture.h"

#include "launcher/LauncherApp.h"

#include <plat/test.h>
#include <win32/registry.h>
#include <win32/shell.h>

#include <chrono>
#include <thread>

namespace {

// Checks when the launcher opens at all and what its window then looks like. Whether it opened is
// read from RunLauncher's result: 0 steps means that no dialog came up to take one, 1 that a
// single step ran. Most tests copy what they need out of the dialog inside a step and compare it
// afterwards, because the dialog is gone once RunLauncher returns. Apply comes before each
// launcher run whose settings, registry or windows must start afresh.
class LauncherWindowTest : public LauncherFixture { };

TEST_F(LauncherWindowTest, TheWindowIsCentredWithItsButtonsBackgroundAndDescription)
{
    Apply();
    RECT window {};
    RECT client {};
    std::vector<RECT> buttons;
    plat::test::PresentedFrame frame;
    char caption[64] = {};
    bool awake = false;
    EXPECT_EQ(RunLauncher({ [&] {
        HWND const dialog = Dialog().m_hWnd;
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        GetWindowTextA(dialog, caption, sizeof caption);
        for (int const id : { 1000, 1008, 1002, 1005, 1004 }) {
            RECT rect {};
            GetWindowRect(ButtonWindow(id), &rect);
            POINT corner { rect.left, rect.top };
            ScreenToClient(dialog, &corner);
            // Only the corner is converted to client coordinates; width and height are taken from
            // the screen rectangle, where they are the same.
            buttons.push_back(RECT { corner.x, corner.y, corner.x + rect.right - rect.left, corner.y + rect.bottom - rect.top });
        }
        frame = plat::test::Frame(dialog);
        awake = plat::test::KeptAwake();
    } }), 1u);
    EXPECT_EQ(window.left, 259);
    EXPECT_EQ(window.top, 146);
    EXPECT_EQ(window.right - window.left, 505);
    EXPECT_EQ(window.bottom - window.top, 477);
    EXPECT_EQ(client.right, 499);
    EXPECT_EQ(client.bottom, 452);
    EXPECT_STREQ(caption, "Ravo Kinetra Launcher");
    // The buttons are 37 apart and 30 high, which leaves a gap of 7 between them.
    int const tops[] = { 236, 273, 310, 347, 384 };
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].left, 28) << i;
        EXPECT_EQ(buttons[i].top, tops[i]) << i;
        EXPECT_EQ(buttons[i].right - buttons[i].left, 210) << i;
        EXPECT_EQ(buttons[i].bottom - buttons[i].top, 30) << i;
    }
    EXPECT_TRUE(awake);
    // The request to stay awake must end with the dialog; it held while the step ran.
    EXPECT_FALSE(plat::test::KeptAwake());

    // The background's gradient, the black description box, and yellow text in it.
    ASSERT_EQ(frame.width, 499);
    EXPECT_EQ(frame.At(0, 0) & 0xFFFFFF, 0x000040u);
    // The mask drops the top byte. Red is half of x and green half of y, over a constant blue of
    // 0x40: at (260, 200) that is 130 and 100, at (0, 0) both are 0.
    EXPECT_EQ(frame.At(260, 200) & 0xFFFFFF, static_cast<std::uint32_t>(130 << 16 | 100 << 8 | 0x40));
    // The box runs from (282, 222) to (476, 432) inclusive; (477, 433) is the first point past its
    // lower right corner and shows the background again.
    EXPECT_EQ(frame.At(282, 222) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.At(476, 432) & 0xFFFFFF, 0u);
    EXPECT_NE(frame.At(477, 433) & 0xFFFFFF, 0u);
    std::size_t yellow = 0;
    // Scans the box 5 pixels in from each edge, x 287 to 471 and y 227 to 427. Counting exact
    // yellow with a low threshold leaves room for the blended edges of antialiased letters.
    for (int y = 227; y < 428; ++y) {
        for (int x = 287; x < 472; ++x)
            yellow += (frame.At(x, y) & 0xFFFFFF) == 0xFBF253u ? 1 : 0;
    }
    EXPECT_GT(yellow, 50u);
}

TEST_F(LauncherWindowTest, AMissingBackgroundLeavesOnlyThePictureOut)
{
    // The picture is removed before the launcher starts; size, installed test and icon must not
    // depend on it, and no message box may report it.
    std::filesystem::remove(disc / "bitmap.bmp");
    Apply();
    SetValue(kUninstallKey, "UninstallString", "C:\\uninstall.exe");
    RECT window {};
    bool installed = false;
    HICON icon = nullptr;
    RunLauncher({ [&] {
        GetWindowRect(Dialog().m_hWnd, &window);
        installed = Dialog().Installed();
        icon = reinterpret_cast<HICON>(SendMessageA(Dialog().m_hWnd, WM_QUERYDRAGICON, 0, 0));
    } });
    EXPECT_EQ(window.left, 259);
    EXPECT_TRUE(installed);
    EXPECT_NE(icon, nullptr);
    EXPECT_TRUE(plat::test::MessageBoxes().empty());
}

TEST_F(LauncherWindowTest, TheLauncherDoesNotAppearBesideTheOtherPrograms)
{
    struct Sibling {
        char const* windowClass;
        char const* title;
    };
    // Window class and title count together, as the last part of this test shows with a known
    // class under another title.
    Sibling const siblings[] = {
        { "Quiltrix Window Class", "Vorlund" },
        { "Cogsuite 2.0 Window Class", "Cogsuite 2.0" },
        { "Detecta BackGround", "Cogsuite Background" },
    };
    for (Sibling const& sibling : siblings) {
        // Apply also has to clear the window of the sibling before: the last run expects the
        // launcher to open although three siblings were created earlier.
        Apply();
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        // The default procedure is enough, since the launcher looks only for the window and needs
        // no answer from it.
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = sibling.windowClass;
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        ASSERT_NE(CreateWindowExA(0, sibling.windowClass, sibling.title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                      nullptr, nullptr, nullptr, nullptr),
            nullptr);
        // No dialog opens, so the one step offered is never taken.
        EXPECT_EQ(RunLauncher({ [] {} }), 0u) << sibling.windowClass;
        EXPECT_TRUE(IsSiblingRunning()) << sibling.windowClass;
    }
    // The main window of the main program is found only by the viewport's title.
    Apply();
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "Quiltrix Window Class";
    RegisterClassExA(&windowClass);
    CreateWindowExA(0, "Quiltrix Window Class", "Main Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
        nullptr, nullptr, nullptr);
    EXPECT_EQ(RunLauncher({ [] {} }), 1u);
}

TEST_F(LauncherWindowTest, TheLauncherDoesNotAppearBesideAnotherProgramsWindow)
{
    Apply();
    InstallStandIn(hardDisc / "Cogsuite" / "CGS2.exe", VORLUND_STANDIN_WINDOW);
    WriteTestFile(hardDisc / "Cogsuite" / "CGS2.exe.standin", "class=Cogsuite 2.0 Window Class\ntitle=Cogsuite 2.0\ntimeout=20000\n");
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // An array and not a literal, because CreateProcessA takes its command line as a writable
    // buffer.
    char line[] = "C:\\Cogsuite\\CGS2.exe";
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // The other program's window appears in its own time.
    HWND other = nullptr;
    // Up to 500 tries with 10 ms between them, about 5 seconds.
    for (int i = 0; i < 500 && other == nullptr; ++i) {
        other = FindWindowA("Cogsuite 2.0 Window Class", "Cogsuite 2.0");
        if (other == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RunLauncher({ [] {} }), 0u);
    // The other program ends in its own time too: on a loaded machine that can take
    // seconds, so the request is repeated each second until a deadline well inside the
    // stand-in's own timeout.
    DWORD code = STILL_ACTIVE;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Starting at the present moment sends the first request in the first round.
    auto nextRequest = std::chrono::steady_clock::now();
    while (code == STILL_ACTIVE && std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= nextRequest) {
            PostMessageA(other, WM_CLOSE, 0, 0);
            nextRequest += std::chrono::seconds(1);
        }
        GetExitCodeProcess(process.hProcess, &code);
        if (code == STILL_ACTIVE)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(code, STILL_ACTIVE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // With the other program gone the launcher opens, which ties the refusal above to its window.
    EXPECT_EQ(RunLauncher({ [] {} }), 1u);
}

TEST_F(LauncherWindowTest, ASecondStartBringsTheFirstForwardExceptInFrench)
{
    struct Case {
        LANGID language;
        bool secondOpens;
    };
    Case const cases[] = { { 1033, false }, { 1031, false }, { 1036, true } };
    for (Case const& each : cases) {
        Apply(each.language);
        HWND first = nullptr;
        HWND second = nullptr;
        HWND foreground = nullptr;
        std::size_t const steps = RunLauncher({
            [&] {
                first = Dialog().m_hWnd;
                // Takes the foreground away from the first launcher, so finding it there
                // afterwards proves that the second start brought it back.
                SetForegroundWindow(GetDesktopWindow());
                LauncherApp again;
                // False in each language: where a second dialog opens, it has already run and
                // closed inside InitInstance.
                EXPECT_FALSE(again.InitInstance());
                foreground = GetForegroundWindow();
            },
            // Taken by the second launcher's dialog when it opens.
            [&] { second = AfxGetApp()->m_pMainWnd != nullptr ? AfxGetApp()->m_pMainWnd->m_hWnd : nullptr; },
        });
        EXPECT_EQ(steps, 2u) << each.language;
        if (each.secondOpens) {
            EXPECT_NE(second, nullptr) << each.language;
            EXPECT_NE(second, first) << each.language;
        } else {
            // No second dialog took the step, so the main window it saw is still the first one.
            EXPECT_EQ(second, first) << each.language;
            EXPECT_EQ(foreground, first) << each.language;
        }
    }
}

TEST_F(LauncherWindowTest, TheRestartEntryGoesOnlyWhenTheProductIsInstalled)
{
    for (bool const installed : { false, true }) {
        // Each round starts without the values of the one before, so the entry's absence can only
        // come from this run.
        std::filesystem::remove(registryFile);
        Apply();
        SetValue(kRunKey, "VorlundPostReboot", "C:\\Setup\\finish.exe");
        SetValue(kRunKey, "Other", "C:\\other.exe");
        if (installed)
            SetValue(kUninstallKey, "UninstallString", "C:\\uninstall.exe");
        RunLauncher({ [] {} });
        // The entry stays while the product is not installed and goes once it is; the other value
        // under the same key is never touched.
        EXPECT_EQ(Value(kRunKey, "VorlundPostReboot").has_value(), !installed) << installed;
        EXPECT_EQ(Value(kRunKey, "Other"), "C:\\other.exe") << installed;
    }
}

}

namespace {

TEST_F(LauncherWindowTest, TheFontComesFromLauncherIniByTheCodePage)
{
    struct Case {
        char const* name;
        char const* ini;
        UINT codePage;
        LONG size;
        LONG weight;
        char const* face;
        BYTE charset;
    };
    std::string const longName(40, 'F');
    // Code page 1252 reads [FONT] and 932 reads [FONT_932], without falling back to the other
    // section. Missing keys take 15, 700, Arial and 0 one by one: the [FONT_932] case sets no
    // weight and gets 700. The text "not found!" counts as missing in any case of letters.
    Case const cases[] = {
        { "no file", nullptr, 1252, 15, 700, "Arial", 0 },
        { "FONT", "[FONT]\r\nSize=20\r\nWeight=400\r\nName=Times New Roman\r\nCharset=2\r\n", 1252, 20, 400, "Times New Roman", 2 },
        { "FONT only, code page 932", "[FONT]\r\nSize=20\r\nName=Times New Roman\r\n", 932, 15, 700, "Arial", 0 },
        { "FONT_932, code page 932", "[FONT_932]\r\nSize=12\r\nName=MS Gothic\r\nCharset=128\r\n", 932, 12, 700, "MS Gothic", 128 },
        { "not found! in any case", "[FONT]\r\nSize=not found!\r\nWeight=NOT FOUND!\r\nName=Not Found!\r\n", 1252, 15, 700, "Arial", 0 },
        { "a long face name", nullptr, 1252, 15, 700, nullptr, 0 },
    };
    for (Case const& each : cases) {
        Apply();
        std::filesystem::remove(disc / "Launcher.ini");
        if (each.ini != nullptr)
            WriteTestFile(disc / "Launcher.ini", each.ini);
        // A null face marks the long-name case, whose file is built here.
        if (each.face == nullptr)
            WriteTestFile(disc / "Launcher.ini", "[FONT]\r\nName=" + longName + "\r\n");
        LauncherFontSettings const settings = ReadLauncherFontSettings("D:\\Launcher.ini", each.codePage);
        EXPECT_EQ(settings.size, each.size) << each.name;
        EXPECT_EQ(settings.weight, each.weight) << each.name;
        // 40 letters are cut to 31, which leaves room for the terminating zero in the 32
        // characters of LOGFONTA's face name.
        EXPECT_EQ(settings.name.Str(), each.face != nullptr ? each.face : longName.substr(0, 31)) << each.name;
        EXPECT_EQ(settings.charset, each.charset) << each.name;
    }

    // The dialog's font: the settings, antialiased, every other field 0.
    Apply(1033, { "[system]", "codepage = 932" });
    // Only the size is given, so weight and face below show the defaults reaching the dialog, and
    // 18 shows that it chose the section by the system's code page.
    WriteTestFile(disc / "Launcher.ini", "[FONT_932]\r\nSize=18\r\n");
    LOGFONTA font {};
    RunLauncher({ [&] { font = Dialog().DescriptionFont(); } });
    EXPECT_EQ(font.lfHeight, 18);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfOutPrecision, 0);
    EXPECT_STREQ(font.lfFaceName, "Arial");
}

}

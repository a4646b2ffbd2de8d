// The launcher's screens: captions, visibility and descriptions of the five buttons, the
// focus after each change, descriptions on hover, and the click sound.

#include "tests/launcher/LauncherFixture.h"

#include "launcher/LauncherResources.h"

#include <win32/mmsystem.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Drives the launcher's dialog through its screens with scripted input and reads back captions,
// visibility, focus, description text and sound. A test first lays down settings with Apply, then
// adds registry values, and last calls RunLauncher, since the launcher picks its first screen from
// the uninstall entry. Each step runs when the dialog is idle, so input sent in one step is
// checked in the next. Values that several steps need live in locals of the test, captured by
// reference.
class LauncherScreensTest : public LauncherFixture { };

std::string Caption(HWND window)
{
    // Zeroed, so a window without text gives an empty string; a caption over 127 characters would
    // be cut.
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(LauncherScreensTest, EachScreenShowsItsButtonsCaptionsAndDescriptions)
{
    // The caption is compared for hidden buttons too; the description, an id for LauncherText,
    // only for shown ones, so hidden rows carry 0.
    struct Button {
        int id;
        bool shown;
        char const* caption;
        UINT description;
    };
    struct Case {
        char const* name;
        bool installed;
        std::vector<int> clicks;
        Screen screen;
        Button buttons[5];
    };
    // The clicks lead from the start screen to the screen under test. For example, { 1008, 1004 }
    // opens product support and goes back, and button 1002, hidden again, still says "View FAQ"
    // from the screen in between.
    Case const cases[] = {
        { "not installed", false, {}, Screen::notInstalled,
            { { 1000, true, "Install", 36 }, { 1008, true, "Product Support", 37 }, { 1002, false, "", 0 },
                { 1005, false, "", 0 }, { 1004, true, "Exit", 51 } } },
        { "installed", true, {}, Screen::installed,
            { { 1000, true, "Run", 38 }, { 1008, true, "Product Support", 37 }, { 1002, true, "Vorlund Online", 39 },
                { 1005, true, "Uninstall", 40 }, { 1004, true, "Exit", 51 } } },
        { "product support", false, { 1008 }, Screen::support,
            { { 1000, true, "View ReadMe", 41 }, { 1008, true, "Online Support", 43 }, { 1002, true, "View FAQ", 90 },
                { 1005, false, "", 0 }, { 1004, true, "Back", 50 } } },
        { "online", true, { 1002 }, Screen::online,
            { { 1000, true, "Ravo Kinetra Website", 46 }, { 1008, true, "Register Product", 47 },
                { 1002, false, "Membership Signup", 0 }, { 1005, true, "Ravo Website", 49 }, { 1004, true, "Back", 50 } } },
        // Back on the not-installed screen: the hidden buttons keep the captions they had.
        { "back to not installed", false, { 1008, 1004 }, Screen::notInstalled,
            { { 1000, true, "Install", 36 }, { 1008, true, "Product Support", 37 }, { 1002, false, "View FAQ", 0 },
                { 1005, false, "", 0 }, { 1004, true, "Exit", 51 } } },
        { "back to installed", true, { 1002, 1004 }, Screen::installed,
            { { 1000, true, "Run", 38 }, { 1008, true, "Product Support", 37 }, { 1002, true, "Vorlund Online", 39 },
                { 1005, true, "Uninstall", 40 }, { 1004, true, "Exit", 51 } } },
    };
    for (Case const& each : cases) {
        // The uninstall value of an earlier case would otherwise stay: "product support" follows
        // "installed" and must start as not installed.
        std::filesystem::remove(registryFile);
        Apply();
        if (each.installed)
            SetValue(kUninstallKey, "UninstallString", "C:\\uninstall.exe");
        std::vector<std::function<void()>> steps;
        // The id is copied because the step runs after this loop has ended; a reference to it
        // would dangle.
        for (int const id : each.clicks)
            steps.push_back([this, id] { Click(id); });
        // Capturing by reference is enough here, since RunLauncher runs the step before this
        // case's iteration ends.
        steps.push_back([&] {
            LauncherDialog& dialog = Dialog();
            EXPECT_EQ(dialog.ScreenMode(), each.screen) << each.name;
            // The focus is on button 1004 with the description of Back: on a screen that
            // comes back, the button had the focus already and keeps the text until the
            // pointer rests on it or the focus moves.
            if (!each.clicks.empty()) {
                EXPECT_EQ(GetFocus(), ButtonWindow(1004)) << each.name;
                EXPECT_EQ(dialog.Description(), LauncherText(50)) << each.name;
            }
            for (Button const& button : each.buttons) {
                HWND const window = ButtonWindow(button.id);
                EXPECT_EQ(IsWindowVisible(window) != FALSE, button.shown) << each.name << " " << button.id;
                EXPECT_EQ(Caption(window), button.caption) << each.name << " " << button.id;
                if (!button.shown)
                    continue;
                // The description follows the focus, so each shown button can be checked without
                // moving the pointer or the clock.
                SetFocus(window);
                EXPECT_EQ(dialog.Description(), LauncherText(button.description)) << each.name << " " << button.id;
            }
        });
        // One step per click plus the checking step, so "back to installed" must run 3; fewer
        // would mean that the dialog closed early and the checks were skipped.
        EXPECT_EQ(RunLauncher(steps), steps.size()) << each.name;
    }
}

TEST_F(LauncherScreensTest, TheDescriptionOfButton1000ShowsAtOpenAndTheFocusIsOnIt)
{
    Apply();
    RunLauncher({ [&] {
        EXPECT_EQ(Dialog().Description(), LauncherText(36));
        EXPECT_EQ(GetFocus(), ButtonWindow(1000));
    } });
}

TEST_F(LauncherScreensTest, ThePointerRestingOnAButtonShowsItsDescriptionAndLeavingKeepsIt)
{
    Apply();
    SetValue(kUninstallKey, "UninstallString", "C:\\uninstall.exe");
    POINT onUninstall {};
    RunLauncher({
        [&] {
            RECT rect;
            GetWindowRect(ButtonWindow(1005), &rect);
            // The point lies 20 right of and 10 below the corner of a button 210 wide and 30 high,
            // so it is well inside.
            onUninstall = POINT { rect.left + 20, rect.top + 10 };
            ScreenToClient(Dialog().m_hWnd, &onUninstall);
            plat::test::MouseMove(Dialog().m_hWnd, onUninstall.x, onUninstall.y);
        },
        [&] { plat::test::AdvanceClock(9ms); },
        [&] {
            // After 9 ms the text is still that of the focused button 1000; the further 1 ms
            // completes the 10 ms of rest after which button 1005's text shows.
            EXPECT_EQ(Dialog().Description(), LauncherText(38));
            plat::test::AdvanceClock(1ms);
        },
        [&] {
            EXPECT_EQ(Dialog().Description(), LauncherText(40));
            // This point is above and to the right of all five buttons.
            plat::test::MouseMove(Dialog().m_hWnd, 400, 50);
        },
        [&] { plat::test::AdvanceClock(50ms); },
        [&] {
            // Even 50 ms away from the buttons does not bring the focused button's text back.
            EXPECT_EQ(Dialog().Description(), LauncherText(40));
            // Back on a button, it tracks the pointer anew.
            plat::test::MouseMove(Dialog().m_hWnd, onUninstall.x, onUninstall.y - 37);
        },
        [&] { plat::test::AdvanceClock(10ms); },
        [&] { EXPECT_EQ(Dialog().Description(), LauncherText(39)); },
    });
}

TEST_F(LauncherScreensTest, EachPressPlaysTheClickOnceAndPauses)
{
    Apply();
    DWORD before = 0;
    DWORD pressed = 0;
    std::size_t soundBytes = 0;
    RunLauncher({
        [&] {
            RECT rect;
            GetWindowRect(ButtonWindow(1008), &rect);
            POINT point { rect.left + 5, rect.top + 5 };
            ScreenToClient(Dialog().m_hWnd, &point);
            // Taken before the press, so that the difference read in the next step holds the whole
            // pause.
            before = timeGetTime();
            plat::test::MouseMove(Dialog().m_hWnd, point.x, point.y);
            plat::test::MouseButton(Dialog().m_hWnd, 1, true);
        },
        [&] {
            pressed = timeGetTime();
            plat::test::MouseButton(Dialog().m_hWnd, 1, false);
        },
        [&] {
            EXPECT_EQ(pressed - before, 75u);
            // Letting go adds no pause of its own: the clock stands where it stood after the
            // press.
            EXPECT_EQ(timeGetTime(), pressed);
            EXPECT_EQ(Dialog().ScreenMode(), Screen::support);
            auto const audio = plat::test::Audio();
            // Counts the two-byte groups that are not silent; the bound leaves out an odd last
            // byte.
            for (std::size_t i = 0; i + 1 < audio.bytes.size(); i += 2)
                soundBytes += audio.bytes[i] != 0 || audio.bytes[i + 1] != 0 ? 1 : 0;
            // Space on the focused button: one more press, one more pause.
            before = timeGetTime();
            plat::test::Key(VK_SPACE, true);
            // The second key-down, while Space is still held, must not count as a press: the pause
            // stays 75 and does not become 150.
            plat::test::Key(VK_SPACE, true, true);
        },
        [&] {
            EXPECT_EQ(timeGetTime() - before, 75u);
            // The screen changes on letting go. The focus was on button 1004 since the support
            // screen opened, so Space acts as Back.
            plat::test::Key(VK_SPACE, false);
        },
        // Back: on the not-installed screen again.
        [&] { EXPECT_EQ(Dialog().ScreenMode(), Screen::notInstalled); },
    });
    EXPECT_GT(soundBytes, 100u);
}

TEST_F(LauncherScreensTest, TheScreensSpeakTheSystemsLanguage)
{
    struct Case {
        LANGID language;
        char const* caption;
        char const* install;
        char const* exit;
    };
    Case const cases[] = {
        { 1031, "Ravo Kinetra Startbildschirm", "Installieren", "Beenden" },
        { 1036, "Ravo Kinetra Launcher", "Installer", "Quitter" },
    };
    // No uninstall entry is set, so button 1000 carries the word for installing in both languages.
    for (Case const& each : cases) {
        Apply(each.language);
        RunLauncher({ [&] {
            EXPECT_EQ(Caption(Dialog().m_hWnd), each.caption);
            EXPECT_EQ(Caption(ButtonWindow(1000)), each.install);
            EXPECT_EQ(Caption(ButtonWindow(1004)), each.exit);
        } });
    }
}

}

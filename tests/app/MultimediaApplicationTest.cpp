/*
 * Runs the application from its start to its shut-down on the test's own drives and registry, and
 * checks the exit code, the boxes shown and what is left behind. A test first writes or damages
 * the configuration, then calls Run for a whole program run, or Start and Stop to look at the
 * application in between. The failure tests are driven by tables: a row's inject function breaks
 * something before the start, and the row lists the boxes expected for it. Hooks, windows and
 * services are shared by the whole process, so a test must not leave any to the next.
 */
#include "tests/support/ApplicationFixture.h"

#include "framework/core/Application.h"
#include "framework/core/ApplicationServices.h"
#include "framework/core/Win32Application.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScreenFixture.h"

#include <win32/user.h>

#include <gmock/gmock.h>

#include <cctype>
#include <functional>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// Title and text are joined by a bar, the form in which Boxes returns them.
constexpr char kLowMemory[] = "Problem detected!|Systems or data failed to setup. You may be running out of memory. "
                              "Shut down all other programs and try again.";
constexpr char kRegistry[] = "Problem detected!|The registry has been corrupted. You need to reinstall the program so "
                             "that settings may be restored.";
constexpr char kFindFile[] = "Problem reading file or directory!|A file could not be found. Reinstall the product "
                             "and try again. If the problem persists, you may have a corrupt CD. Make sure that the CD "
                             "is not dirty or scratched in any way, and if the problem persists, you may require a new "
                             "CD.";
constexpr char kNoQuickTime[] = "Problem detected!|QuickTime has not been installed properly onto your system. "
                                "Please reinstall this product and make sure QuickTime is being installed in the "
                                "process. Then try again.";
constexpr char kGeneric[] = "Problem detected!|A terminal error has occurred in your program. Shut down all other "
                            "running programs and try again. You may also have to reinstall the product.";
constexpr char kWrongPlatform[] = "Problem detected!|This program will only run under Windows 95 or later or Windows "
                                  "2000 or later.";

// Nothing of a run is left behind: no hook, no window, no services, no keep-alive movie.
void ExpectEverythingTakenDown(fs::path const& c)
{
    EXPECT_EQ(Ravo::Omk::Win32EngineHook::Installed(), nullptr);
    EXPECT_EQ(Ravo::Omk::DirectXEngineHook::Installed(), nullptr);
    EXPECT_EQ(Ravo::Omk::QuickTimeEngineHook::Instance(), nullptr);
    EXPECT_EQ(Ravo::Omk::ApplicationServices::Current(), nullptr);
    EXPECT_EQ(ControlServices::Current(), nullptr);
    EXPECT_EQ(DisplayServices::Current(), nullptr);
    EXPECT_EQ(SpyViewport::Last(), nullptr);
    EXPECT_FALSE(fs::exists(c / "Temp" / "TestApp.mov"));
    EXPECT_EQ(FindWindowA("Quiltrix Mutex Window Class", "Vorlund"), nullptr);
}

TEST_F(ApplicationTest, ARunEndsWithTheGraphsEndAndTakesEverythingDown)
{
    // The start screen's open action reports 0, and the configuration's line "Action = Start, 0,
    // Bye" leads from there to Bye, the end state. The run thus ends by itself, without any input.
    WriteConfig({}, "OpenAction = Progress(0)\r\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Boxes().empty());
    ExpectEverythingTakenDown(m_c);
}

TEST_F(ApplicationTest, TheStartMakesTheWindowsAndTheKeepAliveMovie)
{
    ASSERT_TRUE(Start());
    // The application serves the framework, the screens and the display layer.
    EXPECT_EQ(Ravo::Omk::ApplicationServices::Current(), m_application.get());
    EXPECT_EQ(ControlServices::Current(), m_application.get());
    EXPECT_EQ(DisplayServices::Current(), m_application.get());
    EXPECT_NE(m_application->GetErrorSystem(), nullptr);
    EXPECT_NE(m_application->GetBitmapCache(), nullptr);
    EXPECT_TRUE(fs::exists(m_c / "Temp" / "TestApp.mov"));
    // The hidden window of a second start holds the main window's handle.
    HWND const instanceWindow = FindWindowA("Quiltrix Mutex Window Class", "Vorlund");
    ASSERT_NE(instanceWindow, nullptr);
    HWND const mainWindow = m_application->GetMainWindowHandle();
    ASSERT_NE(mainWindow, nullptr);
    // Index 0 addresses the extra bytes that the window class reserves; the system's own values
    // have negative indexes.
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongA(instanceWindow, 0)), mainWindow);
    EXPECT_FALSE(IsWindowVisible(instanceWindow));
    // Over the main window the system pointer is hidden: the viewport draws its own.
    ASSERT_TRUE(plat::test::CursorVisible());
    // SendMessageA returns only when the window has handled the message, so the effect can be
    // checked at once.
    SendMessageA(mainWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(mainWindow), HTCLIENT);
    EXPECT_FALSE(plat::test::CursorVisible());
    EXPECT_EQ(SpyViewport::Last()->GetViewport().PresentMode(), 1u);
    EXPECT_TRUE(Stop());
    ExpectEverythingTakenDown(m_c);
}

TEST_F(ApplicationTest, ASecondProcessEndsSilentlyAndRestoresTheFirst)
{
    // The second program starts once the first runs, on the same drives and registry.
    std::string const settings = m_drives.SettingsText();
    // The child is made before the first application starts and then waits for Tell, so the first
    // instance surely runs by the time the second one looks for it.
    ChildProcess second([settings](ChildProcess::Side const& side) {
        if (!side.WaitForParent())
            return 100;
        plat::test::Reset(settings);
        TestApplication application;
        Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
        int const code = Ravo::Omk::RunApplication({});
        // The exit code carries two results: 2 is a refused start without a box, 102 the same with
        // a box. 100 means that the signal never came, or that a run showed a box and ended with
        // 0.
        return plat::test::MessageBoxes().empty() ? code : 100 + code;
    });
    ASSERT_TRUE(Start());
    HWND const mainWindow = m_application->GetMainWindowHandle();
    ShowWindow(mainWindow, SW_MINIMIZE);
    // Makes sure that the window is minimized, so that finding it restored below means something.
    ASSERT_TRUE(IsIconic(mainWindow));
    second.Tell();
    EXPECT_EQ(second.Wait(), 2);
    // The first program's pump takes the second's message and restores the main window.
    for (int pass = 0; pass < 10 && IsIconic(mainWindow); ++pass)
        m_application->RunFrame();
    // The loop gives up after 10 frames, so a message that never arrives fails here instead of
    // hanging the test.
    EXPECT_FALSE(IsIconic(mainWindow));
    EXPECT_TRUE(Stop());
}

struct VersionCase {
    char const* version;
    bool refused;
};

// GoogleTest finds this function by the argument's type and prints the version in its messages;
// otherwise it would print the bytes of the struct.
void PrintTo(VersionCase const& row, std::ostream* out)
{
    *out << row.version;
}

class ApplicationVersionTest : public ApplicationTest, public testing::WithParamInterface<VersionCase> {
};

TEST_P(ApplicationVersionTest, OnlyWindowsNTBefore5AndWin32sAreRefused)
{
    // The section line has to come before its key, and Apply before Run, which meets the version
    // during the start.
    m_drives.AddSetting("[system]");
    m_drives.AddSetting(std::string("version = ") + GetParam().version);
    Apply();
    WriteConfig({}, "OpenAction = Progress(0)\r\n");
    EXPECT_EQ(Run(), GetParam().refused ? 2 : 0);
    // Both branches of the conditional below need the same type, which bare braces don't have.
    std::vector<std::string> const none;
    EXPECT_EQ(Boxes(), GetParam().refused ? std::vector<std::string> { kWrongPlatform } : none);
}

INSTANTIATE_TEST_SUITE_P(Versions, ApplicationVersionTest,
    testing::Values(VersionCase { "NT 4.0", true }, VersionCase { "Win32s", true }, VersionCase { "95", false },
        VersionCase { "98", false }, VersionCase { "NT 5.0", false }),
    [](testing::TestParamInfo<VersionCase> const& info) {
        // GoogleTest accepts only letters, digits and underscores in a test's name, so "NT 4.0"
        // becomes NT_4_0. The cast is needed because isalnum is undefined for negative characters.
        std::string name = info.param.version;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Declared ahead because FailureCase refers to the fixture, while the fixture needs FailureCase as
// its parameter type.
class ApplicationFailureTest;

struct FailureCase {
    char const* name;
    std::function<void(ApplicationFailureTest&)> inject;
    // The boxes in the order in which they appear; an empty list means that the start fails
    // without showing one.
    std::vector<std::string> boxes;
};

void PrintTo(FailureCase const& row, std::ostream* out)
{
    *out << row.name;
}

// The row's name with every character but letters and digits made an underscore.
std::string FailureCaseName(testing::TestParamInfo<FailureCase> const& info)
{
    // Names have to stay different after the change, as GoogleTest refuses duplicates within one
    // instantiation. "no game path" becomes no_game_path.
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The using lines make members of the base public, because the inject functions are lambdas
// outside the class and could not call protected ones.
class ApplicationFailureTest : public ApplicationTest, public testing::WithParamInterface<FailureCase> {
public:
    using ApplicationTest::DeleteRegistryValue;
    using ApplicationTest::SetRegistryValue;
    using ApplicationTest::WriteConfig;
    fs::path const& Game() const { return m_game; }
    fs::path const& C() const { return m_c; }

    // Replaces a text of the configuration script.
    void ChangeConfig(std::string const& from, std::string const& to)
    {
        std::string text = ReadTestFile(m_game / "config.ini");
        auto const at = text.find(from);
        // A text that is not found would leave the configuration intact and hide a mistake in the
        // row, so it counts as a failure. Only the first occurrence is replaced; a line that may
        // stand in several sections is therefore searched together with its header, as in the rows
        // that change the class of Bye.
        ASSERT_NE(at, std::string::npos);
        WriteTestFile(m_game / "config.ini", text.replace(at, from.size(), to));
    }
};

TEST_P(ApplicationFailureTest, AFailedStartShowsItsBoxesAndTakesDownWhatItMade)
{
    GetParam().inject(*this);
    EXPECT_EQ(Run(), 2);
    // The order counts: a box for the particular cause, if there is one, comes before the low
    // memory box of the failed start.
    EXPECT_EQ(Boxes(), GetParam().boxes);
    ExpectEverythingTakenDown(m_c);
}

INSTANTIATE_TEST_SUITE_P(Failures, ApplicationFailureTest, testing::ValuesIn(std::vector<FailureCase> {
        { "no game path", [](ApplicationFailureTest& test) {
              test.DeleteRegistryValue("GamePath");
          },
            { kRegistry, kLowMemory } },
        { "no game folder", [](ApplicationFailureTest& test) {
              // The value can be read but leads to no folder. Unlike a missing value this adds no
              // box of its own at level 0, so only the general one appears.
              test.SetRegistryValue("GamePath", "C:\\Missing");
          },
            { kLowMemory } },
        { "no user folder", [](ApplicationFailureTest& test) {
              test.SetRegistryValue("UserPath", "C:\\Missing");
          },
            { kLowMemory } },
        { "no locale", [](ApplicationFailureTest& test) {
              fs::remove(test.Game() / "Vorlund.loc");
          },
            { kFindFile, kLowMemory } },
        { "a syntax error anywhere in the configuration", [](ApplicationFailureTest& test) {
              test.WriteConfig("Broken = (\r\n");
          },
            { kLowMemory } },
        { "no viewport", [](ApplicationFailureTest& test) {
              test.ChangeConfig("Viewport = Viewport", "");
          },
            { kLowMemory } },
        { "a viewport of another class", [](ApplicationFailureTest& test) {
              test.ChangeConfig("Viewport = Viewport", "Viewport = Fonts");
          },
            { kLowMemory } },
        { "a missing viewport at debug level 2, where only the application's codes show",
            [](ApplicationFailureTest& test) {
                // WriteConfig writes the whole file, so it has to come before ChangeConfig, which
                // edits that file; in the other order the change would be lost.
                test.WriteConfig("DebugLevel = 2\r\n");
                test.ChangeConfig("Viewport = Viewport", "");
            },
            {} },
        { "a missing game folder, before the debug level is read", [](ApplicationFailureTest& test) {
              // The configuration lies in the game folder, which can't be opened here. Level 2
              // therefore never comes into force and the level 0 box appears, whereas the missing
              // viewport at level 2 shows nothing.
              test.WriteConfig("DebugLevel = 2\r\n");
              test.SetRegistryValue("GamePath", "C:\\Missing");
          },
            { kLowMemory } },
        { "a graph of two names", [](ApplicationFailureTest& test) {
              test.ChangeConfig("Graph = Graph", "Graph = Graph, Graph");
          },
            { kLowMemory } },
        { "the movie services refuse the keep-alive movie", [](ApplicationFailureTest&) {
              plat::test::FailMovieRoutine("ScaleMovieSegment", -37);
          },
            { kNoQuickTime, kLowMemory } },
        { "no temporary folder for the movie services", [](ApplicationFailureTest& test) {
              // The keep-alive movie is written to Temp, so a missing folder ends in the same two
              // boxes as a movie that is refused.
              fs::remove_all(test.C() / "Temp");
          },
            { kNoQuickTime, kLowMemory } },
    }),
    FailureCaseName);

// The failures of the state graph, made or started: files are looked for in the game folder
// only, so that a missing one is not asked for on the disc.
class GraphFailureTest : public ApplicationFailureTest {
protected:
    // Breaks the configuration before the test body runs, so that both tests below share the rows
    // and differ only in how they start the application.
    void SetUp() override
    {
        WriteConfig("SearchPath = (HD)\r\n");
        GetParam().inject(*this);
    }
};

TEST_P(GraphFailureTest, ARunShowsTheBoxEndsWithTwoAndTakesDownWhatItMade)
{
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Boxes(), GetParam().boxes);
    ExpectEverythingTakenDown(m_c);
}

// The kit's start, which the screen tests use, shuts a failed start down as the program does.
TEST_P(GraphFailureTest, AFailedStartOfTheKitShowsTheBoxAndTakesDownWhatItMade)
{
    // No Stop follows: Start itself has to take down what it made before it returns false.
    EXPECT_FALSE(Start());
    EXPECT_EQ(Boxes(), GetParam().boxes);
    ExpectEverythingTakenDown(m_c);
}

INSTANTIATE_TEST_SUITE_P(Graph, GraphFailureTest, testing::ValuesIn(std::vector<FailureCase> {
        // The start screen's section is also the section of its control, which makes no
        // control: the screen is refused when the graph starts.
        { "a control named like the start screen", [](ApplicationFailureTest& test) {
              // This write replaces the one in SetUp, so the search path has to be given again.
              test.WriteConfig("SearchPath = (HD)\r\n", "Control = Start\r\n", ScreenTest::kViewportLines);
          },
            { kLowMemory } },
        { "an open action of the start screen that fails", [](ApplicationFailureTest& test) {
              test.WriteConfig("SearchPath = (HD)\r\n", "OpenAction = Message(Nobody(Hello))\r\n");
          },
            { kLowMemory } },
        { "a screen without a section", [](ApplicationFailureTest& test) {
              test.ChangeConfig("EndState = Bye", "EndState = Bye\r\nState = Nowhere");
          },
            { kLowMemory } },
        { "a screen whose script is missing", [](ApplicationFailureTest& test) {
              // The section now points to a script file that does not exist, which adds the file
              // box. A missing section or a wrong class gives only the general one.
              test.ChangeConfig("[Bye]\r\nClass = NavigationState", "[Bye]\r\nDefined = Missing.ini");
          },
            { kFindFile, kLowMemory } },
        { "a screen of a class that is no state", [](ApplicationFailureTest& test) {
              test.ChangeConfig("[Bye]\r\nClass = NavigationState", "[Bye]\r\nClass = Messenger");
          },
            { kLowMemory } },
        { "a screen of a class that does not exist", [](ApplicationFailureTest& test) {
              test.ChangeConfig("[Bye]\r\nClass = NavigationState", "[Bye]\r\nClass = Nothing");
          },
            { kLowMemory } },
        { "a screen whose Init fails", [](ApplicationFailureTest& test) {
              test.ChangeConfig("[Bye]\r\nClass = NavigationState",
                  "[Bye]\r\nClass = NavigationState\r\nOnMessage = Clicked(), Progress(0)");
          },
            { kLowMemory } },
        { "a second start screen", [](ApplicationFailureTest& test) {
              // Bye becomes a second start state beside Start, which stays as it was.
              test.ChangeConfig("EndState = Bye", "StartState = Bye");
          },
            { kLowMemory } },
        { "a transition to a screen that the graph does not have", [](ApplicationFailureTest& test) {
              // The values of an action are the screen it leaves, the number that Progress reports
              // and the target screen. Only the target is changed here.
              test.ChangeConfig("Action = Start, 0, Bye", "Action = Start, 0, Nowhere");
          },
            { kLowMemory } },
        { "a graph without a start screen", [](ApplicationFailureTest& test) {
              // Start remains in the graph as an ordinary state, so only the mark of where to
              // begin is gone.
              test.ChangeConfig("StartState = Start", "State = Start");
          },
            { kLowMemory } },
        { "a graph of a class that is no graph", [](ApplicationFailureTest& test) {
              test.ChangeConfig("Graph = Graph", "Graph = Fonts");
          },
            { kLowMemory } },
    }),
    FailureCaseName);

// At debug level 3 the reports of the clash name the script and the section of the control.
TEST_F(ApplicationTest, AControlNamedLikeItsScreenIsReportedWithItsSection)
{
    WriteConfig("SearchPath = (HD)\r\nDebugLevel = 3\r\n", "Control = Start\r\n", ScreenTest::kViewportLines);
    EXPECT_EQ(Run(), 2);
    // The failure may be reported in several boxes, so one that matches is enough. Its context
    // string holds the script's path and the section, each in quotes.
    EXPECT_THAT(Boxes(), testing::Contains(testing::HasSubstr("String: \"HD0:/Game/config.ini\",\"Start\"")));
}

TEST_F(ApplicationTest, AShutDownThatFailsTakesDownTheRestAndSaysSo)
{
    ASSERT_TRUE(Start());
    // Set after the start, so that the failure strikes while the application shuts down.
    plat::test::FailMovieRoutine("CloseMovieFile", -36);
    EXPECT_FALSE(Stop());
    // The movie services' hook; the shut-down's own report comes when the error system is gone.
    EXPECT_EQ(Boxes(), std::vector<std::string> { kGeneric });
    ExpectEverythingTakenDown(m_c);
}

TEST_F(ApplicationTest, TheScriptObjectsComeAfterTheWindowsAndGoBeforeThem)
{
    // The log outlives a single test, so entries of earlier ones have to go first.
    ScriptObjectLog().clear();
    ASSERT_TRUE(Start());
    // The path starts as the user folder's, and Parse resolves the bare file name against it,
    // which gives player.ini in the folder User.
    Ravo::Omk::Path settings(*m_application->GetUserPath());
    ASSERT_TRUE(settings.Parse(Ravo::Omk::String("player.ini")));
    ASSERT_TRUE(m_application->OpenUserSettings(settings));
    EXPECT_TRUE(Stop());
    // A log entry names an event and then lists what existed at that moment; this part is common
    // to all four entries.
    std::string const windows = "systems, game folder, Win32 hook, hidden window, DirectX hook, main window, "
                                "QuickTime hook, bitmap cache";
    // The font cache is listed in both entries of the viewport but not in its own, so it is made
    // before the viewport and deleted after it. The common part is still complete at the last
    // deletion, which shows that the windows, hooks and folders outlive both objects.
    std::vector<std::string> const expected = {
        "font cache made: " + windows,
        "viewport made: " + windows + ", font cache",
        // The user's settings are saved first, the viewport goes before the font cache and the
        // bitmap cache, all of them before the folders, hooks, windows and systems.
        "viewport deleted: " + windows + ", font cache",
        "font cache deleted: " + windows,
    };
    EXPECT_EQ(ScriptObjectLog(), expected);
}

TEST_F(ApplicationTest, TheUsersSettingsAreSavedAtShutDown)
{
    ASSERT_TRUE(Start());
    Ravo::Omk::Path settings(*m_application->GetUserPath());
    ASSERT_TRUE(settings.Parse(Ravo::Omk::String("player.ini")));
    ASSERT_TRUE(m_application->OpenUserSettings(settings));
    // Nothing here asks for the value to be saved; it is Stop that has to bring it into the file,
    // which is why the file is read only afterwards.
    m_application->GetUserSettings()->SetValue("User", "Name", "player");
    EXPECT_TRUE(Stop());
    EXPECT_NE(ReadTestFile(m_c / "User" / "player.ini").find("Name=player"), std::string::npos);
}

}

// The launcher control on stand-ins: Cogsuite gets exactly the command line of the program
// and the user and is waited for; Detecta gets the program through the files, runs the
// real module, and nothing installed for it remains after the run or after a failure.

#include "product/CGSLauncherControl.h"

#include "engine/MessengerError.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/support/MessageWatcher.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>
#include <win32/mmsystem.h>
#include <win32/registry.h>
#include <win32/shell.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Ravo::Omk::MessageWatcher;
using Ravo::Omk::String;

namespace {

namespace fs = std::filesystem;

// The control with the logged-in user's "User" setting given by the test (none: no user).
class TestLauncher : public CGSLauncherControl {
public:
    // EXPECT is used here because the ASSERT macros return from the enclosing function and cannot
    // be used in a constructor. A failed Init is therefore reported, but the test goes on.
    TestLauncher(Messenger* parent, std::uint32_t windowWait)
        : CGSLauncherControl(String("Launcher"), parent, nullptr)
    {
        EXPECT_TRUE(Init());
        SetWindowWait(windowWait);
    }

    // The checks run inside the control's own call, so a lookup of any other section or key fails
    // the test that caused it. Without a logged-in user, the value is left untouched and false is
    // returned, which is a different case from a user whose name is empty.
    bool GetUserSetting(String const& section, String const& key, String& value) override
    {
        EXPECT_TRUE(section.IsEmpty());
        EXPECT_EQ(key, String("User"));
        if (!loggedIn)
            return false;
        value = String(user.c_str());
        return true;
    }

    // Takes the message as script text and hands it to HandleMessage, so a test covers the parsing
    // of the argument as well as the launch. The result is the one HandleMessage gives.
    bool Send(char const* message) { return HandleMessage(MessageOf(message), nullptr); }

    bool loggedIn = false;
    std::string user;
};

// Splits at line feeds only. A final line feed adds no empty line, but one in the middle does:
// "a\nb\n" gives a and b, while "a\n\nb" gives a, an empty line and b.
std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto const end = text.find('\n', start);
        // Without a further line feed, end is npos and the count is far larger than the text.
        // substr cuts it to what is left, so the last line needs no case of its own.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class CGSLauncherControlTest : public testing::Test {
protected:
    // The Program folder stays empty in all the tests: launches are expected to succeed on the
    // name alone, without a program file on the disk. The Pilotdeck folder is what makes the
    // product folder acceptable as the base, and its exe is what gets copied for Detecta.
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        fs::create_directories(m_c / "WINNT");
        fs::create_directories(Product() / "Program");
        fs::create_directories(Product() / "Pilotdeck");
        fs::copy_file(VORLUND_PILOTDECK, Product() / "Pilotdeck" / "Pilotdeck.exe");
        ASSERT_TRUE(m_screen.Init());
    }

    // The registry key holds only C:\Ravo as the product's path. The Products\Vorlund part below
    // it has to be added by the control.
    fs::path Product() const { return m_c / "Ravo" / "Products" / "Vorlund"; }
    fs::path Cogsuite() const { return m_c / "Program Files" / "Cogsuite"; }
    fs::path Detecta() const { return m_c / "Program Files" / "Detecta"; }

    // The registry with the keys given, the drive table for the programs started, C:\Data
    // current.
    void Apply(std::string const& keys)
    {
        // The keys are appended straight after a complete line, so they must begin with a section
        // header of their own. SystemRoot points to the WINNT folder, where Detecta.ist is placed.
        WriteTestFile(m_drives.Root() / "registry.txt",
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"SystemRoot\"=\"C:\\\\WINNT\"\n" + keys);
        m_drives.AddSetting("[registry]");
        m_drives.AddSetting("file = " + (m_drives.Root() / "registry.txt").string());
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + (m_drives.Root() / "runtime").string());
        m_drives.ApplyForPrograms();
        fs::create_directories(m_c / "Data");
        // A known current folder lets the tests check afterwards that a launch has not left the
        // process in another one. A failed ASSERT here leaves only Apply, not the test that called
        // it.
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\Data"));
    }

    // The path goes into registry text unchanged, so its backslashes must already be doubled
    // there: the literal "C:\\\\Ravo" is written as C:\\Ravo and stands for C:\Ravo. The closing
    // line feed lets several keys be joined with a plus.
    static std::string Key(char const* program, char const* path)
    {
        return std::string("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program
            + "]\n\"Path\"=\"" + path + "\"\n";
    }
    static std::string ProductKey() { return Key("Vorlund.exe", "C:\\\\Ravo"); }
    static std::string CogsuiteKey() { return Key("CGS2.exe", "C:\\\\Program Files\\\\Cogsuite"); }
    static std::string DetectaKey() { return Key("Detecta.exe", "C:\\\\Program Files\\\\Detecta"); }

    // The options go into a file beside the exe. Call this once per test, since copy_file throws
    // if the target already exists.
    void InstallCogsuite(std::string const& options)
    {
        fs::create_directories(Cogsuite());
        fs::copy_file(VORLUND_STANDIN_RECORD, Cogsuite() / "CGS2.exe");
        WriteTestFile(Cogsuite() / "CGS2.exe.standin", options);
    }

    // Startup=16 is the value from before any launch, and the tests expect exactly this value
    // back. The ini file lies in WINNT because the profile functions look for a name without a
    // path in the Windows folder.
    void InstallDetecta(std::string const& options = {})
    {
        fs::create_directories(Detecta() / "navigate");
        fs::create_directories(Detecta() / "Tools" / "Glyphrun");
        fs::copy_file(VORLUND_STANDIN_DETECTA, Detecta() / "detecta.exe");
        WriteTestFile(Detecta() / "detecta.exe.standin", options);
        WriteTestFile(m_c / "WINNT" / "Detecta.ist", "[INIT]\r\nStartup=16\r\n");
    }

    std::string CurrentFolder()
    {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        return folder;
    }

    // What remains of a hand-over to Detecta: Prog.ini, the module folder, the ini entries.
    std::vector<std::string> Leftovers()
    {
        // The tests compare the whole list, so the order of the entries counts. Startup is
        // reported whatever its value, so a fully undone hand-over gives one entry, "Startup=16",
        // and not an empty list.
        std::vector<std::string> left;
        if (fs::exists(Detecta() / "Prog.ini"))
            left.push_back("Prog.ini");
        if (fs::exists(Detecta() / "navigate" / "Pilotdeck"))
            left.push_back("module folder");
        char value[256] = {};
        // The empty default makes a missing entry read as an empty string, so an entry that is
        // present but has no value is not reported.
        GetPrivateProfileStringA("NAVIGATE", "2000", "", value, sizeof value, "Detecta.ist");
        if (value[0] != '\0')
            left.push_back(std::string("NAVIGATE 2000=") + value);
        GetPrivateProfileStringA("INIT", "Startup", "", value, sizeof value, "Detecta.ist");
        left.push_back(std::string("Startup=") + value);
        return left;
    }

    TemporaryDrives m_drives;
    fs::path m_c;
    MessageWatcher m_screen;
};

TEST_F(CGSLauncherControlTest, StartsCogsuiteFromItsFolderOnExactlyTheProgramAndTheUser)
{
    InstallCogsuite("sleep=300");
    // Detecta's key is registered as well, so the rows also show that Cogsuite is preferred when
    // both are there.
    Apply(ProductKey() + CogsuiteKey() + DetectaKey());
    struct Row {
        char const* message;
        bool loggedIn;
        char const* user;
        bool result;
        char const* commandLine;
    };
    Row const rows[] = {
        { "Launch(\"Robo 1\")", true, "Anna", true,
            "CGS2.exe program=\"C:\\Ravo\\Products\\Vorlund\\Program\\Robo 1.cgp\" username=\"Anna\"" },
        { "Launch(Robo)", false, "", true, "CGS2.exe program=\"C:\\Ravo\\Products\\Vorlund\\Program\\Robo.cgp\"" },
        { "Launch(Robo)", true, "", true, "CGS2.exe program=\"C:\\Ravo\\Products\\Vorlund\\Program\\Robo.cgp\"" },
        // A user name that would leave its quotes is left out.
        { "Launch(Robo)", true, "Anna\\", true, "CGS2.exe program=\"C:\\Ravo\\Products\\Vorlund\\Program\\Robo.cgp\"" },
        { "Launch(Robo)", true, "A\" x=\"y", true, "CGS2.exe program=\"C:\\Ravo\\Products\\Vorlund\\Program\\Robo.cgp\"" },
        { "Launch(Robo)", true, "A\tB", true, "CGS2.exe program=\"C:\\Ravo\\Products\\Vorlund\\Program\\Robo.cgp\"" },
        // Nothing to launch.
        { "Launch", true, "Anna", true, nullptr },
        { "Launch(\"\")", true, "Anna", true, nullptr },
        // Names that would leave the program folder are refused.
        { "Launch(\"../x\")", true, "Anna", false, nullptr },
        { "Launch(\"C:x\")", true, "Anna", false, nullptr },
        { "Launch(\"a\\\\b\")", true, "Anna", false, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.message);
        // Removes the record of the row before, so that what is read below can only come from this
        // row's start.
        fs::remove(Cogsuite() / "CGS2.exe.record");
        TestLauncher launcher(&m_screen, 60000);
        launcher.loggedIn = row.loggedIn;
        launcher.user = row.user;
        // The list of starts keeps growing over the rows, so each row compares against the count
        // taken just before its own launch.
        auto const starts = plat::test::ProcessStarts().size();
        EXPECT_EQ(launcher.Send(row.message), row.result);
        auto const after = plat::test::ProcessStarts();
        if (row.commandLine == nullptr) {
            EXPECT_EQ(after.size(), starts);
            continue;
        }
        ASSERT_EQ(after.size(), starts + 1);
        EXPECT_EQ(after.back().application, "C:\\Program Files\\Cogsuite\\CGS2.exe");
        EXPECT_EQ(after.back().commandLine, row.commandLine);
        EXPECT_EQ(after.back().folder, "C:\\Program Files\\Cogsuite");
        // The record can be read at once because the launch returns only after the program has
        // ended. It shows what the started program itself received, while the checks above show
        // what was passed to the start.
        auto const record = Lines(ReadTestFile(Cogsuite() / "CGS2.exe.record"));
        ASSERT_GE(record.size(), 2u);
        EXPECT_EQ(record[0], std::string("command line=") + row.commandLine);
        EXPECT_EQ(record[1], "folder=C:\\Program Files\\Cogsuite");
        EXPECT_EQ(CurrentFolder(), "C:\\Data");
    }
    // Names from variables can hold what a script's text cannot.
    for (char const* name : { "a\"b", "a\" x=\"y", "..\\x", "a\r\n[PATH]", "a\x7F" }) {
        SCOPED_TRACE(name);
        TestLauncher launcher(&m_screen, 60000);
        auto const starts = plat::test::ProcessStarts().size();
        // Calling Launch directly goes round the parsing of the message, so quotes, line breaks
        // and the control character reach the check of the name as they are.
        EXPECT_FALSE(launcher.Launch(String(name)));
        EXPECT_EQ(plat::test::ProcessStarts().size(), starts);
    }
    // Detecta was never considered.
    EXPECT_FALSE(fs::exists(Detecta()));
}

TEST_F(CGSLauncherControlTest, WaitsForCogsuiteToEnd)
{
    InstallCogsuite("sleep=700");
    Apply(ProductKey() + CogsuiteKey());
    // The wait is measured on two clocks: timeGetTime, read while the virtual clock is on, and
    // steady_clock for real time. A wait that merely moved the virtual time forward would pass the
    // first check and fail the second.
    plat::test::UseVirtualClock();
    TestLauncher launcher(&m_screen, 60000);
    DWORD const begin = timeGetTime();
    auto const realBegin = std::chrono::steady_clock::now();
    EXPECT_TRUE(launcher.Send("Launch(Robo)"));
    EXPECT_GE(timeGetTime() - begin, 700u);
    EXPECT_GE(std::chrono::steady_clock::now() - realBegin, std::chrono::milliseconds(700));
    plat::test::UseVirtualClock(false);
    EXPECT_FALSE(Lines(ReadTestFile(Cogsuite() / "CGS2.exe.record")).empty());
}

// Only the first row launches. In the last one the registered Cogsuite folder does not exist, and
// the launch fails without turning to Detecta, although Detecta's key is present.
TEST_F(CGSLauncherControlTest, ChoosesTheBaseFolder)
{
    InstallCogsuite("");
    struct Row {
        char const* name;
        bool pilotdeck;
        std::string keys;
        bool result;
    };
    // Without the product folder's Pilotdeck, the data location is asked for: without an
    // application there is none.
    Row const rows[] = {
        { "product folder with Pilotdeck", true, ProductKey() + CogsuiteKey(), true },
        { "product folder without Pilotdeck", false, ProductKey() + CogsuiteKey(), false },
        { "no product key", true, CogsuiteKey(), false },
        { "a product key without Path",
            true, "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vorlund.exe]\n" + CogsuiteKey(), false },
        { "neither registered", true, ProductKey(), false },
        { "Cogsuite registered but missing", true, ProductKey() + Key("CGS2.exe", "C:\\\\Nowhere") + DetectaKey(), false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The folder is renamed, not deleted, so that it can be put back at the end of the row.
        // The checks in between are EXPECTs, so a failed one does not skip that step.
        if (!row.pilotdeck)
            fs::rename(Product() / "Pilotdeck", Product() / "Elsewhere");
        Apply(row.keys);
        TestLauncher launcher(&m_screen, 60000);
        auto const starts = plat::test::ProcessStarts().size();
        EXPECT_EQ(launcher.Send("Launch(Robo)"), row.result);
        EXPECT_EQ(plat::test::ProcessStarts().size(), starts + (row.result ? 1 : 0));
        EXPECT_FALSE(fs::exists(Detecta() / "Prog.ini"));
        if (!row.pilotdeck)
            fs::rename(Product() / "Elsewhere", Product() / "Pilotdeck");
    }
}

TEST_F(CGSLauncherControlTest, HandsTheProgramToDetectaAndUndoesEverything)
{
    InstallDetecta();
    // A stale module copy is replaced by the product's.
    fs::create_directories(Detecta() / "navigate" / "Pilotdeck");
    // The text "stale" is no runnable module, so the run below can succeed only if this file has
    // been replaced.
    WriteTestFile(Detecta() / "navigate" / "Pilotdeck" / "Pilotdeck.exe", "stale");
    Apply(ProductKey() + DetectaKey());
    TestLauncher launcher(&m_screen, 20000);
    EXPECT_TRUE(launcher.Send("Launch(\"Robo 1\")"));
    // All ten lines must match in this order. Startup=2000 selects the NAVIGATE entry with the key
    // 2000, and the same number comes back as lParam of the message. The program name gets the
    // ending .qbx here, where Cogsuite is given .cgp.
    std::vector<std::string> const expected = {
        "folder=C:\\Program Files\\Detecta\\navigate",
        "Prog.ini=C:\\Ravo\\Products\\Vorlund\\Program\\Robo 1.qbx",
        "Startup=2000",
        "NAVIGATE 2000=Pilotdeck,Core",
        "module copy=yes",
        "window",
        "module started",
        "message=1024 wParam=51 lParam=2000",
        "module exit=0",
        "closed",
    };
    EXPECT_EQ(Lines(ReadTestFile(Detecta() / "detecta.exe.record")), expected);
    // During the run Startup was 2000, as recorded above; now the earlier 16 is back and the
    // NAVIGATE entry is gone.
    EXPECT_EQ(Leftovers(), std::vector<std::string> { "Startup=16" });
    char value[256] = {};
    // InstallDetecta creates only the folder of this ini file, so the entry must have been written
    // by the launch. Unlike the entries in Detecta.ist, it is still there afterwards.
    GetPrivateProfileStringA("work", "LOADFILE", "", value, sizeof value, "C:\\Program Files\\Detecta\\Tools\\Glyphrun\\glyphrun.ini");
    EXPECT_STREQ(value, "###new.prg");
    EXPECT_EQ(CurrentFolder(), "C:\\Data");
    auto const starts = plat::test::ProcessStarts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front().application, "C:\\Program Files\\Detecta\\detecta.exe");
}

TEST_F(CGSLauncherControlTest, AWindowOpenBeforeTheStartIsAwaitedUntilItCloses)
{
    InstallDetecta("nowindow=1");
    auto const holder = m_c / "Tools" / "holder.exe";
    fs::create_directories(holder.parent_path());
    fs::copy_file(VORLUND_STANDIN_WINDOW, holder);
    WriteTestFile(holder.string() + ".standin", "class=DetectaControl\ntitle=Detecta\ntimeout=1500\n");
    Apply(ProductKey() + DetectaKey());
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started {};
    ASSERT_TRUE(CreateProcessA("C:\\Tools\\holder.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    // Closing the handles does not end the process; the holder keeps running until its own
    // timeout.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // The window appears some time after CreateProcess has returned, so it is polled for, at most
    // 200 times with 10 ms between, or about two seconds.
    for (int tries = 0; tries < 200 && FindWindowA("DetectaControl", "Detecta") == nullptr; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(FindWindowA("DetectaControl", "Detecta"), nullptr);

    // A window wait of 0 leaves no time for a new window to appear, so the launch can succeed only
    // through the one already open.
    TestLauncher launcher(&m_screen, 0);
    auto const begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(launcher.Send("Launch(Robo)"));
    // The limit lies well below the holder's 1500, because part of that time has already passed in
    // the polling before the measurement begins.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
    EXPECT_EQ(FindWindowA("DetectaControl", "Detecta"), nullptr);
    EXPECT_EQ(Leftovers(), std::vector<std::string> { "Startup=16" });
}

TEST_F(CGSLauncherControlTest, LeavesNothingOfDetectaAfterAFailure)
{
    struct Row {
        char const* name;
        std::string options;
        bool removeModule;
        bool removeDetecta;
        std::vector<std::string> left;
    };
    Row const rows[] = {
        { "the window never comes", "nowindow=1", false, false, { "Startup=16" } },
        { "Detecta does not start", "", false, true, { "Startup=16" } },
        { "no module to copy", "", true, false, { "Startup=16" } },
        // The module folder cannot go; the steps after it are undone all the same.
        { "Detecta leaves a file in the module folder", "leavefile=1", false, false, { "module folder", "Startup=16" } },
    };
    // Installed once for all rows; after that only the options file is written again and the exe
    // files are renamed and put back.
    InstallDetecta();
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        WriteTestFile(Detecta() / "detecta.exe.standin", row.options);
        if (row.removeModule)
            fs::rename(Product() / "Pilotdeck" / "Pilotdeck.exe", Product() / "Pilotdeck" / "Moved.exe");
        if (row.removeDetecta)
            fs::rename(Detecta() / "detecta.exe", Detecta() / "moved.exe");
        Apply(ProductKey() + DetectaKey());
        TestLauncher launcher(&m_screen, 1000);
        // The last row sets nothing but leavefile, so there the incomplete clean-up alone is
        // enough to make the launch report failure.
        EXPECT_FALSE(launcher.Send("Launch(Robo)"));
        EXPECT_EQ(Leftovers(), row.left);
        // Clears a module folder that stayed behind, so that it cannot show up among the leftovers
        // of a following row. Where the folder is already gone, remove_all does nothing.
        fs::remove_all(Detecta() / "navigate" / "Pilotdeck");
        EXPECT_EQ(CurrentFolder(), "C:\\Data");
        if (row.removeModule)
            fs::rename(Product() / "Pilotdeck" / "Moved.exe", Product() / "Pilotdeck" / "Pilotdeck.exe");
        if (row.removeDetecta)
            fs::rename(Detecta() / "moved.exe", Detecta() / "detecta.exe");
    }
}

}

// The real program run as Detecta runs it: the Detecta stand-in, started as the main
// program starts it, finds the hand-over, runs the module copy, and hears from it.

#include "tests/support/TemporaryDrives.h"

#include <win32/kernel.h>
#include <win32/registry.h>
#include <win32/shell.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto const end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(DetectaRoundTripTest, TheModuleHandsTheProgramOverAndTellsDetecta)
{
    TemporaryDrives drives;
    auto const c = drives.Add('C', "fixed");
    auto const detecta = c / "Program Files" / "Detecta";
    auto const module = detecta / "navigate" / "Pilotdeck";
    fs::create_directories(module);
    fs::create_directories(c / "WINNT");
    fs::copy_file(VORLUND_STANDIN_DETECTA, detecta / "detecta.exe");
    fs::copy_file(VORLUND_PILOTDECK, module / "Pilotdeck.exe");
    WriteTestFile(detecta / "Prog.ini", "[PATH]\r\nPath=C:\\Program\\Robo 1.qbx\r\n");
    // The placeholder in LOADFILE must give way to the path from Prog.ini.
    WriteTestFile(detecta / "Tools" / "Glyphrun" / "glyphrun.ini", "[work]\r\nLOADFILE=###new.prg\r\n");
    WriteTestFile(c / "WINNT" / "Detecta.ist", "[INIT]\r\nStartup=2000\r\n[NAVIGATE]\r\n2000=Pilotdeck,Core\r\n");
    WriteTestFile(drives.Root() / "registry.txt",
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"SystemRoot\"=\"C:\\\\WINNT\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Detecta.exe]\n"
        "\"Path\"=\"C:\\\\Program Files\\\\Detecta\"\n");
    drives.AddSetting("[registry]");
    drives.AddSetting("file = " + (drives.Root() / "registry.txt").string());
    drives.AddSetting("[runtime]");
    drives.AddSetting("dir = " + (drives.Root() / "runtime").string());
    drives.ApplyForPrograms();

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files\\Detecta\\navigate"));
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started {};
    ASSERT_TRUE(CreateProcessA("C:\\Program Files\\Detecta\\detecta.exe", nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
        nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    DWORD code = STILL_ACTIVE;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // If the deadline passes, code is still STILL_ACTIVE and the check for 0 fails instead of the
    // test hanging.
    while (GetExitCodeProcess(started.hProcess, &code) && code == STILL_ACTIVE && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CloseHandle(started.hProcess);
    EXPECT_EQ(code, 0u);

    // The order matters as well: the module's message must arrive after its start and before its
    // exit is noted.
    std::vector<std::string> const expected = {
        "folder=C:\\Program Files\\Detecta\\navigate",
        "Prog.ini=C:\\Program\\Robo 1.qbx",
        "Startup=2000",
        "NAVIGATE 2000=Pilotdeck,Core",
        "module copy=yes",
        "window",
        "module started",
        "message=1024 wParam=51 lParam=2000",
        "module exit=0",
        "closed",
    };
    EXPECT_EQ(Lines(ReadTestFile(detecta / "detecta.exe.record")), expected);
    // Startup has gone from 2000 to 16, while the rest of the file is unchanged to the byte.
    EXPECT_EQ(ReadTestFile(c / "WINNT" / "Detecta.ist"), "[INIT]\r\nStartup=16\r\n[NAVIGATE]\r\n2000=Pilotdeck,Core\r\n");
    EXPECT_EQ(ReadTestFile(detecta / "Tools" / "Glyphrun" / "glyphrun.ini"), "[work]\r\nLOADFILE=C:\\Program\\Robo 1.qbx\r\n");
}

}

// The program's whole run over one table of fixtures: the registry, Detecta's files and a
// window holder standing in for Detecta's window, as the main program's hand-over leaves
// them; then what the window received, and what the files hold.

#include "tests/support/TemporaryDrives.h"

#include <win32/kernel.h>
#include <win32/registry.h>
#include <win32/shell.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char const* kReady = "message=1024 wParam=51 lParam=2000";
constexpr char const* kStepFailed = "message=1030 wParam=0 lParam=0";

constexpr char const* kDetectaKey = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Detecta.exe]\n";
constexpr char const* kDetectaPath = "\"Path\"=\"C:\\\\Program Files\\\\Detecta\"\n";
constexpr char const* kWindowsKey = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n";
constexpr char const* kSystemRoot = "\"SystemRoot\"=\"C:\\\\WINNT\"\n";

struct Fixture {
    char const* name;
    std::string registry = std::string(kDetectaKey) + kDetectaPath + kWindowsKey + kSystemRoot;
    // Detecta.ist's INIT/Startup; none: no file.
    std::optional<std::string> startup = "2000";
    // Prog.ini's text; none: no file.
    std::optional<std::string> progIni = "[PATH]\r\nPath=C:\\Program\\Robo 1.qbx\r\n";
    bool glyphrunFolder = true;
    bool window = true;
    // How long the window's program does not pump once its window is there.
    int hang = 0;
    // What Detecta's window receives, and what the files then say ("" for no such file).
    std::vector<std::string> received = { kReady };
    std::string startupAfter = "16";
    std::string loadFileAfter = "C:\\Program\\Robo 1.qbx";
};

// Starts a program of the drive; its process handle, or null.
HANDLE Start(char const* program)
{
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started {};
    if (!CreateProcessA(program, nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, "C:\\Data", &startup, &started))
        return nullptr;
    CloseHandle(started.hThread);
    return started.hProcess;
}

DWORD WaitForExit(HANDLE process)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    DWORD code = STILL_ACTIVE;
    while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    CloseHandle(process);
    return code;
}

// The messages the window holder wrote down.
std::vector<std::string> Messages(fs::path const& record)
{
    std::vector<std::string> messages;
    auto const text = ReadTestFile(record);
    for (std::size_t start = 0; start < text.size();) {
        auto const end = text.find('\n', start);
        auto const line = text.substr(start, end - start);
        if (line.rfind("message=", 0) == 0)
            messages.push_back(line);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return messages;
}

class PilotdeckTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        m_drives.AddSetting("[registry]");
        m_drives.AddSetting("file = " + (m_drives.Root() / "registry.txt").string());
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + (m_drives.Root() / "runtime").string());
        m_drives.AddSetting("send_timeout_ms = 1000");
    }

    // Lays out the fixture, runs the program, and checks what it left.
    void Check(Fixture const& fixture)
    {
        SCOPED_TRACE(fixture.name);
        std::error_code ignored;
        fs::remove_all(m_c, ignored);
        auto const detecta = m_c / "Program Files" / "Detecta";
        fs::create_directories(detecta / "navigate" / "Pilotdeck");
        fs::create_directories(m_c / "WINNT");
        fs::create_directories(m_c / "Data");
        fs::create_directories(m_c / "Tools");
        fs::copy_file(VORLUND_PILOTDECK, detecta / "navigate" / "Pilotdeck" / "Pilotdeck.exe");
        fs::copy_file(VORLUND_STANDIN_WINDOW, m_c / "Tools" / "holder.exe");
        WriteTestFile(m_c / "Tools" / "holder.exe.standin", "class=DetectaControl\ntitle=Detecta\nhang=" + std::to_string(fixture.hang) + "\n");
        WriteTestFile(m_drives.Root() / "registry.txt", fixture.registry);
        if (fixture.startup)
            WriteTestFile(m_c / "WINNT" / "Detecta.ist", "[INIT]\r\nStartup=" + *fixture.startup + "\r\n[NAVIGATE]\r\n2000=Pilotdeck,Core\r\n");
        if (fixture.progIni)
            WriteTestFile(detecta / "Prog.ini", *fixture.progIni);
        if (fixture.glyphrunFolder)
            WriteTestFile(detecta / "Tools" / "Glyphrun" / "glyphrun.ini", "[work]\r\nLOADFILE=###new.prg\r\n");
        m_drives.ApplyForPrograms();

        HANDLE holder = nullptr;
        if (fixture.window) {
            holder = Start("C:\\Tools\\holder.exe");
            ASSERT_NE(holder, nullptr);
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (FindWindowA("DetectaControl", "Detecta") == nullptr && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        auto const begin = std::chrono::steady_clock::now();
        HANDLE const pilotdeck = Start("C:\\Program Files\\Detecta\\navigate\\Pilotdeck\\Pilotdeck.exe");
        ASSERT_NE(pilotdeck, nullptr);
        EXPECT_EQ(WaitForExit(pilotdeck), 0u);
        // A window that does not answer holds the module no longer than the send's time-out.
        if (fixture.hang > 0) {
            EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(fixture.hang));
        }
        if (holder != nullptr) {
            PostMessageA(FindWindowA("DetectaControl", "Detecta"), WM_CLOSE, 0, 0);
            EXPECT_EQ(WaitForExit(holder), 0u);
        }

        EXPECT_EQ(Messages(m_c / "Tools" / "holder.exe.record"), fixture.received);
        char value[300];
        GetPrivateProfileStringA("INIT", "Startup", "", value, sizeof value, "C:\\WINNT\\Detecta.ist");
        EXPECT_EQ(std::string(value), fixture.startupAfter);
        GetPrivateProfileStringA("work", "LOADFILE", "", value, sizeof value, "C:\\Program Files\\Detecta\\Tools\\Glyphrun\\glyphrun.ini");
        EXPECT_EQ(std::string(value), fixture.loadFileAfter);
        EXPECT_EQ(fs::exists(detecta / "Tools" / "Glyphrun"), fixture.glyphrunFolder);
    }

    TemporaryDrives m_drives;
    fs::path m_c;
};

TEST_F(PilotdeckTest, HandsTheProgramToGlyphrunAndTellsDetectasWindow)
{
    std::string const noDetectaPath = std::string(kDetectaKey) + kWindowsKey + kSystemRoot;
    std::string const noSystemRoot = std::string(kDetectaKey) + kDetectaPath + kWindowsKey;
    Fixture const fixtures[] = {
        { .name = "after a hand-over" },
        { .name = "started by hand", .startup = "16", .received = { kStepFailed }, .loadFileAfter = "###new.prg" },
        { .name = "without Detecta.ist", .startup = std::nullopt, .received = { kStepFailed }, .startupAfter = "",
            .loadFileAfter = "###new.prg" },
        { .name = "a path of one character", .progIni = "[PATH]\r\nPath=x\r\n", .received = { kStepFailed, kReady },
            .loadFileAfter = "x" },
        { .name = "without Prog.ini", .progIni = std::nullopt, .received = { kStepFailed, kReady }, .loadFileAfter = "h" },
        { .name = "without Glyphrun's folder", .glyphrunFolder = false, .received = { kStepFailed, kReady }, .loadFileAfter = "" },
        { .name = "without Detecta's window", .window = false, .received = {} },
        // The message waits in the window's channel and is read once its program pumps again.
        { .name = "a window that does not answer", .hang = 4000 },
        { .name = "Detecta not registered", .registry = std::string(kWindowsKey) + kSystemRoot, .received = {},
            .startupAfter = "2000", .loadFileAfter = "###new.prg" },
        // Without its folder the run ends once it has said so.
        { .name = "Detecta's folder unreadable", .registry = noDetectaPath, .received = { kStepFailed }, .startupAfter = "2000",
            .loadFileAfter = "###new.prg" },
        // The key of the Windows folder holds Detecta's key, so it is there whenever Detecta is registered.
        { .name = "the Windows folder unreadable", .registry = noSystemRoot, .received = { kStepFailed }, .startupAfter = "2000",
            .loadFileAfter = "###new.prg" },
    };
    for (auto const& fixture : fixtures)
        Check(fixture);
}

}

// The module's whole run over one table of fixtures: the registry, Detecta's files and
// window as the main program's hand-over leaves them, and what Detecta's window receives,
// what the files hold and which folder is current afterwards.

#include "pilotdeck/Pilotdeck.h"
#include "tests/support/TemporaryDrives.h"

#include <win32/kernel.h>
#include <win32/registry.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(Received const&) const = default;
};

std::vector<Received> s_received;

LRESULT CALLBACK DetectaProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER)
        s_received.push_back({ message, wParam, lParam });
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr Received kReady { Pilotdeck::PilotdeckReady.message, 51, 2000 };
constexpr Received kStepFailed { Pilotdeck::PilotdeckStepFailed.message, 0, 0 };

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
    // What Detecta's window receives, and what the files then say ("" for no such file).
    std::vector<Received> received = { kReady };
    std::string startupAfter = "16";
    std::string loadFileAfter = "C:\\Program\\Robo 1.qbx";
};

class PilotdeckTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        m_drives.AddSetting("[registry]");
        m_drives.AddSetting("file = " + (m_drives.Root() / "registry.txt").string());
        m_drives.AddSetting("[system]");
        m_drives.AddSetting("current_dir = C:\\Data");
    }

    // Lays out the fixture, runs the module, and checks what it left.
    void Check(Fixture const& fixture)
    {
        SCOPED_TRACE(fixture.name);
        std::error_code ignored;
        fs::remove_all(m_c, ignored);
        auto const detecta = m_c / "Program Files" / "Detecta";
        fs::create_directories(detecta / "navigate" / "Pilotdeck");
        fs::create_directories(m_c / "WINNT");
        fs::create_directories(m_c / "Data");
        WriteTestFile(m_drives.Root() / "registry.txt", fixture.registry);
        if (fixture.startup)
            WriteTestFile(m_c / "WINNT" / "Detecta.ist", "[INIT]\r\nStartup=" + *fixture.startup + "\r\n[NAVIGATE]\r\n2000=Pilotdeck,Core\r\n");
        if (fixture.progIni)
            WriteTestFile(detecta / "Prog.ini", *fixture.progIni);
        if (fixture.glyphrunFolder)
            WriteTestFile(detecta / "Tools" / "Glyphrun" / "glyphrun.ini", "[work]\r\nLOADFILE=###new.prg\r\n");
        m_drives.Apply();

        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DetectaProcedure;
        windowClass.lpszClassName = Pilotdeck::kDetectaWindowClass;
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        HWND const window = fixture.window
            ? CreateWindowExA(0, Pilotdeck::kDetectaWindowClass, Pilotdeck::kDetectaWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                  nullptr, nullptr, nullptr, nullptr)
            : nullptr;
        s_received.clear();

        EXPECT_EQ(Pilotdeck::Run(), 0);

        EXPECT_EQ(s_received, fixture.received);
        char value[300];
        GetPrivateProfileStringA("INIT", "Startup", "", value, sizeof value, "C:\\WINNT\\Detecta.ist");
        EXPECT_EQ(std::string(value), fixture.startupAfter);
        GetPrivateProfileStringA("work", "LOADFILE", "", value, sizeof value, "C:\\Program Files\\Detecta\\Tools\\Glyphrun\\glyphrun.ini");
        EXPECT_EQ(std::string(value), fixture.loadFileAfter);
        EXPECT_EQ(fs::exists(detecta / "Tools" / "Glyphrun"), fixture.glyphrunFolder);
        GetCurrentDirectoryA(sizeof value, value);
        EXPECT_STREQ(value, "C:\\Data");
        if (window != nullptr)
            DestroyWindow(window);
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
        { .name = "Detecta not registered", .registry = std::string(kWindowsKey) + kSystemRoot, .received = {},
            .startupAfter = "2000", .loadFileAfter = "###new.prg" },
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

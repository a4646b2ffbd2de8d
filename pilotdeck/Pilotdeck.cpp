#include "pilotdeck/Pilotdeck.h"

#include <win32/kernel.h>
#include <win32/registry.h>

#include <optional>
#include <string>

namespace Pilotdeck {

namespace {

constexpr char const* kDetectaKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Detecta.exe";
constexpr char const* kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
// Registry values are read into 520 bytes, ini values into 256 characters.
constexpr DWORD kRegistryValueBytes = 520;
constexpr DWORD kProfileValueSize = 256;
// What an ini read gives for a missing key.
constexpr char const* kMissing = "h";
// The start-up entry that tells a hand-over by the main program, and the ordinary one.
constexpr char const* kHandOverStartup = "2000";
constexpr char const* kOrdinaryStartup = "16";

void Send(HWND detecta, Message const& message)
{
    // A null window is told nothing; the call fails on its own.
    SendMessageA(detecta, message.message, message.wParam, message.lParam);
}

// The key of HKEY_LOCAL_MACHINE, opened for reading, or null when it does not open.
HKEY OpenMachineKey(char const* path)
{
    HKEY key = nullptr;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

// A string value of the key, or nothing when it cannot be read into 520 bytes.
std::optional<std::string> ReadValue(HKEY key, char const* name)
{
    char value[kRegistryValueBytes] {};
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value[sizeof value - 1] = '\0';
    return std::string(value);
}

// The folder a value of a key names: opened, read and closed again. `opened` tells whether
// the key opened at all.
std::optional<std::string> ReadFolder(char const* keyPath, char const* valueName, bool& opened)
{
    HKEY const key = OpenMachineKey(keyPath);
    opened = key != nullptr;
    if (!opened)
        return std::nullopt;
    auto folder = ReadValue(key, valueName);
    RegCloseKey(key);
    return folder;
}

std::string ReadProfile(char const* section, char const* key, std::string const& file)
{
    char value[kProfileValueSize] {};
    GetPrivateProfileStringA(section, key, kMissing, value, sizeof value, file.c_str());
    return value;
}

// Puts the current folder back when the run ends, however it ends.
class CurrentFolder {
public:
    CurrentFolder()
    {
        char folder[MAX_PATH] {};
        DWORD const length = GetCurrentDirectoryA(sizeof folder, folder);
        if (length > 0 && length < sizeof folder)
            m_saved = folder;
    }
    ~CurrentFolder()
    {
        if (!m_saved.empty())
            SetCurrentDirectoryA(m_saved.c_str());
    }
    CurrentFolder(CurrentFolder const&) = delete;
    CurrentFolder& operator=(CurrentFolder const&) = delete;

private:
    std::string m_saved;
};

}

int Run()
{
    HWND const detecta = FindWindowA(kDetectaWindowClass, kDetectaWindowTitle);

    bool opened = false;
    auto const detectaFolder = ReadFolder(kDetectaKey, "Path", opened);
    if (!opened)
        return 0;
    // Without the folder no later step has anything to work on: the run ends once it has
    // said so.
    if (!detectaFolder) {
        Send(detecta, PilotdeckStepFailed);
        return 0;
    }
    auto const windowsFolder = ReadFolder(kWindowsKey, "SystemRoot", opened);
    if (!opened)
        return 0;
    if (!windowsFolder) {
        Send(detecta, PilotdeckStepFailed);
        return 0;
    }

    CurrentFolder const restored;
    SetCurrentDirectoryA(windowsFolder->c_str());
    // Only a hand-over by the main program starts the module with this entry.
    if (ReadProfile("INIT", "Startup", *windowsFolder + "\\Detecta.ist") != kHandOverStartup) {
        Send(detecta, PilotdeckStepFailed);
        return 0;
    }
    // Named without a folder: the file of the Windows folder, so that Detecta starts as
    // usual next time.
    if (!WritePrivateProfileStringA("INIT", "Startup", kOrdinaryStartup, "Detecta.ist"))
        Send(detecta, PilotdeckStepFailed);

    SetCurrentDirectoryA(detectaFolder->c_str());
    auto const program = ReadProfile("PATH", "Path", *detectaFolder + "\\Prog.ini");
    if (program.size() < 2)
        Send(detecta, PilotdeckStepFailed);
    if (!WritePrivateProfileStringA("work", "LOADFILE", program.c_str(), (*detectaFolder + "\\Tools\\Glyphrun\\glyphrun.ini").c_str()))
        Send(detecta, PilotdeckStepFailed);
    SetCurrentDirectoryA((*detectaFolder + "\\navigate\\Pilotdeck").c_str());

    if (detecta != nullptr)
        Send(detecta, PilotdeckReady);
    return 0;
}

}

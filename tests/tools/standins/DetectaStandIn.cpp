// A stand-in for Detecta, installed as "<Detecta folder>\detecta.exe": it writes down the
// files the main program prepared for it, shows its window ("DetectaControl", "Detecta"),
// runs the navigation module "navigate\Pilotdeck\Pilotdeck.exe" when its start-up entry
// is "2000", writes down the messages its window receives, and closes the window when the
// module is ready. Options: "delay=<ms>" before the window appears, "nowindow=1" for none,
// "leavefile=1" to leave a file in the module's folder, "linger=<ms>" that the window
// stays when no ready message came (200 ms by default), "timeout=<ms>" (30 s by default). Record:
// "folder=", "Prog.ini=" (PATH/Path or "missing"), "Startup=", "NAVIGATE 2000=",
// "module copy=yes|no", "window", "module started|not started <error>",
// "message=<id> wParam=<w> lParam=<l>" per message, "module exit=<code>", "closed".

#include "tests/tools/standins/StandIn.h"

#include <win32/kernel.h>
#include <win32/mmsystem.h>
#include <win32/registry.h>
#include <win32/shell.h>
#include <win32/user.h>

#include <string>

namespace {

bool s_ready = false;

LRESULT CALLBACK DetectaProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER) {
        standin::RecordMessage(message, wParam, lParam);
        s_ready = s_ready || (message == WM_USER && wParam == 51 && lParam == 2000);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string Profile(char const* section, char const* key, std::string const& file, char const* fallback)
{
    char value[300] {};
    GetPrivateProfileStringA(section, key, fallback, value, sizeof value, file.c_str());
    return value;
}

}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    auto const options = standin::Options::Load();
    auto const folder = standin::ModuleFolder();
    auto const module = folder + "\\navigate\\Pilotdeck\\Pilotdeck.exe";
    char current[MAX_PATH] {};
    GetCurrentDirectoryA(sizeof current, current);
    standin::StartRecord(std::string("folder=") + current);
    standin::Record("Prog.ini=" + Profile("PATH", "Path", folder + "\\Prog.ini", "missing"));
    auto const startup = Profile("INIT", "Startup", "Detecta.ist", "missing");
    standin::Record("Startup=" + startup);
    standin::Record("NAVIGATE 2000=" + Profile("NAVIGATE", "2000", "Detecta.ist", "missing"));
    standin::Record(std::string("module copy=") + (GetFileAttributesA(module.c_str()) != INVALID_FILE_ATTRIBUTES ? "yes" : "no"));

    Sleep(static_cast<DWORD>(options.Number("delay")));
    HWND window = nullptr;
    if (options.Number("nowindow") == 0) {
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DetectaProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = "DetectaControl";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "DetectaControl", "Detecta", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
            nullptr, instance, nullptr);
        standin::Record(window != nullptr ? "window" : "no window");
    }

    PROCESS_INFORMATION started {};
    if (startup == "2000") {
        STARTUPINFOA startupInfo {};
        startupInfo.cb = sizeof startupInfo;
        if (CreateProcessA(module.c_str(), nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startupInfo,
                &started)) {
            CloseHandle(started.hThread);
            standin::Record("module started");
        } else {
            standin::Record("module not started " + std::to_string(GetLastError()));
        }
    }
    if (options.Number("leavefile") != 0) {
        HANDLE const left = CreateFileA((folder + "\\navigate\\Pilotdeck\\left.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (left != INVALID_HANDLE_VALUE)
            CloseHandle(left);
    }

    DWORD const start = timeGetTime();
    DWORD const timeout = static_cast<DWORD>(options.Number("timeout", 30000));
    DWORD const linger = static_cast<DWORD>(options.Number("linger", 200));
    MSG message {};
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (started.hProcess != nullptr) {
            DWORD code = STILL_ACTIVE;
            if (GetExitCodeProcess(started.hProcess, &code) && code != STILL_ACTIVE) {
                standin::Record("module exit=" + std::to_string(code));
                CloseHandle(started.hProcess);
                started.hProcess = nullptr;
            }
        }
        DWORD const elapsed = timeGetTime() - start;
        // Done once the module has ended: at once after its ready message, else after the linger.
        bool const done = started.hProcess == nullptr && (s_ready || elapsed >= linger);
        if (done || elapsed >= timeout)
            break;
        Sleep(5);
    }
    if (window != nullptr)
        DestroyWindow(window);
    standin::Record("closed");
    return 0;
}

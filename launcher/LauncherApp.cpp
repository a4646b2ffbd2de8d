/*
 * Starts the launcher, keeps the machine awake while its dialog is open, and supplies the helpers
 * that the dialog and its buttons use to start programs, play sounds and find the launcher's
 * folder. InitInstance makes its checks before the dialog is built, so a refused start shows no
 * window. RunProgram is StartProcess with the process id reduced to success or failure.
 */
#include "launcher/LauncherApp.h"

#include "launcher/LauncherDialog.h"
#include "launcher/LauncherResources.h"

#include <win32/mmsystem.h>
#include <win32/shell.h>

#include <string>

LauncherApp::LauncherApp()
{
    RegisterLauncherResources();
}

LauncherApp::~LauncherApp()
{
    if (m_mutex != nullptr)
        CloseHandle(m_mutex);
}

BOOL LauncherApp::InitInstance()
{
    m_productName = LauncherText(LauncherString::kProductName);
    m_pszAppName = m_productName;

    // The mutex is a hint only: a second start that finds no launcher window goes on.
    m_mutex = CreateMutexA(nullptr, TRUE, kLauncherMutex);
    // GetLastError must be read straight after CreateMutexA, which succeeds even when the mutex
    // exists and tells so only through this code.
    if (m_mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND const running = FindWindowA(nullptr, LauncherText(LauncherString::kTitle))) {
            SetForegroundWindow(running);
            return FALSE;
        }
    }
    if (IsSiblingRunning())
        return FALSE;

    Enable3dControlsStatic();
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    {
        LauncherDialog dialog;
        // The pointer refers to a local dialog, so it is cleared before the dialog goes out of
        // scope.
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    // The system may sleep again once the launcher is gone.
    SetThreadExecutionState(ES_CONTINUOUS);
    return FALSE;
}

bool IsSiblingRunning()
{
    struct Sibling {
        UINT windowClass;
        UINT title;
    };
    static constexpr Sibling kSiblings[] = {
        { LauncherString::kMainProgramClass, LauncherString::kMainProgramTitle },
        { LauncherString::kCogsuiteClass, LauncherString::kCogsuiteTitle },
        { LauncherString::kDetectaClass, LauncherString::kDetectaTitle },
    };
    for (Sibling const& sibling : kSiblings) {
        // Class and title must both match; a window with only one of them does not count.
        if (FindWindowA(LauncherText(sibling.windowClass), LauncherText(sibling.title)) != nullptr)
            return true;
    }
    return false;
}

DWORD StartProcess(LPCSTR program, LPCSTR folder, LPCSTR commandLine, int showCommand)
{
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process {};
    // CreateProcessA takes a writable command line, so it gets a copy. Without a command line it
    // gets null, not the empty copy.
    std::string line = commandLine != nullptr ? commandLine : "";
    if (!CreateProcessA(program, commandLine != nullptr ? line.data() : nullptr, nullptr, nullptr, FALSE,
            NORMAL_PRIORITY_CLASS, nullptr, folder, &startup, &process))
        return 0;
    // Nothing waits for the program: its handles go at once.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

bool RunProgram(LPCSTR program, LPCSTR folder, LPCSTR commandLine, int showCommand)
{
    return StartProcess(program, folder, commandLine, showCommand) != 0;
}

void PlayWaveResource(UINT id)
{
    HRSRC const resource = FindResourceA(nullptr, MAKEINTRESOURCEA(static_cast<WORD>(id)), LauncherText(LauncherString::kWaveType));
    if (resource == nullptr)
        return;
    HGLOBAL const loaded = LoadResource(nullptr, resource);
    auto const* sound = static_cast<LPCSTR>(LockResource(loaded));
    if (sound == nullptr)
        return;
    // SND_NOSTOP makes the second call give way to a sound still playing, so this call silences it
    // first. The resource stays in memory with the module, as asynchronous playing requires.
    sndPlaySoundA(nullptr, 0);
    sndPlaySoundA(sound, SND_ASYNC | SND_MEMORY | SND_NOSTOP);
}

CString LauncherFolder()
{
    char path[MAX_PATH] = {};
    DWORD const length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH or more means the path was cut, so an empty string is returned instead
    // of a wrong folder.
    if (length == 0 || length >= MAX_PATH)
        return CString();
    CString const file(path);
    return file.Left(file.ReverseFind('\\'));
}

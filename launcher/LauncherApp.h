#pragma once
// LaunchVLD's application: one start, one modal dialog, one end.

#include <mfc/afx.h>

class LauncherApp : public CWinApp {
public:
    LauncherApp();
    ~LauncherApp() override;

    // The whole run: the single-instance hint, the refusal beside the main program or a
    // robotics program, then the dialog. FALSE, so that the program ends after it.
    BOOL InitInstance() override;

private:
    CString m_productName;
    HANDLE m_mutex = nullptr;
};

// The name of the launcher's mutex: a hint that a launcher runs.
inline constexpr char const* kLauncherMutex = "LaunchVLD Mutex";

// Whether the main program's window, Cogsuite's or Detecta's background window exists.
bool IsSiblingRunning();
// Starts a program (or, without one, the command line's first part) with normal priority
// and no inherited handles, in the folder (the current one when null), with the show
// command; the process id, 0 when it did not start.
DWORD StartProcess(LPCSTR program, LPCSTR folder, LPCSTR commandLine, int showCommand);
// StartProcess of a program; true when it started.
bool RunProgram(LPCSTR program, LPCSTR folder, LPCSTR commandLine, int showCommand);
// Stops any sound that plays and plays the "wave" resource from memory without waiting;
// nothing when the resource is missing.
void PlayWaveResource(UINT id);
// The launcher's folder: its program file's path up to the last backslash.
CString LauncherFolder();

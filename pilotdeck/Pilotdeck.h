#pragma once
// Pilotdeck, the navigation module that Detecta runs when the main program has handed a
// program over: it copies the program file's path from Detecta's "Prog.ini" into
// Glyphrun's load file, sets Detecta's start-up entry back, and tells Detecta's window that
// it is ready, or that a step failed. It meets the main program and Detecta only through
// the registry, the three ini files and these window messages.

#include <win32/user.h>

namespace Pilotdeck {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Sent once at the end, when Detecta's window was found at the start.
inline constexpr Message PilotdeckReady { WM_USER, 51, 2000 };
// Sent once for each step that fails, found window or not.
inline constexpr Message PilotdeckStepFailed { WM_USER + 6, 0, 0 };

// Detecta's window: the top-level window of this class with this title.
inline constexpr char const* kDetectaWindowClass = "DetectaControl";
inline constexpr char const* kDetectaWindowTitle = "Detecta";

// Runs the module once and gives its exit code, which is always 0. The current folder is
// as it was when it returns.
int Run();

}

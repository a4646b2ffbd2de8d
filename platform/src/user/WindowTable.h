#pragma once
// The process's windows as the message functions need them.

#include <win32/user.h>

namespace plat::user {

// True when the handle names a live window of this process.
bool IsKnownWindow(HWND window);
// Calls the window's procedure; 0 when the window is unknown.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits until the backend has delivered an event; false when no event can ever come.
bool WaitForEvents();

}

#pragma once
// The mouse capture as the other window functions need it.

#include <win32/user.h>

namespace plat::user {

// The window that holds the capture, or null.
HWND CaptureWindow();
// Releases the capture (with WM_CAPTURECHANGED) when the window or one of its
// descendants holds it.
void ReleaseCaptureOf(HWND window);

}

#pragma once
// Turns the events of a window system (or of a test) into the messages that Windows
// gives for them, with Windows' packing of wParam and lParam.

#include <win32/user.h>

#include <string>

namespace plat::user {

struct InputEvent {
    enum class Kind {
        MouseMove,
        MouseButton,
        Key,
        Text,
        Focus,
        Close,
        Minimise,
        Restore,
        Expose,
        Moved,
        // The window system destroyed the window, or with no window lost its display.
        Lost,
    };

    Kind kind = Kind::MouseMove;
    HWND window = nullptr;
    // Mouse position in client coordinates; for Moved, the client area's new
    // top-left corner on the desktop.
    int x = 0;
    int y = 0;
    // MouseButton: the position is given; otherwise the pointer's last one counts.
    bool positioned = false;
    // Mouse button: 1 left, 2 middle, 3 right; clicks counts quick successive presses.
    int button = 0;
    int clicks = 1;
    // Buttons and keys: pressed or released; Focus: gained or lost.
    bool down = false;
    // Key: the virtual-key code, the DirectInput key number (bit 7 = extended key) and
    // whether the key was already down (auto-repeat).
    UINT virtualKey = 0;
    UINT scanCode = 0;
    bool repeat = false;
    // Text: characters in the ANSI code page.
    std::string text {};
};

// Delivers one event: posts or sends the messages it stands for.
void Deliver(InputEvent const& event);
// Forgets the held keys and buttons.
void ResetInput();
// Posts WM_MOUSEHOVER when the pointer has rested long enough in a window that asked for it.
void PostDueHover();
// How many times the window system took the focus from the layer's windows.
unsigned FocusLosses();

}

#pragma once
// One event of a window system (or of a test), as the backend hands it to the window
// layer, which turns it into the messages that Windows gives for it.

#include <win32/user.h>

#include <string>

namespace plat::backend {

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

// Where a backend hands its events: the window layer's delivery.
using EventSink = void (*)(InputEvent const& event);

}

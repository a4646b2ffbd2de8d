// The test levers that inject window-system events; the backend delivers them from the
// next PeekMessageA or GetMessageA, as it would deliver the system's own events.

#include "backend/Backend.h"
#include "user/KeyTable.h"

#include <plat/test.h>

namespace plat::test {

namespace {

using user::InputEvent;

// Serves the events that kind and window describe in full; the event's other fields keep the
// defaults of InputEvent.
void Inject(InputEvent::Kind kind, HWND window)
{
    InputEvent event;
    event.kind = kind;
    event.window = window;
    backend::Current().Inject(event);
}

}

void MouseMove(HWND window, int x, int y)
{
    InputEvent event;
    event.kind = InputEvent::Kind::MouseMove;
    event.window = window;
    event.x = x;
    event.y = y;
    backend::Current().Inject(event);
}

// Sets neither a position nor the positioned flag, which the SDL backend does set for its button
// events. The button numbers there are 1 left, 2 middle and 3 right.
void MouseButton(HWND window, int button, bool down, int clicks)
{
    InputEvent event;
    event.kind = InputEvent::Kind::MouseButton;
    event.window = window;
    event.button = button;
    event.down = down;
    event.clicks = clicks;
    backend::Current().Inject(event);
}

void Key(unsigned virtualKey, bool down, bool repeat)
{
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.virtualKey = virtualKey;
    // Gives 0 when the table has no key with this code, and the event is injected all the same.
    // When several keys share the code, the first one's scan code is used.
    event.scanCode = user::ScanCodeForVirtualKey(virtualKey);
    event.down = down;
    event.repeat = repeat;
    backend::Current().Inject(event);
}

// The bytes go into the event as they are, whereas the SDL backend converts typed UTF-8 to the
// ANSI code page first. No window is named.
void Text(std::string const& cp1252)
{
    InputEvent event;
    event.kind = InputEvent::Kind::Text;
    event.text = cp1252;
    backend::Current().Inject(event);
}

void Focus(HWND window, bool gained)
{
    InputEvent event;
    event.kind = InputEvent::Kind::Focus;
    event.window = window;
    // A focus event says its direction in the down field: true for gained, false for lost.
    event.down = gained;
    backend::Current().Inject(event);
}

void RequestClose(HWND window)
{
    Inject(InputEvent::Kind::Close, window);
}

void Minimise(HWND window)
{
    Inject(InputEvent::Kind::Minimise, window);
}

void Restore(HWND window)
{
    Inject(InputEvent::Kind::Restore, window);
}

std::string BackendName()
{
    return backend::Current().Name();
}

// 0 under the headless backend, and under SDL for a handle without a native window.
std::uint64_t NativeWindowId(HWND window)
{
    return backend::Current().NativeWindowId(window);
}

}

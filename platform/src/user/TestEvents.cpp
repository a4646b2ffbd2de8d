// The test levers that inject window-system events; the backend delivers them from the
// next PeekMessageA or GetMessageA, as it would deliver the system's own events.

#include "backend/Backend.h"
#include "backend/KeyTable.h"

#include <plat/test.h>

namespace plat::test {

namespace {

using Kind = backend::InputEvent::Kind;

void Inject(backend::InputEvent const& event)
{
    // PumpEvents asks the backend for events only while nothing is posted, so several injected
    // events may need several pumps to come through.
    backend::Current().Inject(event);
}

}

void MouseMove(HWND window, int x, int y)
{
    Inject({ .kind = Kind::MouseMove, .window = window, .x = x, .y = y });
}

void MouseButton(HWND window, int button, bool down, int clicks)
{
    Inject({ .kind = Kind::MouseButton, .window = window, .button = button, .clicks = clicks, .down = down });
}

void Key(unsigned virtualKey, bool down, bool repeat)
{
    // The scan code is looked up from the virtual key, so a test gives only the latter. No window
    // is named, unlike for the mouse.
    Inject({ .kind = Kind::Key, .down = down, .virtualKey = virtualKey, .scanCode = backend::ScanCodeForVirtualKey(virtualKey),
        .repeat = repeat });
}

void Text(std::string const& cp1252)
{
    // The whole string travels as one event, not one per character.
    Inject({ .kind = Kind::Text, .text = cp1252 });
}

void Focus(HWND window, bool gained)
{
    // The event's down field carries the direction: true for gained, false for lost.
    Inject({ .kind = Kind::Focus, .window = window, .down = gained });
}

void RequestClose(HWND window)
{
    // Posts no WM_CLOSE itself; the request waits at the backend until a pump or a wait delivers
    // it.
    Inject({ .kind = Kind::Close, .window = window });
}

void Minimise(HWND window)
{
    Inject({ .kind = Kind::Minimise, .window = window });
}

void Restore(HWND window)
{
    Inject({ .kind = Kind::Restore, .window = window });
}

std::string BackendName()
{
    return backend::Current().Name();
}

std::uint64_t NativeWindowId(HWND window)
{
    return backend::Current().NativeWindowId(window);
}

}

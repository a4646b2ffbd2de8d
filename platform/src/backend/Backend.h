#pragma once
// The window system behind the window table. The headless backend keeps windows as
// layer state only and delivers the events that tests inject; the SDL backend gives
// each visible top-level window a real window and turns its events into messages.

#include "user/Input.h"

#include <win32/user.h>

#include <cstdint>
#include <deque>
#include <string>

namespace plat::backend {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // "headless" or "sdl".
    virtual char const* Name() const = 0;
    // The desktop's mode.
    virtual DisplayMode Desktop() const = 0;

    // A top-level window became visible; client is its client area on the desktop and
    // the title is in the ANSI code page.
    virtual void Show(HWND window, RECT const& client, std::string const& title) = 0;
    virtual void Hide(HWND window) = 0;
    virtual void Minimise(HWND window) = 0;
    // Restores a minimised window and brings it to the front.
    virtual void Raise(HWND window) = 0;
    virtual void Move(HWND window, RECT const& client) = 0;
    virtual void SetTitle(HWND window, std::string const& title) = 0;
    virtual void Destroy(HWND window) = 0;

    // Turns the next waiting event into messages; false at once when none is waiting.
    virtual bool DeliverNext() = 0;
    // Waits for an event and turns it into messages; false when none can ever come.
    virtual bool Wait() = 0;

    // The system's identifier of a window's native window (an X11 window id), or 0.
    virtual std::uint64_t NativeWindowId(HWND window) const = 0;

    // Queues an event made by a test; it comes before the system's own events.
    void Inject(user::InputEvent const& event) { m_injected.push_back(event); }

protected:
    // Delivers the next injected event; false when there is none.
    bool DeliverInjected();

private:
    std::deque<user::InputEvent> m_injected;
};

// The "[display] desktop" setting, "<width>x<height>x<bits>", or the fallback.
DisplayMode DesktopSetting(DisplayMode fallback);

// The backend that the settings choose ("[display] backend"): "sdl", "headless", or
// by default the SDL backend when a display is there and the layer is not under test.
Backend& Current();

}

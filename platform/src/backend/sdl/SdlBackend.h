#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <memory>

struct SDL_Window;
union SDL_Event;

namespace plat::backend {

// The X11 window behind an SDL window, or 0 on another window system. Kept apart
// because the X11 headers define names that clash with ours.
std::uint64_t X11WindowOf(SDL_Window* window);

// The X display's faults. Xlib's own handlers end the process with exit() from inside
// the call that met the fault, while the program's objects are still in use. Once a
// native window is on the display, an error is reported once and otherwise ignored,
// and a lost connection is remembered for the backend, which then leaves the display
// alone; the destruction of a native window by another program arrives as a system
// event. Nothing on another window system.
void WatchX11Display(SDL_Window* window);
void UnwatchX11Display();
bool X11DisplayLost();
// The X11 window that a system event reports destroyed, or 0.
std::uint64_t X11WindowDestroyedBy(SDL_Event const& event);

// A backend with a real window for each visible top-level window; null when the
// video system cannot be started.
std::unique_ptr<Backend> CreateSdlBackend();

}

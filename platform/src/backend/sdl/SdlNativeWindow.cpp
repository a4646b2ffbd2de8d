// The X11 side of the SDL backend: the native window ids and the display's faults.

#include "backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace plat::backend {

namespace {

std::atomic<bool> s_displayLost { false };
bool s_watching = false;
bool s_errorReported = false;

#if defined(SDL_VIDEO_DRIVER_X11)
XErrorHandler s_previousError = nullptr;
XIOErrorHandler s_previousIOError = nullptr;

int OnError(Display*, XErrorEvent* error)
{
    // A request on a window that another program destroyed fails so until the backend
    // sees the destruction; one report is enough.
    if (!s_errorReported) {
        s_errorReported = true;
        std::fprintf(stderr, "platform: X error %d on request %d.%d for 0x%lx ignored (further ones are not reported)\n",
            error->error_code, error->request_code, error->minor_code, error->resourceid);
    }
    return 0;
}

int OnIOError(Display*)
{
    if (!s_displayLost.exchange(true))
        std::fprintf(stderr, "platform: the connection to the X display was lost\n");
    return 0;
}

// Xlib calls this in place of exit() after a lost connection; returning leaves the
// display dead, its calls doing nothing.
void OnIOErrorExit(Display*, void*) { }

bool InfoOf(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}
#endif

}

std::uint64_t X11WindowOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (InfoOf(window, info))
        return static_cast<std::uint64_t>(info.info.x11.window);
#else
    (void)window;
#endif
    return 0;
}

void WatchX11Display(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (s_watching || !InfoOf(window, info))
        return;
    s_watching = true;
    s_previousError = XSetErrorHandler(&OnError);
    s_previousIOError = XSetIOErrorHandler(&OnIOError);
    XSetIOErrorExitHandler(info.info.x11.display, &OnIOErrorExit, nullptr);
    // The destruction of a native window by another program arrives as a system event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

void UnwatchX11Display()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!s_watching)
        return;
    XSetErrorHandler(s_previousError);
    XSetIOErrorHandler(s_previousIOError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
#endif
    s_watching = false;
    s_errorReported = false;
    s_displayLost = false;
}

bool X11DisplayLost()
{
    return s_displayLost.load();
}

std::uint64_t X11WindowDestroyedBy(SDL_Event const& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11
        && event.syswm.msg->msg.x11.event.type == DestroyNotify)
        return static_cast<std::uint64_t>(event.syswm.msg->msg.x11.event.xdestroywindow.window);
#else
    (void)event;
#endif
    return 0;
}

}

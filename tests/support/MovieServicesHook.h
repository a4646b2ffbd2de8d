#pragma once
// The movie services' hook of a test, fuzz target or benchmark, on a hidden window of its own.

#include "framework/media/QuickTimeEngineHook.h"

#include <win32/user.h>

namespace Ravo::Omk {

class MovieServicesHook {
public:
    // Registers a plain window class of the name, makes a hidden window of it and starts the
    // movie services' hook on that window.
    explicit MovieServicesHook(char const* className)
    {
        WNDCLASSEXA description {};
        description.cbSize = sizeof(description);
        description.lpfnWndProc = DefWindowProcA;
        description.lpszClassName = className;
        RegisterClassExA(&description);
        m_window = CreateWindowExA(0, className, "Movie", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
        m_started = m_window != nullptr && CreateQuickTimeEngineHook(m_window, nullptr, nullptr, nullptr);
    }
    // Ends the hook, then destroys the window.
    ~MovieServicesHook()
    {
        if (m_started)
            DestroyQuickTimeEngineHook();
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    MovieServicesHook(MovieServicesHook const&) = delete;
    MovieServicesHook& operator=(MovieServicesHook const&) = delete;

    // Whether the window and the hook were made.
    bool Started() const { return m_started; }

private:
    HWND m_window = nullptr;
    bool m_started = false;
};

}

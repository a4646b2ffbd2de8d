#pragma once
// The process's window classes and windows. Every window function of the layer
// works on this table; the backend only mirrors the visible top-level windows.

#include <win32/user.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plat::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    int windowCount = 0;
};

// The frame around a window's client area, as AdjustWindowRectEx adds it.
struct FrameInsets {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    bool isDialog = false;
    DWORD style = 0;
    DWORD extendedStyle = 0;
    // The parent of a child window; null for a top-level window.
    HWND parent = nullptr;
    // The owner of a top-level window; null for a child.
    HWND owner = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    // One pointer-sized slot per four extra bytes of the class.
    std::vector<LONG_PTR> slots;
    LONG_PTR userData = 0;
    std::string title;
    // The outer rectangle in the parent's client coordinates (the desktop's for a
    // top-level window).
    RECT rect {};
    FrameInsets frame;
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    // The bounds of the invalid area in client coordinates, and whether it wants erasing.
    RECT invalid {};
    bool erasePending = false;
    // Counts the repaints: each BeginPaint, and each erasure outside one.
    std::uint64_t paints = 0;
    std::thread::id owningThread;
    bool destroying = false;

    bool IsTopLevel() const { return (style & WS_CHILD) == 0; }
    LONG ClientWidth() const { return rect.right - rect.left - frame.left - frame.right; }
    LONG ClientHeight() const { return rect.bottom - rect.top - frame.top - frame.bottom; }
};

class WindowTable {
public:
    static WindowTable& Current();

    // A live window, or null (also for the desktop window).
    Window* Find(HWND window);
    // Adds a window under a new handle and returns it; the table owns it.
    Window& Add(std::unique_ptr<Window> window);
    void Remove(HWND window);
    // The live windows in the order of their creation.
    std::vector<HWND> Windows() const;
    std::vector<HWND> Children(HWND parent) const;

    // A class by name (without regard to case) or by atom (a small integer in place of
    // the name pointer), or null.
    std::shared_ptr<WindowClass> FindClass(LPCSTR nameOrAtom) const;
    // Adds a class; its atom is set here.
    void AddClass(std::shared_ptr<WindowClass> windowClass);
    void RemoveClass(WindowClass const& windowClass);

    // Forgets every window and class without sending a message.
    void Clear();

    HWND active = nullptr;
    HWND focus = nullptr;
    // The window that covers the display (DirectDraw's exclusive window): it makes way,
    // minimised, when the desktop takes the foreground.
    HWND fullScreen = nullptr;

private:
    WindowTable() = default;

    std::map<std::uintptr_t, std::unique_ptr<Window>> m_windows;
    std::vector<std::shared_ptr<WindowClass>> m_classes;
    std::uintptr_t m_nextHandle = 0;
    ATOM m_nextAtom = 0;
};

// The desktop window's handle; it is not in the table.
HWND DesktopWindow();
// The desktop's size.
RECT DesktopRect();

// The frame that the styles put around the client area, from the layer's fixed metrics.
FrameInsets FrameFor(DWORD style, DWORD extendedStyle, bool menu);
// The client area's top-left corner in desktop coordinates.
POINT ClientOrigin(Window const& window);
// The client area's top-left corner in the parent's client coordinates (the desktop's
// for a top-level window), as WM_MOVE reports it.
POINT ClientPosition(Window const& window);
// Moves a top-level window so that its client area stays on the desktop where it fits.
void KeepOnDesktop(Window& window);

// Calls the window's procedure; 0 for an unknown window (last error set).
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes a window the active one (null deactivates the process), sending the
// deactivation and activation messages.
void Activate(HWND window);
// Un-minimises a window: WM_SIZE with SIZE_RESTORED and an invalid client area.
void RestoreWindow(HWND window);
// Minimises a window: WM_SIZE with SIZE_MINIMIZED, and it loses the activation.
void MinimiseWindow(HWND window);
// Posts the close request of the system (WM_SYSCOMMAND with SC_CLOSE).
void RequestClose(HWND window);
// The exit code of the WM_QUIT that a lost window or display posts.
constexpr int kLostWindowExitCode = 1;
// The window system destroyed the window (null: lost the display): the window is
// destroyed as DestroyWindow does, and the message loop is asked to end with
// kLostWindowExitCode, so that the program shuts down in its ordinary way.
void LoseWindow(HWND window);
// The window and its ancestors are visible and none is minimised.
bool IsShowing(Window const& window);
// Shows a hidden window: WM_SHOWWINDOW, an invalid client area, a native window for a
// top-level one. Nothing for a visible window.
void MakeVisible(HWND window);
// Hides a visible window: WM_SHOWWINDOW, and it loses the activation; a child leaves its
// rectangle to be painted again by its parent.
void MakeHidden(HWND window);
// Invalidates the whole client area.
void InvalidateClient(Window& window, bool erase);
// Gives a window a new outer rectangle (kept on the desktop when top-level); sends
// WM_MOVE when the client area moved and WM_SIZE when it changed size.
void SetWindowRectangle(HWND window, RECT const& rect);
// Tells the backend to show a top-level window with its client area and title.
void ShowNative(Window const& window);

// For the message functions: true when the handle names a live window or the desktop.
bool IsKnownWindow(HWND window);
// Calls the window's procedure; 0 when the window is unknown.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Turns a caught SIGINT or SIGTERM into the close request of every visible top-level
// window, or WM_QUIT with exit code 0 when there is none; then the backend's waiting
// events into messages while nothing else is posted, then calls the presenter and the pump
// observer.
void PumpEvents();
// What each pump calls at its end: the display's presenting of what was drawn since the
// last one, which the display installs when it is made. Null (the default) for none.
void SetPresenter(void (*present)());
// What each pump calls last, with whether no posted message waits (the program found its
// queue empty): the scripted run's timed input, which installs it. Null (the default) for none.
void SetPumpObserver(void (*observe)(bool idle));
// Whether a pump observer is installed.
bool HasPumpObserver();
// Asks every visible top-level window to close, as its user would (WM_SYSCOMMAND with
// SC_CLOSE); WM_QUIT with exit code 0 when there is none.
void RequestCloseOfEveryWindow();
// Waits until the backend has delivered an event (or a signal was caught, as in
// PumpEvents); false when no event can ever come.
bool WaitForEvents();

}

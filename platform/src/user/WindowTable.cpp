#include "core/Fail.h"
#include "user/WindowTable.h"

#include "backend/Backend.h"
#include "core/Interruption.h"
#include "core/Settings.h"
#include "shell/Processes.h"
#include "user/Input.h"
#include "user/MessageQueue.h"
#include "user/RemoteWindows.h"

#include <algorithm>

namespace plat::user {

namespace {

// Window handles are even numbers well above small integers, and never reused while
// the process runs, so that a stale handle cannot name a new window.
constexpr std::uintptr_t kDesktopHandle = 0x10010;
constexpr std::uintptr_t kFirstHandle = 0x10020;
constexpr std::uintptr_t kHandleStep = 4;
// Atoms of registered classes start where Windows starts them.
constexpr ATOM kFirstAtom = 0xC000;

bool IsAtom(LPCSTR nameOrAtom)
{
    return reinterpret_cast<std::uintptr_t>(nameOrAtom) <= 0xFFFF;
}

// The first window of this thread that is showing and has an invalid area.
HWND NextWindowToPaint()
{
    auto& table = WindowTable::Current();
    auto const thread = std::this_thread::get_id();
    for (HWND const handle : table.Windows()) {
        Window const* window = table.Find(handle);
        if (window == nullptr || window->owningThread != thread)
            continue;
        bool const invalid = window->invalid.left < window->invalid.right && window->invalid.top < window->invalid.bottom;
        if (invalid && IsShowing(*window))
            return handle;
    }
    return nullptr;
}

}

WindowTable& WindowTable::Current()
{
    // Never destroyed (core/Process.h).
    static WindowTable& table = *new WindowTable;
    static bool const initialised = [] {
        RegisterReset([] { Current().Clear(); });
        MessageQueue::SetPaintSource(NextWindowToPaint);
        return true;
    }();
    (void)initialised;
    return table;
}

Window* WindowTable::Find(HWND window)
{
    auto const found = m_windows.find(reinterpret_cast<std::uintptr_t>(window));
    return found == m_windows.end() ? nullptr : found->second.get();
}

Window& WindowTable::Add(std::unique_ptr<Window> window)
{
    if (m_nextHandle == 0)
        m_nextHandle = kFirstHandle;
    auto const value = m_nextHandle;
    m_nextHandle += kHandleStep;
    window->handle = reinterpret_cast<HWND>(value);
    ++window->windowClass->windowCount;
    auto& stored = m_windows[value];
    stored = std::move(window);
    return *stored;
}

void WindowTable::Remove(HWND window)
{
    auto const found = m_windows.find(reinterpret_cast<std::uintptr_t>(window));
    if (found == m_windows.end())
        return;
    --found->second->windowClass->windowCount;
    m_windows.erase(found);
    if (active == window)
        active = nullptr;
    if (focus == window)
        focus = nullptr;
}

std::vector<HWND> WindowTable::Windows() const
{
    // Handles grow with every window, so the map's order is the creation order.
    std::vector<HWND> windows;
    windows.reserve(m_windows.size());
    for (auto const& [value, window] : m_windows)
        windows.push_back(window->handle);
    return windows;
}

std::vector<HWND> WindowTable::Children(HWND parent) const
{
    std::vector<HWND> children;
    for (auto const& [value, window] : m_windows) {
        if (window->parent == parent)
            children.push_back(window->handle);
    }
    return children;
}

std::shared_ptr<WindowClass> WindowTable::FindClass(LPCSTR nameOrAtom) const
{
    if (nameOrAtom == nullptr)
        return nullptr;
    for (auto const& windowClass : m_classes) {
        bool const match = IsAtom(nameOrAtom)
            ? windowClass->atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(nameOrAtom))
            : EqualNoCase(windowClass->name, nameOrAtom);
        if (match)
            return windowClass;
    }
    return nullptr;
}

void WindowTable::AddClass(std::shared_ptr<WindowClass> windowClass)
{
    if (m_nextAtom == 0)
        m_nextAtom = kFirstAtom;
    windowClass->atom = m_nextAtom++;
    m_classes.push_back(std::move(windowClass));
}

void WindowTable::RemoveClass(WindowClass const& windowClass)
{
    std::erase_if(m_classes, [&](auto const& candidate) { return candidate.get() == &windowClass; });
}

void WindowTable::Clear()
{
    m_windows.clear();
    m_classes.clear();
    active = nullptr;
    focus = nullptr;
    fullScreen = nullptr;
}

HWND DesktopWindow()
{
    return reinterpret_cast<HWND>(kDesktopHandle);
}

RECT DesktopRect()
{
    auto const mode = backend::Current().Desktop();
    return RECT { 0, 0, mode.width, mode.height };
}

FrameInsets FrameFor(DWORD style, DWORD extendedStyle, bool menu)
{
    // The layer's fixed metrics (GetSystemMetrics gives the same numbers).
    LONG border = 0;
    if (style & WS_THICKFRAME)
        border = 4;
    else if ((style & WS_DLGFRAME) || (extendedStyle & WS_EX_DLGMODALFRAME))
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    if (extendedStyle & WS_EX_CLIENTEDGE)
        border += 2;
    FrameInsets frame { border, border, border, border };
    if ((style & WS_CAPTION) == WS_CAPTION)
        frame.top += 19;
    if (menu && (style & WS_CHILD) == 0)
        frame.top += 19;
    return frame;
}

POINT ClientPosition(Window const& window)
{
    return POINT { window.rect.left + window.frame.left, window.rect.top + window.frame.top };
}

POINT ClientOrigin(Window const& window)
{
    POINT origin = ClientPosition(window);
    auto& table = WindowTable::Current();
    for (Window const* parent = table.Find(window.parent); parent != nullptr; parent = table.Find(parent->parent)) {
        POINT const offset = ClientPosition(*parent);
        origin.x += offset.x;
        origin.y += offset.y;
    }
    return origin;
}

void KeepOnDesktop(Window& window)
{
    if (!window.IsTopLevel())
        return;
    RECT const desktop = DesktopRect();
    POINT const client = ClientPosition(window);
    LONG dx = 0;
    LONG dy = 0;
    // Pull the far edge in first, so that a client area larger than the desktop keeps
    // its top-left corner on it.
    if (client.x + window.ClientWidth() > desktop.right)
        dx = desktop.right - (client.x + window.ClientWidth());
    if (client.x + dx < desktop.left)
        dx = desktop.left - client.x;
    if (client.y + window.ClientHeight() > desktop.bottom)
        dy = desktop.bottom - (client.y + window.ClientHeight());
    if (client.y + dy < desktop.top)
        dy = desktop.top - client.y;
    window.rect.left += dx;
    window.rect.right += dx;
    window.rect.top += dy;
    window.rect.bottom += dy;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window const* found = WindowTable::Current().Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    // The procedure may destroy the window, so nothing of the record is used afterwards.
    WNDPROC const procedure = found->procedure;
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

bool IsShowing(Window const& window)
{
    auto& table = WindowTable::Current();
    for (Window const* current = &window; current != nullptr; current = table.Find(current->parent)) {
        if (!current->visible || current->minimised)
            return false;
    }
    return true;
}

bool IsKnownWindow(HWND window)
{
    return window == DesktopWindow() || WindowTable::Current().Find(window) != nullptr;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (WindowTable::Current().Find(window) == nullptr)
        return 0;
    return Send(window, message, wParam, lParam);
}

namespace {

void (*s_presenter)() = nullptr;
void (*s_pumpObserver)(bool idle) = nullptr;

// True when a caught signal was turned into close requests.
bool DeliverInterruption()
{
    if (!TakeInterruption())
        return false;
    RequestCloseOfEveryWindow();
    return true;
}

}

void RequestCloseOfEveryWindow()
{
    auto& table = WindowTable::Current();
    bool requested = false;
    for (HWND const handle : table.Windows()) {
        Window const* window = table.Find(handle);
        if (window != nullptr && window->IsTopLevel() && window->visible) {
            RequestClose(handle);
            requested = true;
        }
    }
    if (!requested)
        PostQuitMessage(0);
}

void SetPresenter(void (*present)())
{
    s_presenter = present;
}

void SetPumpObserver(void (*observe)(bool idle))
{
    s_pumpObserver = observe;
}

bool HasPumpObserver()
{
    return s_pumpObserver != nullptr;
}

void PumpEvents()
{
    DeliverInterruption();
    // As on Windows, input waits behind the posted messages: an event becomes messages
    // only when nothing is posted, so that each mouse message follows its WM_SETCURSOR.
    auto& queue = MessageQueue::ForThisThread();
    auto& backend = backend::Current();
    ServeChannel();
    while (queue.PostedCount() == 0 && backend.DeliverNext(&Deliver)) {
    }
    if (queue.PostedCount() == 0)
        PostDueHover();
    shell::ReapExited();
    // What was drawn since the last pump reaches the windows once per pass.
    if (s_presenter != nullptr)
        s_presenter();
    if (s_pumpObserver != nullptr)
        s_pumpObserver(queue.PostedCount() == 0);
}

bool WaitForEvents()
{
    if (DeliverInterruption() || ServeChannel() || backend::Current().Wait(&Deliver))
        return true;
    // Nothing more can come from the window system, but other programs may still post
    // or send to this one's windows.
    if (!WaitForChannel(std::chrono::milliseconds(50)))
        return ChannelOpen();
    ServeChannel();
    return true;
}

}

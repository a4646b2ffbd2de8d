#include "user/Input.h"

#include "clock/Clock.h"
#include "core/Fail.h"
#include "core/Settings.h"
#include "user/Cursors.h"
#include "user/MessageQueue.h"
#include "user/WindowTable.h"

#include <win32/mmsystem.h>

namespace plat::user {

namespace {

struct InputState {
    bool shift = false;
    bool control = false;
    bool alt = false;
    WPARAM buttons = 0;
    HWND pointerWindow = nullptr;
    POINT pointer {};
};

// What _TrackMouseEvent asked for: one window, hover and leave each answered once.
struct Tracking {
    HWND window = nullptr;
    bool hover = false;
    bool leave = false;
    std::uint64_t hoverNanoseconds = 0;
    // When the pointer came to rest where it is.
    std::uint64_t restSince = 0;
};

Tracking& Tracked()
{
    static Tracking tracking;
    return tracking;
}

InputState& State()
{
    // Never destroyed (core/Process.h).
    static InputState& state = *new InputState;
    return state;
}

// The deepest visible child of the window under a point of its client area, with the
// point made the child's; the window itself when no child is there.
HWND WindowAt(HWND window, POINT& point)
{
    auto& table = WindowTable::Current();
    for (bool descended = true; descended;) {
        descended = false;
        for (HWND const child : table.Children(window)) {
            Window const* found = table.Find(child);
            if (found == nullptr || !found->visible)
                continue;
            POINT const origin = ClientPosition(*found);
            POINT const inside { point.x - origin.x, point.y - origin.y };
            if (inside.x >= 0 && inside.y >= 0 && inside.x < found->ClientWidth() && inside.y < found->ClientHeight()) {
                window = child;
                point = inside;
                descended = true;
                break;
            }
        }
    }
    return window;
}

// The pointer moved into a window: a tracked window that it left hears of it, and the
// rest before a hover starts again.
void PointerAt(HWND window)
{
    auto& tracking = Tracked();
    tracking.restSince = clock::Now();
    if (tracking.window != nullptr && tracking.window != window) {
        HWND const left = tracking.window;
        bool const leave = tracking.leave;
        tracking = Tracking { .restSince = tracking.restSince };
        if (leave)
            MessageQueue::ForThisThread().Post(MSG { left, WM_MOUSELEAVE, 0, 0, timeGetTime(), {} });
    }
}

// Kept over ResetInput, which each loss runs.
unsigned s_focusLosses = 0;

bool const s_registered = (RegisterReset(ResetInput), true);

WPARAM MouseFlags()
{
    auto const& state = State();
    return state.buttons | (state.shift ? MK_SHIFT : 0) | (state.control ? MK_CONTROL : 0);
}

void PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto const& state = State();
    POINT cursor = state.pointer;
    if (state.pointerWindow != nullptr)
        ClientToScreen(state.pointerWindow, &cursor);
    MessageQueue::ForThisThread().Post(MSG { window, message, wParam, lParam, timeGetTime(), cursor });
}

LPARAM PackPosition(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// The window that the keyboard feeds: the focus, else the active window.
HWND KeyboardWindow()
{
    auto& table = WindowTable::Current();
    return table.focus != nullptr ? table.focus : table.active;
}

void DeliverMouseMove(InputEvent const& event)
{
    auto& state = State();
    POINT point { event.x, event.y };
    HWND const target = WindowAt(event.window, point);
    state.pointerWindow = target;
    state.pointer = point;
    PointerAt(target);
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, static_cast<WORD>(WM_MOUSEMOVE)));
    PostTo(target, WM_MOUSEMOVE, MouseFlags(), PackPosition(point.x, point.y));
}

void DeliverMouseButton(InputEvent const& event)
{
    struct Button {
        WPARAM flag;
        UINT down;
    };
    static constexpr Button kButtons[] = {
        { MK_LBUTTON, WM_LBUTTONDOWN },
        { MK_MBUTTON, WM_MBUTTONDOWN },
        { MK_RBUTTON, WM_RBUTTONDOWN },
    };
    if (event.button < 1 || event.button > 3)
        return;
    auto& state = State();
    // A press without a place happens where the pointer is.
    POINT point = event.positioned || state.pointerWindow == nullptr ? POINT { event.x, event.y } : state.pointer;
    HWND target = event.window;
    if (event.positioned || state.pointerWindow == nullptr) {
        target = WindowAt(event.window, point);
    } else {
        target = state.pointerWindow;
    }
    Window const* window = WindowTable::Current().Find(target);
    if (window == nullptr)
        return;
    auto const& button = kButtons[event.button - 1];
    // Every second press of a quick series is a double click, for a class that asks for them.
    bool const doubleClick = event.down && event.clicks >= 2 && event.clicks % 2 == 0
        && (window->windowClass->style & CS_DBLCLKS) != 0;
    UINT const message = event.down ? button.down + (doubleClick ? 2 : 0) : button.down + 1;
    if (event.down)
        state.buttons |= button.flag;
    else
        state.buttons &= ~button.flag;
    if (state.pointerWindow != target || state.pointer.x != point.x || state.pointer.y != point.y) {
        state.pointerWindow = target;
        state.pointer = point;
        PointerAt(target);
    }
    if (event.down)
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
    PostTo(target, message, MouseFlags(), PackPosition(point.x, point.y));
}

void DeliverKey(InputEvent const& event)
{
    auto& state = State();
    auto const setModifier = [&](bool down) {
        if (event.virtualKey == VK_SHIFT)
            state.shift = down;
        else if (event.virtualKey == VK_CONTROL)
            state.control = down;
        else if (event.virtualKey == VK_MENU)
            state.alt = down;
    };
    // A press counts Alt as held from the press on; a release until after it.
    if (event.down)
        setModifier(true);
    bool const alt = state.alt;
    bool const control = state.control;
    if (!event.down)
        setModifier(false);
    HWND const target = KeyboardWindow();
    if (target == nullptr)
        return;
    bool const system = (alt && !control) || event.virtualKey == VK_F10;
    UINT const message = event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, the scan code, the extended-key bit, the Alt bit, the previous key
    // state and the transition bit.
    DWORD bits = 1u | ((event.scanCode & 0x7Fu) << 16);
    if (event.scanCode & 0x80u)
        bits |= 1u << 24;
    if (alt)
        bits |= 1u << 29;
    if (!event.down || event.repeat)
        bits |= 1u << 30;
    if (!event.down)
        bits |= 1u << 31;
    PostTo(target, message, event.virtualKey, static_cast<LPARAM>(bits));
}

void DeliverText(InputEvent const& event)
{
    HWND const target = KeyboardWindow();
    if (target == nullptr)
        return;
    auto const& state = State();
    bool const system = state.alt && !state.control;
    DWORD const bits = 1u | (state.alt ? 1u << 29 : 0u);
    for (char const c : event.text)
        PostTo(target, system ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(c), static_cast<LPARAM>(bits));
}

void DeliverFocus(InputEvent const& event)
{
    auto& table = WindowTable::Current();
    Window const* window = table.Find(event.window);
    if (window == nullptr || !window->IsTopLevel())
        return;
    if (event.down) {
        Activate(event.window);
        return;
    }
    // Keys and buttons let go elsewhere are not seen: forget them. The capture goes
    // with the focus.
    ++s_focusLosses;
    ResetInput();
    ReleaseCapture();
    if (table.active == event.window)
        Activate(nullptr);
}

// While a window holds the capture, the pointer's events go to it, in its client units.
InputEvent ToCapture(InputEvent const& event)
{
    HWND const capture = CaptureWindow();
    if (capture == nullptr || capture == event.window || WindowTable::Current().Find(capture) == nullptr)
        return event;
    InputEvent routed = event;
    POINT point { event.x, event.y };
    if (event.kind == InputEvent::Kind::MouseMove || event.positioned)
        ClientToScreen(event.window, &point);
    else
        GetCursorPos(&point);
    ScreenToClient(capture, &point);
    routed.window = capture;
    routed.x = point.x;
    routed.y = point.y;
    routed.positioned = true;
    return routed;
}

void DeliverMoved(InputEvent const& event)
{
    Window const* window = WindowTable::Current().Find(event.window);
    if (window == nullptr || !window->IsTopLevel())
        return;
    RECT rect = window->rect;
    LONG const dx = event.x - window->frame.left - rect.left;
    LONG const dy = event.y - window->frame.top - rect.top;
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    SetWindowRectangle(event.window, rect);
}

}

void ResetInput()
{
    State() = InputState {};
    Tracked() = Tracking {};
}

// Whether the pointer is over the window: its last place was there and the window shows.
bool PointerOver(HWND handle)
{
    Window const* window = WindowTable::Current().Find(handle);
    return State().pointerWindow == handle && window != nullptr && IsShowing(*window);
}

void PostDueHover()
{
    auto& tracking = Tracked();
    if (!tracking.hover || tracking.window == nullptr || !PointerOver(tracking.window))
        return;
    if (clock::Now() - tracking.restSince < tracking.hoverNanoseconds)
        return;
    tracking.hover = false;
    auto const& state = State();
    PostTo(tracking.window, WM_MOUSEHOVER, MouseFlags(), PackPosition(state.pointer.x, state.pointer.y));
    if (!tracking.leave)
        tracking.window = nullptr;
}

unsigned FocusLosses()
{
    return s_focusLosses;
}

void Deliver(InputEvent const& event)
{
    if (event.kind == InputEvent::Kind::Lost) {
        LoseWindow(event.window);
        return;
    }
    if (WindowTable::Current().Find(event.window) == nullptr && event.kind != InputEvent::Kind::Key
        && event.kind != InputEvent::Kind::Text)
        return;
    switch (event.kind) {
    case InputEvent::Kind::MouseMove:
        DeliverMouseMove(ToCapture(event));
        break;
    case InputEvent::Kind::MouseButton:
        DeliverMouseButton(ToCapture(event));
        break;
    case InputEvent::Kind::Key:
        DeliverKey(event);
        break;
    case InputEvent::Kind::Text:
        DeliverText(event);
        break;
    case InputEvent::Kind::Focus:
        DeliverFocus(event);
        break;
    case InputEvent::Kind::Close:
        RequestClose(event.window);
        break;
    case InputEvent::Kind::Minimise:
        MinimiseWindow(event.window);
        break;
    case InputEvent::Kind::Restore:
        RestoreWindow(event.window);
        break;
    case InputEvent::Kind::Expose:
        InvalidateRect(event.window, nullptr, TRUE);
        break;
    case InputEvent::Kind::Moved:
        DeliverMoved(event);
        break;
    case InputEvent::Kind::Lost:
        break;
    }
}

}

// The pointer's last place, from the window-system events, on the desktop.
BOOL WINAPI GetCursorPos(LPPOINT point)
{
    if (point == nullptr)
        return FALSE;
    auto const& state = plat::user::State();
    *point = state.pointer;
    if (state.pointerWindow != nullptr)
        ClientToScreen(state.pointerWindow, point);
    return TRUE;
}

BOOL WINAPI _TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    using namespace plat::user;
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT))
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!IsKnownWindow(track->hwndTrack) || WindowTable::Current().Find(track->hwndTrack) == nullptr)
        return plat::Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    auto& tracking = Tracked();
    bool const cancel = (track->dwFlags & TME_CANCEL) != 0;
    if (cancel) {
        if (tracking.window == track->hwndTrack) {
            tracking.hover = tracking.hover && (track->dwFlags & TME_HOVER) == 0;
            tracking.leave = tracking.leave && (track->dwFlags & TME_LEAVE) == 0;
            if (!tracking.hover && !tracking.leave)
                tracking.window = nullptr;
        }
        return TRUE;
    }
    if (!PointerOver(track->hwndTrack)) {
        // The pointer is elsewhere: it has left the window already.
        if (track->dwFlags & TME_LEAVE)
            MessageQueue::ForThisThread().Post(MSG { track->hwndTrack, WM_MOUSELEAVE, 0, 0, timeGetTime(), {} });
        return TRUE;
    }
    if (tracking.window != track->hwndTrack)
        tracking = Tracking { .window = track->hwndTrack, .restSince = tracking.restSince };
    if (track->dwFlags & TME_HOVER) {
        DWORD const milliseconds = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        // The hover time counts from the request.
        tracking.restSince = plat::clock::Now();
        tracking.hover = true;
        tracking.hoverNanoseconds = std::uint64_t { milliseconds } * 1'000'000u;
    }
    if (track->dwFlags & TME_LEAVE)
        tracking.leave = true;
    return TRUE;
}

// The state of Shift, Ctrl, Alt and the mouse buttons as the messages taken so far left
// it: bit 15 set while held. Other keys read as up.
SHORT WINAPI GetKeyState(int virtualKey)
{
    auto const& state = plat::user::State();
    bool held = false;
    switch (virtualKey) {
    case VK_SHIFT:
        held = state.shift;
        break;
    case VK_CONTROL:
        held = state.control;
        break;
    case VK_MENU:
        held = state.alt;
        break;
    case VK_LBUTTON:
        held = (state.buttons & MK_LBUTTON) != 0;
        break;
    case VK_RBUTTON:
        held = (state.buttons & MK_RBUTTON) != 0;
        break;
    case VK_MBUTTON:
        held = (state.buttons & MK_MBUTTON) != 0;
        break;
    default:
        break;
    }
    return held ? static_cast<SHORT>(0x8000) : SHORT { 0 };
}

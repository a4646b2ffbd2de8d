#include "user/Input.h"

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

InputState& State()
{
    // Never destroyed (core/Process.h).
    static InputState& state = *new InputState;
    return state;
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
    state.pointerWindow = event.window;
    state.pointer = POINT { event.x, event.y };
    Send(event.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(event.window), MAKELPARAM(HTCLIENT, static_cast<WORD>(WM_MOUSEMOVE)));
    PostTo(event.window, WM_MOUSEMOVE, MouseFlags(), PackPosition(event.x, event.y));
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
    Window const* window = WindowTable::Current().Find(event.window);
    if (window == nullptr)
        return;
    auto const& button = kButtons[event.button - 1];
    // Every second press of a quick series is a double click, for a class that asks for them.
    bool const doubleClick = event.down && event.clicks >= 2 && event.clicks % 2 == 0
        && (window->windowClass->style & CS_DBLCLKS) != 0;
    UINT const message = event.down ? button.down + (doubleClick ? 2 : 0) : button.down + 1;
    auto& state = State();
    if (event.down)
        state.buttons |= button.flag;
    else
        state.buttons &= ~button.flag;
    if (event.positioned || state.pointerWindow != event.window) {
        state.pointerWindow = event.window;
        state.pointer = POINT { event.x, event.y };
    }
    if (event.down)
        Send(event.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(event.window), MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
    PostTo(event.window, message, MouseFlags(), PackPosition(state.pointer.x, state.pointer.y));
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

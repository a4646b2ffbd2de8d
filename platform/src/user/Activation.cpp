// Visibility, minimising and activation. One top-level window of the process is the
// active one; it also holds the keyboard focus.

#include "backend/Backend.h"
#include "core/Fail.h"
#include "user/MessageQueue.h"
#include "user/RemoteWindows.h"
#include "user/WindowTable.h"

namespace plat::user {

namespace {

// Packs the WM_ACTIVATE wParam: the state in the low word, and 1 in the high word when the window
// is minimised.
WPARAM ActivationState(WORD state, HWND window)
{
    Window const* found = WindowTable::Current().Find(window);
    return MAKEWPARAM(state, found != nullptr && found->minimised ? 1 : 0);
}

void TellTopLevelWindows(BOOL active)
{
    auto& table = WindowTable::Current();
    for (HWND const handle : table.Windows()) {
        // A WM_ACTIVATEAPP handler may destroy other windows, so each handle is looked up just
        // before its message is sent.
        Window const* window = table.Find(handle);
        if (window != nullptr && window->IsTopLevel())
            Send(handle, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
    }
}

}

// Moves the activation and the focus, telling the old window before the new one. From A to B the
// order is: WM_ACTIVATE inactive to A, WM_KILLFOCUS to whichever window had the focus, WM_ACTIVATE
// to B, WM_SETFOCUS to B. A null target leaves the process with no active window.
void Activate(HWND target)
{
    auto& table = WindowTable::Current();
    HWND const previous = table.active;
    if (previous == target)
        return;
    // Set before the first message, so that handlers see the new active window, and a nested call
    // for the same target returns at once.
    table.active = target;
    if (previous != nullptr && table.Find(previous) != nullptr) {
        Send(previous, WM_ACTIVATE, ActivationState(WA_INACTIVE, previous), reinterpret_cast<LPARAM>(target));
        // WM_ACTIVATEAPP goes out only when the program as a whole loses or gains the activation,
        // not on a switch between two of its own windows.
        if (target == nullptr)
            TellTopLevelWindows(FALSE);
        if (table.focus != nullptr) {
            HWND const lost = table.focus;
            // Cleared before the message, so that GetFocus inside the WM_KILLFOCUS handler no
            // longer names the losing window.
            table.focus = nullptr;
            Send(lost, WM_KILLFOCUS, reinterpret_cast<WPARAM>(target), 0);
        }
    }
    // A handler may have moved the activation elsewhere meanwhile.
    if (target == nullptr || table.active != target || table.Find(target) == nullptr)
        return;
    if (previous == nullptr)
        TellTopLevelWindows(TRUE);
    Send(target, WM_ACTIVATE, ActivationState(WA_ACTIVE, target), reinterpret_cast<LPARAM>(previous));
    // The WM_ACTIVATE handler can destroy the target or activate another window; the focus must
    // then stay as that handler left it.
    if (table.active == target && table.Find(target) != nullptr) {
        table.focus = target;
        Send(target, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
}

// Marks the whole client area for painting. A pending erase survives a later call that asks for
// none, since the flag is only ever raised here.
void InvalidateClient(Window& window, bool erase)
{
    window.invalid = RECT { 0, 0, window.ClientWidth(), window.ClientHeight() };
    window.erasePending = window.erasePending || erase;
}

// Hands a top-level window to the backend; a child has no native window. The client area is passed
// in shifted form: an origin of (100, 50) and a size of 640 by 480 give the rectangle 100, 50,
// 740, 530.
void ShowNative(Window const& window)
{
    if (!window.IsTopLevel())
        return;
    POINT const origin = ClientOrigin(window);
    RECT const client { origin.x, origin.y, origin.x + window.ClientWidth(), origin.y + window.ClientHeight() };
    backend::Current().Show(window.handle, client, window.title);
    // A window minimised while hidden has only its flag set, so the backend learns of it here.
    if (window.minimised)
        backend::Current().Minimise(window.handle);
}

void MakeVisible(HWND handle)
{
    auto& table = WindowTable::Current();
    Window* window = table.Find(handle);
    if (window == nullptr || window->visible)
        return;
    Send(handle, WM_SHOWWINDOW, TRUE, 0);
    // The WM_SHOWWINDOW handler may destroy the window or show it itself. The old pointer may
    // dangle by now, so the window is looked up and tested again.
    window = table.Find(handle);
    if (window == nullptr || window->visible)
        return;
    window->visible = true;
    InvalidateClient(*window, true);
    ShowNative(*window);
    PublishWindow(handle);
}

void MakeHidden(HWND handle)
{
    auto& table = WindowTable::Current();
    Window* window = table.Find(handle);
    if (window == nullptr || !window->visible)
        return;
    Send(handle, WM_SHOWWINDOW, FALSE, 0);
    // As in MakeVisible, the handler may already have destroyed or hidden the window.
    window = table.Find(handle);
    if (window == nullptr || !window->visible)
        return;
    window->visible = false;
    PublishWindow(handle);
    if (window->IsTopLevel()) {
        backend::Current().Hide(handle);
    } else {
        // The parent paints again where the child was.
        RECT const uncovered = window->rect;
        InvalidateRect(window->parent, &uncovered, TRUE);
    }
    // Done last, so that the deactivation handlers already find the window hidden. No other window
    // is activated in its place.
    if (table.active == handle)
        Activate(nullptr);
}

void MinimiseWindow(HWND handle)
{
    auto& table = WindowTable::Current();
    Window* window = table.Find(handle);
    if (window == nullptr || window->minimised || !window->IsTopLevel())
        return;
    // The flags change before WM_SIZE is sent, so that a handler calling IsIconic or IsZoomed gets
    // the new state. For a hidden window nothing is sent to the backend; ShowNative does that once
    // it is shown.
    window->minimised = true;
    window->maximised = false;
    if (window->visible)
        backend::Current().Minimise(handle);
    Send(handle, WM_SIZE, SIZE_MINIMIZED, 0);
    if (table.active == handle)
        Activate(nullptr);
}

// Does nothing unless the window is minimised, so callers may use it without checking first.
void RestoreWindow(HWND handle)
{
    Window* window = WindowTable::Current().Find(handle);
    if (window == nullptr || !window->minimised)
        return;
    window->minimised = false;
    InvalidateClient(*window, true);
    if (window->visible)
        backend::Current().Raise(handle);
    // Width goes in the low word and height in the high word: 640 by 480 becomes 0x01E00280.
    LPARAM const size = MAKELPARAM(static_cast<WORD>(window->ClientWidth()), static_cast<WORD>(window->ClientHeight()));
    Send(handle, WM_SIZE, SIZE_RESTORED, size);
}

// The close is posted rather than sent, so it runs when this thread next takes the message, not
// inside the caller. It arrives as a system command, which lets the window procedure handle it
// first.
void RequestClose(HWND window)
{
    if (WindowTable::Current().Find(window) != nullptr)
        MessageQueue::ForThisThread().Post(MSG { window, WM_SYSCOMMAND, SC_CLOSE, 0, 0, { 0, 0 } });
}

// Destroys the window if it still exists, then posts the quit in either case, so a null or already
// destroyed window still ends the message loop.
void LoseWindow(HWND window)
{
    if (window != nullptr && WindowTable::Current().Find(window) != nullptr)
        DestroyWindow(window);
    MessageQueue::ForThisThread().PostQuit(kLostWindowExitCode);
}

namespace {

// Restores, raises and activates a top-level window; false when it is not one.
bool BringForward(HWND handle)
{
    Window const* window = WindowTable::Current().Find(handle);
    if (window == nullptr || !window->IsTopLevel())
        return false;
    RestoreWindow(handle);
    // RestoreWindow sends WM_SIZE, whose handler may destroy or hide the window, hence the second
    // lookup. Raising is for windows on display only.
    if (Window const* restored = WindowTable::Current().Find(handle); restored != nullptr && restored->visible)
        backend::Current().Raise(handle);
    Activate(handle);
    return true;
}

}

}

using namespace plat::user;
using plat::Fail;

// Returns whether the window was visible before the call, not whether the command worked: showing
// a hidden window returns FALSE. An unknown command sets the last error and changes nothing else.
BOOL WINAPI ShowWindow(HWND handle, int command)
{
    auto& table = WindowTable::Current();
    Window const* window = table.Find(handle);
    if (window == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // Both facts are copied now because the messages sent below may destroy the window and leave
    // the pointer dangling.
    bool const wasVisible = window->visible;
    bool const topLevel = window->IsTopLevel();
    switch (command) {
    case SW_HIDE:
        MakeHidden(handle);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Showing comes first, so that the backend has the window when it is told to minimise it.
        // None of these three commands activates it.
        MakeVisible(handle);
        MinimiseWindow(handle);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: {
        // RestoreWindow raises a visible window that was minimised. Remembering the old state
        // keeps the block below from raising it a second time.
        bool const wasMinimised = window->minimised;
        if (Window* restored = table.Find(handle))
            restored->maximised = false;
        MakeVisible(handle);
        RestoreWindow(handle);
        // Restoring brings a window to the front, minimised or not.
        if (Window const* restored = table.Find(handle); command == SW_RESTORE && !wasMinimised && restored != nullptr
            && restored->visible && topLevel)
            plat::backend::Current().Raise(handle);
        if (topLevel)
            Activate(handle);
        break;
    }
    case SW_SHOWMAXIMIZED:
        // Maximising keeps the window's size; only the state is kept.
        MakeVisible(handle);
        RestoreWindow(handle);
        // The lookup is repeated after the messages above. A child window is shown but never
        // marked as maximised.
        if (Window* maximised = table.Find(handle); maximised != nullptr && topLevel)
            maximised->maximised = true;
        if (topLevel)
            Activate(handle);
        break;
    case SW_SHOW:
        // Unlike SW_RESTORE, this leaves a minimised window minimised, even though it becomes the
        // active one.
        MakeVisible(handle);
        if (topLevel)
            Activate(handle);
        break;
    case SW_SHOWNOACTIVATE:
        // Same as SW_SHOWNORMAL for a minimised window, but the activation stays where it is and
        // the maximised flag is kept.
        MakeVisible(handle);
        RestoreWindow(handle);
        break;
    case SW_SHOWNA:
        MakeVisible(handle);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    if (window == DesktopWindow()) {
        // Giving the desktop the foreground makes way for another program: an emulated full
        // screen, which covers the display whatever is active, is minimised as well.
        Activate(nullptr);
        if (HWND const fullScreen = WindowTable::Current().fullScreen; fullScreen != nullptr)
            MinimiseWindow(fullScreen);
        return TRUE;
    }
    if (!BringForward(window))
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    return TRUE;
}

HWND WINAPI SetActiveWindow(HWND window)
{
    // Read before BringForward changes it. A null result can mean that no window was active or
    // that the call failed; only a failure goes through Fail.
    HWND const previous = WindowTable::Current().active;
    if (window == nullptr) {
        Activate(nullptr);
        return previous;
    }
    if (!BringForward(window))
        return Fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    return previous;
}

HWND WINAPI GetActiveWindow()
{
    return WindowTable::Current().active;
}

// The foreground window is the active window of this process, so the result is null while none is
// active, even if another program is in front.
HWND WINAPI GetForegroundWindow()
{
    return WindowTable::Current().active;
}

HWND WINAPI GetFocus()
{
    return WindowTable::Current().focus;
}

HWND WINAPI GetDesktopWindow()
{
    return DesktopWindow();
}

// A window counts as visible only if it and all its ancestors are: a shown child of a hidden
// parent gives FALSE. The walk ends with TRUE at a window without a parent, and with FALSE if a
// handle is not in the table.
BOOL WINAPI IsWindowVisible(HWND handle)
{
    if (handle == DesktopWindow())
        return TRUE;
    auto& table = WindowTable::Current();
    Window const* window = table.Find(handle);
    for (; window != nullptr; window = table.Find(window->parent)) {
        if (!window->visible)
            return FALSE;
        if (window->parent == nullptr)
            return TRUE;
    }
    return FALSE;
}

BOOL WINAPI IsIconic(HWND handle)
{
    Window const* window = WindowTable::Current().Find(handle);
    return window != nullptr && window->minimised ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND handle)
{
    Window const* window = WindowTable::Current().Find(handle);
    return window != nullptr && window->maximised ? TRUE : FALSE;
}

// Gives a window the focus, activating its top-level window first if needed, and returns the
// earlier holder. If child C of active window A has the focus and child D of B asks for it,
// Activate moves the focus from C to B. The code below then moves it from B to D, and C is
// returned.
HWND WINAPI SetFocus(HWND handle)
{
    auto& table = WindowTable::Current();
    HWND const previous = table.focus;
    // A null handle takes the focus away without touching the active window.
    if (handle == nullptr) {
        if (previous != nullptr) {
            table.focus = nullptr;
            Send(previous, WM_KILLFOCUS, 0, 0);
        }
        return previous;
    }
    Window const* window = table.Find(handle);
    if (window == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, static_cast<HWND>(nullptr));
    if (previous == handle)
        return previous;
    Window const* top = window;
    // A child cannot be active itself, so the walk climbs to the top-level window that can.
    while (top != nullptr && !top->IsTopLevel())
        top = table.Find(top->parent);
    if (top == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, static_cast<HWND>(nullptr));
    // Activating the window's top-level window moves the focus there first.
    if (table.active != top->handle)
        Activate(top->handle);
    // Read again because Activate may have moved the focus. If the handle is itself the top-level
    // window, it already has the focus and its WM_SETFOCUS, and a second message would be wrong.
    HWND const lost = table.focus;
    if (lost == handle || table.Find(handle) == nullptr)
        return previous;
    table.focus = handle;
    if (lost != nullptr)
        Send(lost, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // The WM_KILLFOCUS handler may have given the focus to another window, which then keeps it.
    if (table.focus == handle)
        Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(lost), 0);
    return previous;
}

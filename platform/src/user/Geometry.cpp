// Window geometry and the layer's fixed frame metrics.

#include "backend/Backend.h"
#include "core/Fail.h"
#include "user/WindowTable.h"

namespace plat::user {

// Keeps each window's outer rectangle and answers questions about it in client, parent or desktop
// units. MoveWindow and SetWindowPos work out a new outer rectangle and pass it to
// SetWindowRectangle, which stores it, compares the client area before and after, tells the
// backend and only then sends WM_MOVE and WM_SIZE. Those messages run program code that may
// destroy the window, so callers look the handle up again afterwards. The queries share
// QueriedWindow for their checks, and both point conversions share MovePoint.
void SetWindowRectangle(HWND handle, RECT const& rect)
{
    Window* window = WindowTable::Current().Find(handle);
    if (window == nullptr)
        return;
    // The old client place and size must be read before the rectangle is overwritten, or no change
    // could be seen.
    POINT const oldPosition = ClientPosition(*window);
    LONG const oldWidth = window->ClientWidth();
    LONG const oldHeight = window->ClientHeight();
    window->rect = rect;
    KeepOnDesktop(*window);
    // Read back from the window and not from the argument, since KeepOnDesktop may have changed
    // the rectangle.
    POINT const position = ClientPosition(*window);
    LONG const width = window->ClientWidth();
    LONG const height = window->ClientHeight();
    bool const moved = position.x != oldPosition.x || position.y != oldPosition.y;
    bool const resized = width != oldWidth || height != oldHeight;
    if (resized) {
        // The class styles ask for a full redraw when the size changes.
        InvalidateClient(*window, true);
    }
    if ((moved || resized) && window->visible && window->IsTopLevel()) {
        // The backend is given the client area in desktop units, without the frame.
        POINT const origin = ClientOrigin(*window);
        backend::Current().Move(handle, RECT { origin.x, origin.y, origin.x + width, origin.y + height });
    }
    // The casts keep the low 16 bits, so an x of -5 travels as 0xFFFB and the receiver must
    // sign-extend it.
    if (moved)
        Send(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(position.x), static_cast<WORD>(position.y)));
    // The WM_MOVE handler may have destroyed the window; this test must come before its minimised
    // flag is read.
    if (resized && WindowTable::Current().Find(handle) != nullptr) {
        WPARAM const kind = window->minimised ? SIZE_MINIMIZED : SIZE_RESTORED;
        Send(handle, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    }
}

}

using namespace plat::user;
using plat::Fail;

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD extendedStyle)
{
    if (rect == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // Grows a client rectangle to the outer one: with insets of 4 at the left and 23 at the top, a
    // corner at 0, 0 becomes -4, -23.
    FrameInsets const frame = FrameFor(style, extendedStyle, menu != FALSE);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

int WINAPI GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        // The right edge serves as the width, which relies on the desktop starting at 0, 0.
        return DesktopRect().right;
    case SM_CYSCREEN:
        return DesktopRect().bottom;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    if (WindowTable::Current().Find(window) == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    SetWindowRectangle(window, RECT { x, y, x + width, y + height });
    // A resize has already invalidated the client area; this covers a move that keeps the size.
    if (repaint) {
        if (Window* moved = WindowTable::Current().Find(window))
            InvalidateClient(*moved, true);
    }
    return TRUE;
}

// The unnamed second handle, the place in the stacking order, has no effect here.
BOOL WINAPI SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    auto& table = WindowTable::Current();
    Window const* found = table.Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if ((flags & SWP_FRAMECHANGED) != 0) {
        // The frame follows the styles set since; the outer rectangle stays.
        if (Window* restyled = table.Find(window))
            restyled->frame = FrameFor(restyled->style, restyled->extendedStyle, restyled->menu != nullptr);
    }
    RECT rect = found->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        // The far edges shift before left and top are overwritten, as the offset comes from the
        // old values: 10 to 110 moved to x 30 adds 20 and gives 30 to 130.
        rect.right += x - rect.left;
        rect.bottom += y - rect.top;
        rect.left = x;
        rect.top = y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
        // Measured from the left and top just set, so a move and a resize in one call combine.
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    SetWindowRectangle(window, rect);
    // Hiding wins when both flags are given. Either way the window already has its new place when
    // its visibility changes.
    if ((flags & SWP_HIDEWINDOW) != 0) {
        MakeHidden(window);
    } else if ((flags & SWP_SHOWWINDOW) != 0) {
        MakeVisible(window);
        Window const* shown = table.Find(window);
        if ((flags & SWP_NOACTIVATE) == 0 && shown != nullptr && shown->IsTopLevel())
            Activate(window);
    }
    return TRUE;
}

namespace {

// The window a query names and whether the query may answer: false, with the last
// error set, for an unknown window or a missing answer buffer. The desktop is no table
// window and gives null.
Window const* QueriedWindow(HWND window, void const* answer, bool& answerable)
{
    // A null result has two meanings, the desktop or a failure, so callers must test answerable
    // before they look at the pointer.
    bool const isDesktop = window == DesktopWindow();
    Window const* found = isDesktop ? nullptr : WindowTable::Current().Find(window);
    answerable = false;
    if (!isDesktop && found == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    else if (answer == nullptr)
        SetLastError(ERROR_INVALID_PARAMETER);
    else
        answerable = true;
    return found;
}

// Moves a point by the client origin, times the direction (1 to the desktop, -1 back).
BOOL MovePoint(HWND window, LPPOINT point, LONG direction)
{
    bool answerable = false;
    Window const* found = QueriedWindow(window, point, answerable);
    if (!answerable)
        return FALSE;
    // For the desktop the point stays as it is, since client and desktop units are the same there.
    if (found != nullptr) {
        // With the origin at 100, 50 and direction -1, the desktop point 120, 60 becomes 20, 10.
        POINT const origin = ClientOrigin(*found);
        point->x += direction * origin.x;
        point->y += direction * origin.y;
    }
    return TRUE;
}

}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect)
{
    bool answerable = false;
    Window const* found = QueriedWindow(window, rect, answerable);
    if (!answerable)
        return FALSE;
    if (found == nullptr) {
        *rect = DesktopRect();
        return TRUE;
    }
    // The corner is worked out from the client origin, which is in desktop units for a child too;
    // the stored rectangle gives only the width and height.
    POINT const origin = ClientOrigin(*found);
    rect->left = origin.x - found->frame.left;
    rect->top = origin.y - found->frame.top;
    rect->right = rect->left + (found->rect.right - found->rect.left);
    rect->bottom = rect->top + (found->rect.bottom - found->rect.top);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    bool answerable = false;
    Window const* found = QueriedWindow(window, rect, answerable);
    if (!answerable)
        return FALSE;
    *rect = found == nullptr ? DesktopRect() : RECT { 0, 0, found->ClientWidth(), found->ClientHeight() };
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point)
{
    return MovePoint(window, point, 1);
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point)
{
    return MovePoint(window, point, -1);
}

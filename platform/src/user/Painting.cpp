// The invalid area of each window. It is kept as its bounding rectangle; WM_PAINT
// comes while it is not empty, and BeginPaint (or DefWindowProcA) validates it.

#include "core/Fail.h"
#include "user/WindowTable.h"

#include <win32/gdi.h>

#include <algorithm>

namespace plat::user {

namespace {

bool IsEmpty(RECT const& rect)
{
    // Right and bottom lie outside the rectangle, so one with equal or crossed edges covers
    // nothing.
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

RECT Bounds(RECT const& a, RECT const& b)
{
    // An empty rectangle must not join the bounds: a cleared area of (0,0,0,0) would stretch
    // (50,50,60,60) to (0,0,60,60).
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return RECT { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom) };
}

void Invalidate(Window& window, RECT const* rect, bool erase)
{
    RECT const client { 0, 0, window.ClientWidth(), window.ClientHeight() };
    RECT area = rect != nullptr ? *rect : client;
    // Clipped to the client area: with a 100 by 80 client, (-10,20,200,50) becomes (0,20,100,50).
    area = RECT { std::max(area.left, client.left), std::max(area.top, client.top), std::min(area.right, client.right),
        std::min(area.bottom, client.bottom) };
    // An area wholly outside the client leaves the erase request untouched too.
    if (IsEmpty(area))
        return;
    window.invalid = Bounds(window.invalid, area);
    // Once asked for, erasing stays pending; a later call without erase does not cancel it.
    window.erasePending = window.erasePending || erase;
}

// Takes a rectangle out of the invalid bounds where what is left is a rectangle again;
// otherwise the bounds stay as they are, which only repaints a little more.
void Validate(Window& window, RECT const* rect)
{
    RECT& invalid = window.invalid;
    if (rect == nullptr || (rect->left <= invalid.left && rect->top <= invalid.top && rect->right >= invalid.right
                               && rect->bottom >= invalid.bottom)) {
        invalid = RECT {};
        window.erasePending = false;
        return;
    }
    // Only a strip across the full width or height that reaches an edge can be cut off. From
    // (0,0,100,80), validating (0,0,100,30) leaves (0,30,100,80), while (0,30,100,50) lies in the
    // middle and changes nothing.
    bool const fullWidth = rect->left <= invalid.left && rect->right >= invalid.right;
    bool const fullHeight = rect->top <= invalid.top && rect->bottom >= invalid.bottom;
    if (fullWidth && rect->top <= invalid.top && rect->bottom > invalid.top)
        invalid.top = rect->bottom;
    else if (fullWidth && rect->bottom >= invalid.bottom && rect->top < invalid.bottom)
        invalid.bottom = rect->top;
    else if (fullHeight && rect->left <= invalid.left && rect->right > invalid.left)
        invalid.left = rect->right;
    else if (fullHeight && rect->right >= invalid.right && rect->left < invalid.right)
        invalid.right = rect->left;
    if (IsEmpty(invalid)) {
        invalid = RECT {};
        window.erasePending = false;
    }
}

}

}

using namespace plat::user;
using plat::Fail;

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    auto& table = WindowTable::Current();
    // Here rect is ignored: every window in the table, children included, gets its whole client
    // area invalidated.
    if (window == nullptr || window == DesktopWindow()) {
        for (HWND const handle : table.Windows()) {
            if (Window* each = table.Find(handle))
                Invalidate(*each, nullptr, erase != FALSE);
        }
        return TRUE;
    }
    Window* found = table.Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    Invalidate(*found, rect, erase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect)
{
    // Null does not stand for all windows here as it does in InvalidateRect; it is not in the
    // table and fails.
    Window* found = WindowTable::Current().Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    Validate(*found, rect);
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    Window* found = WindowTable::Current().Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // Read before the handler runs, so the result tells the state at the time of the call even if
    // the handler changes the area.
    bool const invalid = !IsEmpty(found->invalid);
    if (erase && invalid && found->erasePending) {
        // Cleared before the send, so that a handler that calls GetUpdateRect again does not cause
        // another erase without end.
        found->erasePending = false;
        ++found->paints;
        HDC const context = GetDC(window);
        Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
        ReleaseDC(window, context);
        // The handler may have destroyed the window, which would leave the old pointer dangling.
        // The rectangle then comes back empty.
        found = WindowTable::Current().Find(window);
    }
    if (rect != nullptr)
        *rect = found != nullptr && invalid ? found->invalid : RECT {};
    return invalid ? TRUE : FALSE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    Window* found = WindowTable::Current().Find(window);
    if (found == nullptr || paint == nullptr)
        return Fail(found == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER, nullptr);
    *paint = PAINTSTRUCT {};
    paint->hdc = GetDC(window);
    // Copied now, because the window's own area is emptied before the handler runs.
    paint->rcPaint = found->invalid;
    // Kept in a local because the flag is cleared below. After the send the record must not be
    // used, as the handler may destroy the window.
    bool const erase = found->erasePending;
    ++found->paints;
    // The area is valid before WM_ERASEBKGND, so that a handler that invalidates again
    // gets a new WM_PAINT.
    found->invalid = RECT {};
    found->erasePending = false;
    if (erase) {
        // A nonzero answer means the handler erased the background; otherwise fErase leaves that
        // to the caller.
        bool const erased = Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) != 0;
        paint->fErase = erased ? FALSE : TRUE;
    }
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    // Only the device context is given back; BeginPaint has already validated the area.
    if (paint != nullptr && paint->hdc != nullptr)
        ReleaseDC(window, paint->hdc);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window)
{
    Window const* found = WindowTable::Current().Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // Sent straight to the procedure, so it runs before this call returns and ahead of posted
    // messages. With nothing invalid the call still succeeds.
    if (found->visible && !IsEmpty(found->invalid))
        Send(window, WM_PAINT, 0, 0);
    return TRUE;
}

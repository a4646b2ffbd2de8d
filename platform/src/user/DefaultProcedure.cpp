// DefWindowProcA: what Windows does with a message that a window procedure leaves to it.

#include "backend/Backend.h"
#include "core/Settings.h"
#include "user/RemoteWindows.h"
#include "user/WindowTable.h"

#include <plat/test.h>
#include <win32/gdi.h>

#include <algorithm>
#include <cstring>

using namespace plat::user;

namespace {

// Answers each message from a switch, either by working on the window's table entry or by sending
// a follow-up message that the window's own procedure may take first. Closing runs through such a
// chain: Alt+F4 becomes WM_SYSCOMMAND with SC_CLOSE, that becomes WM_CLOSE, and a WM_CLOSE that
// comes back here destroys the window. The text messages share the title in the table entry.
constexpr LPARAM kAltHeld = LPARAM(1) << 29;

// Nested calls count too: an Alt+F4 that the program leaves alone at every stage adds three.
std::size_t s_calls = 0;
bool const s_registered = (plat::RegisterReset([] { s_calls = 0; }), true);

LRESULT SysCommand(HWND window, WPARAM command)
{
    // Windows keeps the low four bits of the command for its own use, so they are masked off
    // before the compare: 0xF062 still counts as SC_CLOSE, 0xF060.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        Send(window, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(window, SW_MINIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        break;
    default:
        // No window menu to open, nothing to move or size by hand.
        break;
    }
    return 0;
}

LRESULT SetText(HWND handle, LPCSTR text)
{
    Window* window = WindowTable::Current().Find(handle);
    if (window == nullptr)
        return FALSE;
    window->title = text != nullptr ? text : "";
    // A hidden or child window changes only its table entry; the backend hears of titles of
    // visible top-level windows.
    if (window->visible && window->IsTopLevel())
        plat::backend::Current().SetTitle(handle, window->title);
    PublishWindow(handle);
    return TRUE;
}

// A child asks its parent first, which may set a pointer of its own; over the client
// area the class's pointer is shown.
LRESULT ApplyClassCursor(HWND handle, WPARAM wParam, LPARAM lParam)
{
    Window const* window = WindowTable::Current().Find(handle);
    if (window == nullptr)
        return FALSE;
    if (window->parent != nullptr && Send(window->parent, WM_SETCURSOR, wParam, lParam) != FALSE)
        return TRUE;
    // The parent's procedure ran in between and may have destroyed this window, so the earlier
    // pointer is not used again.
    window = WindowTable::Current().Find(handle);
    if (window == nullptr || LOWORD(lParam) != HTCLIENT || window->windowClass->cursor == nullptr)
        return FALSE;
    SetCursor(window->windowClass->cursor);
    return TRUE;
}

LRESULT GetText(HWND handle, WPARAM size, LPSTR text)
{
    Window const* window = WindowTable::Current().Find(handle);
    if (window == nullptr || text == nullptr || size == 0)
        return 0;
    // The size counts the terminator: "Hello" with size 4 gives "Hel", a null and the result 3.
    std::size_t const count = std::min<std::size_t>(window->title.size(), size - 1);
    std::memcpy(text, window->title.data(), count);
    text[count] = '\0';
    return static_cast<LRESULT>(count);
}

}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ++s_calls;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        return SysCommand(window, wParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & kAltHeld) != 0)
            Send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        // Alt or F10 alone opens the window menu.
        if (wParam == VK_MENU || wParam == VK_F10)
            Send(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    // The BeginPaint and EndPaint pair marks the client area as painted; without it Windows' rules
    // would have WM_PAINT come again and again.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The client area takes the class brush; without one nothing is erased.
        Window const* found = WindowTable::Current().Find(window);
        // The result 0 tells the sender that the background is still to be erased.
        if (found == nullptr || found->windowClass->background == nullptr)
            return 0;
        RECT const client { 0, 0, found->ClientWidth(), found->ClientHeight() };
        return FillRect(reinterpret_cast<HDC>(wParam), &client, found->windowClass->background) != 0 ? 1 : 0;
    }
    case WM_SETCURSOR:
        return ApplyClassCursor(window, wParam, lParam);
    case WM_SETTEXT:
        return SetText(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
        return GetText(window, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: {
        Window const* found = WindowTable::Current().Find(window);
        // The full length without the terminator, so a WM_GETTEXT buffer needs one byte more.
        return found != nullptr ? static_cast<LRESULT>(found->title.size()) : 0;
    }
    default:
        return 0;
    }
}

std::size_t plat::test::DefaultProcedureCalls()
{
    return s_calls;
}

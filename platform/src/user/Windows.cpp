// Creating and destroying windows, window longs, titles and SendMessageA.

#include "backend/Backend.h"
#include "core/Fail.h"
#include "core/Settings.h"
#include "user/Cursors.h"
#include "user/RemoteWindows.h"
#include "user/WindowTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace plat::user {

namespace {

// Dialogs have no class of their own in the table; this one only counts their windows.
std::shared_ptr<WindowClass> const& DialogClass()
{
    // Built on the first call and shared by every dialog created here, so all their records point
    // to the same class object.
    static auto const dialogClass = [] {
        auto made = std::make_shared<WindowClass>();
        made->name = "#32770";
        // The extra bytes give each dialog record the slots that the two indices below address.
        // With the Win32 value of 30 bytes, CreateWindowRecord makes 30 / 4 = 7 slots.
        made->windowExtra = DLGWINDOWEXTRA;
        return made;
    }();
    return dialogClass;
}

// The DWL_ constants are byte offsets, while the record keeps one slot per four bytes. Offset 4 is
// therefore slot 1 and offset 0 is slot 0, the same mapping as in SlotAt.
constexpr std::size_t kDialogProcedureSlot = DWL_DLGPROC / 4;
constexpr std::size_t kMessageResultSlot = DWL_MSGRESULT / 4;

// The window procedure of every dialog: the dialog procedure first, then the default
// handling of dialogs.
LRESULT CALLBACK DialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& table = WindowTable::Current();
    Window const* found = table.Find(window);
    if (found == nullptr)
        return 0;
    // Read afresh for each message, so a dialog procedure replaced through SetWindowLongA gets the
    // next message.
    auto const procedure = reinterpret_cast<DLGPROC>(found->slots[kDialogProcedureSlot]);
    INT_PTR const handled = procedure != nullptr ? procedure(window, message, wParam, lParam) : FALSE;
    // The answer to WM_INITDIALOG is the return value itself; it does not go through the
    // message-result slot.
    if (message == WM_INITDIALOG)
        return handled;
    if (handled) {
        // The dialog procedure may have destroyed the dialog, which frees the record, so the old
        // pointer must not be used after the call.
        found = table.Find(window);
        return found != nullptr ? found->slots[kMessageResultSlot] : 0;
    }
    // A dialog is not destroyed by a close request: it is told to cancel.
    if (message == WM_CLOSE) {
        // Returning without DefWindowProcA leaves the decision to the dialog procedure, which
        // receives IDCANCEL as a command.
        Send(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), 0), 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Computes a right or bottom edge without signed overflow. The sum is made in 64 bits and clamped:
// with a 32-bit LONG, 2147483000 + 1000 gives 2147483647 instead of wrapping to a negative edge.
LONG SaturatingSum(int a, int b)
{
    long long const sum = static_cast<long long>(a) + b;
    return static_cast<LONG>(std::clamp<long long>(sum, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// The arguments of both ways to create a window. Callers name just the fields they need; the
// defaults make an omitted position and size zero, as CreateDialogParamA relies on.
struct Creation {
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    bool isDialog = false;
    DLGPROC dialogProcedure = nullptr;
    DWORD extendedStyle = 0;
    LPCSTR className = nullptr;
    LPCSTR name = nullptr;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID parameter = nullptr;
};

// Makes the window's record and sends the creation messages; null when the window
// refused to be created or is gone again.
HWND CreateWindowRecord(Creation const& creation)
{
    auto& table = WindowTable::Current();
    HWND const desktop = DesktopWindow();
    // A null parent and the desktop both pass here; another handle must name a live window of the
    // table.
    if (creation.parent != nullptr && creation.parent != desktop && table.Find(creation.parent) == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    bool const child = (creation.style & WS_CHILD) != 0;
    // A child's coordinates are relative to its parent's client area, so it cannot be made without
    // a real parent.
    if (child && (creation.parent == nullptr || creation.parent == desktop))
        return Fail(ERROR_TLW_WITH_WSCHILD, nullptr);

    auto window = std::make_unique<Window>();
    window->windowClass = creation.windowClass;
    window->procedure = creation.procedure;
    window->isDialog = creation.isDialog;
    // Visibility lives in the separate visible flag, which starts false. ReadLong adds WS_VISIBLE
    // back when the style is read, and MakeVisible does the showing at the end of creation.
    window->style = creation.style & ~WS_VISIBLE;
    window->extendedStyle = creation.extendedStyle;
    // One argument fills two roles: a child gets it as its parent, a top-level window as its
    // owner. The desktop is stored as neither, so both fields stay null.
    if (creation.parent != desktop) {
        if (child)
            window->parent = creation.parent;
        else
            window->owner = creation.parent;
    }
    // For a child window this field carries the control id instead of a menu; GetDlgItem and
    // GetDlgCtrlID read it that way.
    window->menu = creation.menu;
    window->instance = creation.instance;
    window->title = creation.name != nullptr ? creation.name : "";
    window->owningThread = std::this_thread::get_id();
    // A negative extra size counts as zero and a remainder is dropped: 10 bytes give two slots.
    // The slots start at zero.
    window->slots.assign(static_cast<std::size_t>(std::max(creation.windowClass->windowExtra, 0) / 4), 0);
    window->frame = FrameFor(window->style, window->extendedStyle, creation.menu != nullptr);
    // Stored before WM_CREATE goes out, because DialogWindowProcedure already looks in this slot
    // when the creation messages arrive.
    if (creation.isDialog)
        window->slots[kDialogProcedureSlot] = reinterpret_cast<LONG_PTR>(creation.dialogProcedure);

    // A default position is the top-left corner; a default size is half the desktop
    // for a top-level window and nothing for a child.
    int x = creation.x;
    int y = creation.y;
    // A default x makes y default too, whatever y was passed.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    int width = creation.width;
    int height = creation.height;
    // A default width likewise overrides the height. On a 1024 by 768 desktop a top-level window
    // becomes 512 by 384.
    if (width == CW_USEDEFAULT) {
        RECT const screen = DesktopRect();
        width = child ? 0 : screen.right / 2;
        height = child ? 0 : screen.bottom / 2;
    }
    // Negative sizes count as zero, so the rectangle is not inverted.
    window->rect = RECT { x, y, SaturatingSum(x, std::max(width, 0)), SaturatingSum(y, std::max(height, 0)) };
    KeepOnDesktop(*window);

    // The table owns the record from here on. Each message below runs program code that may
    // destroy the window, so only the handle is kept and the record is looked up again after a
    // send.
    HWND const handle = table.Add(std::move(window)).handle;
    CREATESTRUCTA create {};
    // The program sees default positions and sizes already resolved to numbers, but the style as
    // it was asked for, including WS_VISIBLE.
    create.lpCreateParams = creation.parameter;
    create.hInstance = creation.instance;
    create.hMenu = creation.menu;
    create.hwndParent = creation.parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(creation.style);
    create.lpszName = creation.name;
    create.lpszClass = creation.className;
    create.dwExStyle = creation.extendedStyle;
    LRESULT const created = Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    // This check comes before the one for -1: a window that destroyed itself in WM_CREATE needs no
    // second destruction.
    if (table.Find(handle) == nullptr)
        return nullptr;
    // A refusal goes through the full DestroyWindow, so the window still receives WM_DESTROY.
    if (created == -1) {
        DestroyWindow(handle);
        return nullptr;
    }

    if (Window const* made = table.Find(handle)) {
        POINT const position = ClientPosition(*made);
        // Width goes in the low word and height in the high word: a client area of 640 by 480 is
        // sent as 0x01E00280.
        LPARAM const size = MAKELPARAM(static_cast<WORD>(made->ClientWidth()), static_cast<WORD>(made->ClientHeight()));
        Send(handle, WM_SIZE, SIZE_RESTORED, size);
        Send(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(position.x), static_cast<WORD>(position.y)));
    }
    PublishWindow(handle);
    // Showing comes after WM_SIZE and WM_MOVE, so the program knows its client area before it is
    // visible. A child is shown without taking the activation.
    if ((creation.style & WS_VISIBLE) != 0 && table.Find(handle) != nullptr) {
        MakeVisible(handle);
        if (!child)
            Activate(handle);
    }
    return table.Find(handle) != nullptr ? handle : nullptr;
}

// WM_DESTROY to the window, then to its children; every one is marked as going.
void SendDestroy(HWND window)
{
    auto& table = WindowTable::Current();
    // The mark makes a DestroyWindow call from inside a WM_DESTROY handler return at once instead
    // of starting again.
    if (Window* found = table.Find(window))
        found->destroying = true;
    Send(window, WM_DESTROY, 0, 0);
    // The children are listed after the parent's handler has run, so those it destroyed itself are
    // no longer visited. The list is a copy and stays valid while handlers change the table.
    for (HWND const child : table.Children(window))
        SendDestroy(child);
}

// Removes the records from the leaves upwards. DestroyWindow runs it after SendDestroy has
// finished, so that handlers of WM_DESTROY can still look up the window, its parent and its
// children.
void RemoveTree(HWND window)
{
    auto& table = WindowTable::Current();
    for (HWND const child : table.Children(window))
        RemoveTree(child);
    Window const* found = table.Find(window);
    if (found == nullptr)
        return;
    // Read before the removal, which frees the record.
    bool const topLevel = found->IsTopLevel();
    table.Remove(window);
    // Child windows have no native window, so there is nothing to take back from the backend for
    // them.
    if (topLevel) {
        WithdrawWindow(window);
        backend::Current().Destroy(window);
    }
}

// Turns a byte offset into a slot, or null when it is negative, not a multiple of four or past the
// end. Offset 8 is slot 2 and needs at least 12 extra bytes in the class; offset 6 is refused.
LONG_PTR* SlotAt(Window& window, int index)
{
    if (index < 0 || index % 4 != 0 || static_cast<std::size_t>(index / 4) >= window.slots.size())
        return nullptr;
    return &window.slots[static_cast<std::size_t>(index / 4)];
}

// Reads the fields behind the negative indices. A field may well hold 0, so an unknown index is
// reported through the flag and not by the value.
LONG_PTR ReadLong(Window const& window, int index, bool& known)
{
    known = true;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window.procedure);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window.instance);
    case GWL_HWNDPARENT:
        // A record has a parent or an owner, not both, so the owner answers for a top-level
        // window.
        return reinterpret_cast<LONG_PTR>(window.parent != nullptr ? window.parent : window.owner);
    case GWL_ID:
        return reinterpret_cast<LONG_PTR>(window.menu);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window.style | (window.visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window.extendedStyle);
    case GWL_USERDATA:
        return window.userData;
    default:
        known = false;
        return 0;
    }
}

}

}

using namespace plat::user;
using plat::Fail;

HWND WINAPI CreateWindowExA(DWORD extendedStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    auto windowClass = WindowTable::Current().FindClass(className);
    if (!windowClass)
        return Fail(ERROR_CANNOT_FIND_WND_CLASS, nullptr);
    // The window gets its own copy of the class procedure, so a later GWL_WNDPROC change affects
    // this window alone.
    return CreateWindowRecord({ .windowClass = windowClass,
        .procedure = windowClass->procedure,
        .extendedStyle = extendedStyle,
        .className = className,
        .name = windowName,
        .style = style,
        .x = x,
        .y = y,
        .width = width,
        .height = height,
        .parent = parent,
        .menu = menu,
        .instance = instance,
        .parameter = parameter });
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR, HWND parent, DLGPROC dialogProcedure, LPARAM parameter)
{
    HWND const dialog = CreateWindowRecord({ .windowClass = DialogClass(),
        .procedure = DialogWindowProcedure,
        .isDialog = true,
        .dialogProcedure = dialogProcedure,
        .className = "#32770",
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
        .parent = parent,
        .instance = instance });
    if (dialog == nullptr)
        return nullptr;
    // Sent after creation is complete. The handler may destroy the dialog, hence the lookup before
    // the handle is returned.
    Send(dialog, WM_INITDIALOG, 0, parameter);
    return WindowTable::Current().Find(dialog) != nullptr ? dialog : nullptr;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    auto& table = WindowTable::Current();
    Window* found = table.Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // A nested call for a window already on its way out counts as success and leaves the work to
    // the outer call.
    if (found->destroying)
        return TRUE;
    found->destroying = true;
    // Owned windows go before their owner.
    for (HWND const other : table.Windows()) {
        // The handles are a snapshot; destroying one owned window can take others with it, so each
        // is looked up before use.
        Window const* candidate = table.Find(other);
        if (candidate != nullptr && candidate->owner == window)
            DestroyWindow(other);
    }
    // The nested destructions ran program code, so the earlier pointer may be stale.
    found = table.Find(window);
    if (found == nullptr)
        return TRUE;
    if (found->visible) {
        // Cleared before WM_DESTROY, so the handlers find the window already hidden.
        found->visible = false;
        if (found->IsTopLevel())
            plat::backend::Current().Hide(window);
    }
    if (table.active == window) {
        Activate(nullptr);
    } else if (table.focus != nullptr) {
        // The focus may sit in a child of the window.
        for (Window const* focused = table.Find(table.focus); focused != nullptr; focused = table.Find(focused->parent)) {
            // The walk climbs from the focused window through its parents and ends when the lookup
            // of a null parent fails.
            if (focused->handle == window) {
                HWND const lost = table.focus;
                // The focus is cleared before the message, so the handler of WM_KILLFOCUS does not
                // find the lost window still holding it.
                table.focus = nullptr;
                Send(lost, WM_KILLFOCUS, 0, 0);
                break;
            }
        }
    }
    ReleaseCaptureOf(window);
    // Two passes are needed: all WM_DESTROY messages first, then the records. Removing while
    // sending would take away windows that later handlers still refer to.
    SendDestroy(window);
    RemoveTree(window);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A remote handle is not in this table, so it must be sorted out before Send treats it as an
    // unknown window.
    if (IsRemoteHandle(window))
        return SendRemote(window, message, wParam, lParam);
    return Send(window, message, wParam, lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

LONG_PTR WINAPI GetWindowLongA(HWND window, int index)
{
    Window* found = WindowTable::Current().Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    // Offsets from zero upwards address the class's extra bytes; negative indices name fields of
    // the record.
    if (index >= 0) {
        LONG_PTR const* slot = SlotAt(*found, index);
        if (slot == nullptr)
            return Fail(ERROR_INVALID_INDEX, 0);
        return *slot;
    }
    bool known = false;
    LONG_PTR const value = ReadLong(*found, index, known);
    if (!known)
        SetLastError(ERROR_INVALID_INDEX);
    return value;
}

LONG_PTR WINAPI SetWindowLongA(HWND window, int index, LONG_PTR value)
{
    Window* found = WindowTable::Current().Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    if (index >= 0) {
        LONG_PTR* slot = SlotAt(*found, index);
        if (slot == nullptr)
            return Fail(ERROR_INVALID_INDEX, 0);
        return std::exchange(*slot, value);
    }
    bool known = false;
    // The old value is taken before the switch overwrites it. The flag needs no check here, since
    // the default case refuses unknown indices.
    LONG_PTR const previous = ReadLong(*found, index, known);
    switch (index) {
    case GWL_WNDPROC:
        // A null procedure is refused and the current one stays in place.
        if (value == 0)
            return Fail(ERROR_INVALID_PARAMETER, 0);
        // The caller gets the previous procedure back and can pass messages on to it through
        // CallWindowProcA.
        found->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HINSTANCE:
        found->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWL_ID:
        found->menu = reinterpret_cast<HMENU>(value);
        break;
    case GWL_STYLE:
        // Visibility changes only through ShowWindow and SetWindowPos.
        found->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
        break;
    case GWL_EXSTYLE:
        found->extendedStyle = static_cast<DWORD>(value);
        break;
    case GWL_USERDATA:
        found->userData = value;
        break;
    // GWL_HWNDPARENT also ends here: it can be read but not set.
    default:
        return Fail(ERROR_INVALID_INDEX, 0);
    }
    return previous;
}

BOOL WINAPI IsWindow(HWND window)
{
    if (IsRemoteHandle(window))
        return IsLiveRemoteWindow(window) ? TRUE : FALSE;
    return IsKnownWindow(window) ? TRUE : FALSE;
}

HWND WINAPI GetParent(HWND window)
{
    Window const* found = WindowTable::Current().Find(window);
    if (found == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    return found->parent != nullptr ? found->parent : found->owner;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName)
{
    auto& table = WindowTable::Current();
    // A class given by its atom is one of this process's; others are known by name.
    bool const byAtom = reinterpret_cast<std::uintptr_t>(className) <= 0xFFFF && className != nullptr;
    // Values from 1 to 0xFFFF are atoms, larger ones are name pointers, and null accepts a window
    // of whatever class.
    auto const atomClass = byAtom ? table.FindClass(className) : nullptr;
    if (byAtom && !atomClass)
        return nullptr;
    for (HWND const handle : table.Windows()) {
        Window const* window = table.Find(handle);
        if (window == nullptr || !window->IsTopLevel() || window->destroying)
            continue;
        // With an atom the class objects themselves are compared; with a name the text is, without
        // regard to case.
        if (byAtom ? window->windowClass != atomClass
                   : className != nullptr && !plat::EqualNoCase(window->windowClass->name, className))
            continue;
        if (windowName != nullptr && !plat::EqualNoCase(window->title, windowName))
            continue;
        // The first match in order of creation wins, and windows of this process come before
        // remote ones.
        return handle;
    }
    return byAtom ? nullptr : FindRemoteWindow(className, windowName);
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text)
{
    // IsKnownWindow accepts the desktop, which has no record to hold a title, so it is excluded
    // separately.
    if (!IsKnownWindow(window) || window == DesktopWindow())
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int size)
{
    if (text == nullptr || size <= 0)
        return 0;
    // The caller's buffer holds a valid empty string even when the window is unknown.
    text[0] = '\0';
    if (WindowTable::Current().Find(window) == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    return static_cast<int>(Send(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

HWND WINAPI GetDlgItem(HWND dialog, int id)
{
    auto& table = WindowTable::Current();
    if (table.Find(dialog) == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, static_cast<HWND>(nullptr));
    for (HWND const child : table.Children(dialog)) {
        Window const* window = table.Find(child);
        // The menu field is compared as the control id. When ids repeat, the child created first
        // is returned.
        if (window != nullptr && reinterpret_cast<LONG_PTR>(window->menu) == id)
            return child;
    }
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND handle)
{
    Window const* window = WindowTable::Current().Find(handle);
    if (window == nullptr || window->IsTopLevel())
        return 0;
    return static_cast<int>(reinterpret_cast<LONG_PTR>(window->menu));
}

int WINAPI GetClassNameA(HWND handle, LPSTR className, int size)
{
    Window const* window = WindowTable::Current().Find(handle);
    if (window == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    if (className == nullptr || size <= 0)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    std::string const& name = window->windowClass->name;
    // One byte is kept for the terminating zero: "Button" with a size of 4 is copied as "But" and
    // returns 3.
    std::size_t const count = std::min(name.size(), static_cast<std::size_t>(size - 1));
    name.copy(className, count);
    className[count] = '\0';
    return static_cast<int>(count);
}

HWND WINAPI GetWindow(HWND handle, UINT relation)
{
    auto& table = WindowTable::Current();
    Window const* window = table.Find(handle);
    if (window == nullptr)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, static_cast<HWND>(nullptr));
    if (relation == GW_CHILD) {
        auto const children = table.Children(handle);
        return children.empty() ? nullptr : children.front();
    }
    // Siblings follow the order of creation; the last one has no successor and gives null, as do a
    // top-level window and the relations not handled here.
    if (relation == GW_HWNDNEXT && !window->IsTopLevel()) {
        auto const siblings = table.Children(window->parent);
        auto const at = std::find(siblings.begin(), siblings.end(), handle);
        return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : nullptr;
    }
    return nullptr;
}

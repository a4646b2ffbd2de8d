#pragma once
// Win32 user services: the message queue and the window messages.

#include <win32/base.h>

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using ATOM = WORD;

constexpr LPARAM MAKELPARAM(WORD low, WORD high)
{
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high)
{
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
// A resource number passed where a resource name is expected.
inline LPCSTR MAKEINTRESOURCEA(WORD number)
{
    return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(number));
}

// Error numbers of the window functions.
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
// A send to another process's window got no reply in time.
inline constexpr DWORD ERROR_TIMEOUT = 1460;
// A post to another process's window found its queue full.
inline constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_NOCLOSE = 0x0200;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW
    = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// A default position or size for CreateWindowExA.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Window-long indices: the class's extra bytes from 0 up (each multiple of 4 names one
// pointer-sized slot), and these negative ones.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
// Dialog windows: their extra bytes and the slots in them.
inline constexpr int DLGWINDOWEXTRA = 30;
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_DLGPROC = 4;
inline constexpr int DWL_USER = 8;

// GetSystemMetrics indices.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// Applies changed frame styles; the layer has nothing to recompute.
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE states (low word of wParam).
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// WM_SIZE kinds (wParam).
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;

// WM_SYSCOMMAND commands (wParam with the low four bits cleared).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;

// Mouse-message key flags (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Hit-test code of the client area (low word of WM_SETCURSOR's lParam).
inline constexpr WORD HTCLIENT = 1;

// WM_POWERBROADCAST: the answer that refuses a suspend request.
inline constexpr LRESULT BROADCAST_QUERY_DENY = 0x424D5144;
inline constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;

// Dialog command ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// WM_SETICON and WM_GETICON kinds (wParam).
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// Window styles of dialogs and controls.
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;
inline constexpr DWORD DS_SETFONT = 0x00000040;

// Push buttons: styles, messages, the state flag and the notification (the high word
// of WM_COMMAND's wParam).
inline constexpr DWORD BS_PUSHBUTTON = 0x00000000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr LRESULT BST_PUSHED = 0x0004;
inline constexpr LRESULT BST_FOCUS = 0x0008;
inline constexpr WORD BN_CLICKED = 0;

// Message box buttons and icons.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONMASK = 0x000000F0;

// Virtual-key codes.
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_KANA = 0x15;
inline constexpr UINT VK_KANJI = 0x19;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_CONVERT = 0x1C;
inline constexpr UINT VK_NONCONVERT = 0x1D;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_NUMPAD1 = 0x61;
inline constexpr UINT VK_NUMPAD2 = 0x62;
inline constexpr UINT VK_NUMPAD3 = 0x63;
inline constexpr UINT VK_NUMPAD4 = 0x64;
inline constexpr UINT VK_NUMPAD5 = 0x65;
inline constexpr UINT VK_NUMPAD6 = 0x66;
inline constexpr UINT VK_NUMPAD7 = 0x67;
inline constexpr UINT VK_NUMPAD8 = 0x68;
inline constexpr UINT VK_NUMPAD9 = 0x69;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F2 = 0x71;
inline constexpr UINT VK_F3 = 0x72;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F5 = 0x74;
inline constexpr UINT VK_F6 = 0x75;
inline constexpr UINT VK_F7 = 0x76;
inline constexpr UINT VK_F8 = 0x77;
inline constexpr UINT VK_F9 = 0x78;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F11 = 0x7A;
inline constexpr UINT VK_F12 = 0x7B;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_OEM_1 = 0xBA;
inline constexpr UINT VK_OEM_PLUS = 0xBB;
inline constexpr UINT VK_OEM_COMMA = 0xBC;
inline constexpr UINT VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE;
inline constexpr UINT VK_OEM_2 = 0xBF;
inline constexpr UINT VK_OEM_3 = 0xC0;
inline constexpr UINT VK_OEM_4 = 0xDB;
inline constexpr UINT VK_OEM_5 = 0xDC;
inline constexpr UINT VK_OEM_6 = 0xDD;
inline constexpr UINT VK_OEM_7 = 0xDE;
inline constexpr UINT VK_OEM_102 = 0xE2;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// TRUE when a message is waiting (a posted message, a pending quit or a pending paint);
// with PM_REMOVE it is taken from the queue. PM_NOREMOVE never claims a message.
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);

// Takes the next message, waiting for one; returns 0 for WM_QUIT (wParam holds the exit
// code), -1 on a bad argument, otherwise non-zero.
BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax);

// Posts WM_CHAR for the keys that produce control characters; TRUE when one was posted.
BOOL WINAPI TranslateMessage(const MSG* message);

// Calls the window procedure of message->hwnd and returns its result; 0 without a window.
LRESULT WINAPI DispatchMessageA(const MSG* message);

// Asks for WM_QUIT with the exit code, delivered after the posted messages.
void WINAPI PostQuitMessage(int exitCode);

// Posts a message to a window of this process (or, with a null window, to the thread),
// or to a window of another process (as FindWindowA found it), which gets it when its
// message pump next runs. Only WM_NULL, WM_CLOSE, WM_SYSCOMMAND and WM_USER and above
// go to another process (else ERROR_INVALID_PARAMETER); ERROR_NOT_ENOUGH_QUOTA when its
// queue is full.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends a message to a window of this process: calls its procedure at once and
// returns the result; 0 (last error ERROR_INVALID_WINDOW_HANDLE) for an unknown window.
// To another process's window (the messages PostMessageA lets through) it waits for the
// result while its pump serves the message, serving the sends that come in meanwhile,
// up to "[runtime] send_timeout_ms": then 0 with ERROR_TIMEOUT.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Calls a window procedure.
LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers a window class (names compared without regard to case); returns its atom,
// 0 when the record's size is wrong, the name is missing or the class exists.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
// Unregisters a class; FALSE when it does not exist or still has windows.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Creates a window: sends WM_CREATE with the creation parameter (a result of -1 destroys
// it again and gives null), then WM_SIZE and WM_MOVE, and shows it when WS_VISIBLE is set.
// Null on failure, with the reason in the last error.
HWND WINAPI CreateWindowExA(DWORD extendedStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
// Creates a modeless dialog. Templates are not read: the dialog is a hidden pop-up
// window that receives WM_INITDIALOG with the parameter. Null on failure.
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProcedure,
    LPARAM parameter);
// Destroys a window and its children: hides and deactivates it, then sends WM_DESTROY
// (to the window first, then to its children). FALSE for an unknown window.
BOOL WINAPI DestroyWindow(HWND window);

// The default processing: WM_CLOSE destroys the window, WM_SYSCOMMAND carries out
// SC_CLOSE, SC_MINIMIZE and SC_RESTORE, Alt+F4 closes, WM_PAINT validates, WM_SETTEXT
// and WM_GETTEXT keep the title; everything else gives 0.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sets a window long and returns the previous value. On failure it returns 0 and sets
// the last error; on success the last error is left as it was.
LONG_PTR WINAPI SetWindowLongA(HWND window, int index, LONG_PTR value);
// A window long; 0 with the last error set on failure.
LONG_PTR WINAPI GetWindowLongA(HWND window, int index);

// Shows, hides, minimises or restores a window (SW_RESTORE also brings a top-level window
// to the front); non-zero when it was visible before.
BOOL WINAPI ShowWindow(HWND window, int command);
// Activates a top-level window (restoring and raising it); the desktop window
// deactivates the process's active window and minimises a full-screen window (the
// display's exclusive one). FALSE for an unknown window.
BOOL WINAPI SetForegroundWindow(HWND window);
// Activates a top-level window; returns the window that was active, or null.
HWND WINAPI SetActiveWindow(HWND window);
// The process's active top-level window, or null.
HWND WINAPI GetActiveWindow();
// The active window as well: no other program's windows are seen.
HWND WINAPI GetForegroundWindow();
// The window with the keyboard focus, or null.
HWND WINAPI GetFocus();
// The desktop window: a window that always exists and spans the desktop.
HWND WINAPI GetDesktopWindow();
// TRUE for a window that exists (the desktop window included).
BOOL WINAPI IsWindow(HWND window);
// TRUE when the window and all its ancestors are visible.
BOOL WINAPI IsWindowVisible(HWND window);
// TRUE when the window is minimised.
BOOL WINAPI IsIconic(HWND window);
// TRUE when the window is maximised (shown with SW_SHOWMAXIMIZED and not restored or
// minimised since).
BOOL WINAPI IsZoomed(HWND window);
// The parent of a child window, the owner of a top-level one, or null; null with
// ERROR_INVALID_WINDOW_HANDLE for an unknown window.
HWND WINAPI GetParent(HWND window);
// The first top-level window with the class and title (both without regard to case;
// either may be null to match any): this process's windows first, then those of other
// live processes of the user. Null when none.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);

// Sends WM_PAINT at once when the window is visible and has an invalid area.
BOOL WINAPI UpdateWindow(HWND window);
// Moves and sizes a window (parent client coordinates for a child); sends WM_MOVE and WM_SIZE.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Moves, sizes, shows or hides a window by the SWP_ flags; z-order is not kept.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The window's outer rectangle in desktop coordinates.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
// The client rectangle: (0, 0, width, height).
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
// Moves a point from the window's client coordinates to the desktop's; FALSE for an
// unknown window.
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
// The pointer's place on the desktop, as the last mouse event left it.
BOOL WINAPI GetCursorPos(LPPOINT point);
// Moves a point from the desktop's coordinates to the window's client ones; FALSE for an
// unknown window.
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// Grows a client rectangle to the window rectangle for the styles, with the layer's
// fixed frame metrics (see GetSystemMetrics).
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD extendedStyle);
// The layer's fixed metrics: dialog frame 3, sizing frame 4, border 1, client edge 2,
// caption 19, menu 19, icons and cursors 32, small icons 16, double-click box 4; the
// screen size is the desktop's. 0 for an unknown index.
int WINAPI GetSystemMetrics(int index);

// Adds a rectangle (the whole client area when null) to the window's invalid area;
// a null window invalidates every window. WM_PAINT comes while the area is not empty.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Takes a rectangle (everything when null) out of the invalid area.
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
// The bounds of the invalid area in client coordinates; FALSE when it is empty.
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Starts painting: sends WM_ERASEBKGND when an erase is pending, fills the record with
// the invalid area's bounds and validates it. Null for an unknown window.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
// Ends painting and releases the record's context; always TRUE.
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);

// Sets the title through WM_SETTEXT.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
// Copies the title through WM_GETTEXT; returns the number of characters copied.
int WINAPI GetWindowTextA(HWND window, LPSTR text, int size);

// Gives the keyboard focus to a window of the process (WM_KILLFOCUS to the window that had
// it, then WM_SETFOCUS); a window in another top-level window than the active one
// activates that first. Null gives the focus to nobody. Returns the window that had it.
HWND WINAPI SetFocus(HWND window);
// The child of a window with the control id (GWL_ID), or null.
HWND WINAPI GetDlgItem(HWND dialog, int id);
// The control id of a child window; 0 for a top-level or unknown window.
int WINAPI GetDlgCtrlID(HWND window);

// Asks for WM_MOUSEHOVER once the pointer has rested in the window for the hover time
// from the request on, and for WM_MOUSELEAVE when it leaves the window (each request is
// answered once). A request for a window that the pointer is not over (or that is hidden)
// gives WM_MOUSELEAVE at once.
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;
// The system's hover time, 400 ms.
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
// FALSE for a record of another size or an unknown window.
BOOL WINAPI _TrackMouseEvent(LPTRACKMOUSEEVENT track);

// Whether Shift, Ctrl, Alt or a mouse button is held (bit 15), as the input delivered so
// far left them; other keys read as up.
SHORT WINAPI GetKeyState(int virtualKey);

// The window's class name; the number of characters copied, 0 for an unknown window.
int WINAPI GetClassNameA(HWND window, LPSTR className, int size);
// A window related to another: GW_CHILD its first child, GW_HWNDNEXT the next child of
// the same parent, in the order of their creation; null when there is none.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_CHILD = 5;
// Null (ERROR_INVALID_WINDOW_HANDLE) for an unknown window.
HWND WINAPI GetWindow(HWND window, UINT relation);

// Shows a message box of OK (MB_OK) or OK and Cancel (MB_OKCANCEL), with the exclamation
// icon when asked (other icons are not shown), over its owner's top-level window, and
// waits for the answer: IDOK or IDCANCEL. A null caption is "Error". 0 when the buttons
// are others (ERROR_INVALID_PARAMETER), the owner is unknown, or no box can be shown.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The display's mode as EnumDisplaySettingsA gives it.
struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    // Which of the fields below hold a value (DM_...).
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};
using LPDEVMODEA = DEVMODEA*;

inline constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

// With ENUM_CURRENT_SETTINGS and no device name (the one display): the mode in force,
// the desktop's or a program's full-screen mode, with its stored bits per pixel (16 for a
// 15-bit mode, 32 for 32-bit x8r8g8b8) and refresh rate. FALSE for other mode numbers and
// devices, and when dmSize is smaller than the record.
BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, LPDEVMODEA mode);

// Pointers and icons. CreateCursor makes a monochrome pointer of two planes of one bit a
// pixel, rows of whole 16-bit words: AND 0 is black (XOR 0) or white (XOR 1), AND 1 the
// screen (XOR 0) or its inverse (XOR 1). A pointer of AND ones and XOR zeros only hides
// the system's pointer. Null when the size is not 1 to 256 pixels or a plane is missing.
HCURSOR WINAPI CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andPlane,
    const void* xorPlane);
// Frees a pointer made by CreateCursor; FALSE for one that is not.
BOOL WINAPI DestroyCursor(HCURSOR cursor);
// Shows the pointer over the layer's windows (null hides it); returns the previous one.
// DefWindowProcA sets the class's pointer on WM_SETCURSOR over the client area.
HCURSOR WINAPI SetCursor(HCURSOR cursor);
// The pointer shown, or null for none.
HCURSOR WINAPI GetCursor();
// An icon of the program's or the system's (IDI_APPLICATION): a handle that stands for it,
// the same for each name. Icons are not drawn. Null for a null name.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCEA(32512);

// The mouse capture: the window gets the pointer's messages wherever the pointer is,
// until ReleaseCapture, another SetCapture, or the loss of the focus; the window that
// loses it gets WM_CAPTURECHANGED (lParam: the window that takes it, or null).
// SetCapture returns the window that held it before.
HWND WINAPI SetCapture(HWND window);
// Ends this thread's capture; TRUE also when there was none.
BOOL WINAPI ReleaseCapture();
// The window holding the capture, or null.
HWND WINAPI GetCapture();

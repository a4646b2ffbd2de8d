// The "BUTTON" class: push buttons with their press, focus and click behaviour, drawn
// as a flat face with a bevel and the caption in the font they are given.

#include "mfc/Button.h"

#include <mfc/afx.h>

namespace {

// The window's extra slots.
constexpr int kStateSlot = 0;
constexpr int kFontSlot = 4;
// Room for two slots of four bytes each. Windows clears the extra bytes of a new window, so a
// button starts unpushed, without focus and without a font.
constexpr int kExtraBytes = 8;

// Bits of the state slot besides BST_PUSHED and BST_FOCUS.
constexpr LONG_PTR kPressedByMouse = 0x1000;
// The two press bits say who holds the button down, while BST_PUSHED says how it looks: a mouse
// press dragged off the button is still held but no longer pushed.
constexpr LONG_PTR kPressedByKey = 0x2000;

LONG_PTR State(HWND window)
{
    return GetWindowLongA(window, kStateSlot);
}

// Changes only the given bits and does not repaint; callers invalidate the window where the change
// shows.
void SetStateBits(HWND window, LONG_PTR bits, bool on)
{
    LONG_PTR const state = State(window);
    SetWindowLongA(window, kStateSlot, on ? state | bits : state & ~bits);
}

bool Pushed(HWND window)
{
    return (State(window) & BST_PUSHED) != 0;
}

// Through the window's procedure, so that a subclass sees each change of state.
void Push(HWND window, bool pushed)
{
    SendMessageA(window, BM_SETSTATE, pushed ? TRUE : FALSE, 0);
}

// Tells the parent as Windows buttons do: the control id in the low word, BN_CLICKED in the high
// word and the button's handle in lParam. A button without a parent clicks silently.
void Clicked(HWND window)
{
    HWND const parent = GetParent(window);
    if (parent != nullptr)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), BN_CLICKED),
            reinterpret_cast<LPARAM>(window));
}

// Lets go of a press; a release over the button (or of its key) clicks it.
void Release(HWND window, bool click)
{
    // Read before anything changes. The press bits are then cleared before ReleaseCapture, because
    // that sends WM_CAPTURECHANGED, whose handler would otherwise release the same press a second
    // time.
    bool const wasPushed = Pushed(window);
    SetStateBits(window, kPressedByMouse | kPressedByKey, false);
    if (GetCapture() == window)
        ReleaseCapture();
    if (wasPushed)
        Push(window, false);
    // Comes last, since the parent's handler may destroy the button; nothing here uses the window
    // afterwards.
    if (wasPushed && click)
        Clicked(window);
}

// The right and bottom edges are not filled, as with FillRect, so a strip from top + 4 to top + 5
// is one pixel high.
void FillBox(HDC context, LONG left, LONG top, LONG right, LONG bottom, COLORREF colour)
{
    RECT const box { left, top, right, bottom };
    HBRUSH const brush = CreateSolidBrush(colour);
    FillRect(context, &box, brush);
    DeleteObject(brush);
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC const context = BeginPaint(window, &paint);
    if (context == nullptr)
        return;
    RECT client;
    GetClientRect(window, &client);
    LONG_PTR const state = State(window);
    bool const pushed = (state & BST_PUSHED) != 0;
    // Swapping the two bevel colours makes the face look sunken.
    COLORREF const light = pushed ? RGB(128, 128, 128) : RGB(255, 255, 255);
    COLORREF const dark = pushed ? RGB(255, 255, 255) : RGB(128, 128, 128);
    // Each box covers the inside of the one before and leaves a line of it showing. In a button 80
    // wide, black stays at x 0 and 79, dark at x 78, light at x 1, and the face fills 2 to 77.
    FillBox(context, client.left, client.top, client.right, client.bottom, RGB(0, 0, 0));
    FillBox(context, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1, dark);
    FillBox(context, client.left + 1, client.top + 1, client.right - 2, client.bottom - 2, light);
    FillBox(context, client.left + 2, client.top + 2, client.right - 2, client.bottom - 2, RGB(192, 192, 192));
    if (state & BST_FOCUS) {
        // The focus mark is a frame of four one-pixel strips, four pixels in from the edge.
        COLORREF const mark = RGB(64, 64, 64);
        FillBox(context, client.left + 4, client.top + 4, client.right - 4, client.top + 5, mark);
        FillBox(context, client.left + 4, client.bottom - 5, client.right - 4, client.bottom - 4, mark);
        FillBox(context, client.left + 4, client.top + 4, client.left + 5, client.bottom - 4, mark);
        FillBox(context, client.right - 5, client.top + 4, client.right - 4, client.bottom - 4, mark);
    }
    // A caption longer than 255 characters is drawn cut off.
    char caption[256] = {};
    GetWindowTextA(window, caption, static_cast<int>(sizeof caption));
    auto const font = reinterpret_cast<HGDIOBJ>(GetWindowLongA(window, kFontSlot));
    HGDIOBJ const previous = font != nullptr ? SelectObject(context, font) : nullptr;
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(0, 0, 0));
    // A pushed caption sits one pixel lower and to the right.
    LONG const shift = pushed ? 1 : 0;
    RECT text { client.left + 2 + shift, client.top + 2 + shift, client.right - 2 + shift, client.bottom - 2 + shift };
    DrawTextA(context, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The earlier font goes back before the context is given up, so the button's font is not left
    // selected in it.
    if (previous != nullptr)
        SelectObject(context, previous);
    EndPaint(window, &paint);
}

LRESULT CALLBACK ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased: Paint fills the whole client area itself, and erasing
        // first would only flicker.
        return 1;
    case WM_SETTEXT: {
        LRESULT const result = DefWindowProcA(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, FALSE);
        return result;
    }
    case WM_SETFONT:
        // Only the handle is kept and the button never deletes it, so whoever sends the font must
        // keep it alive while the button uses it.
        SetWindowLongA(window, kFontSlot, static_cast<LONG_PTR>(wParam));
        if (lParam != 0)
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongA(window, kFontSlot);
    case BM_GETSTATE:
        return State(window) & (BST_PUSHED | BST_FOCUS);
    case BM_SETSTATE:
        // Repaints only on a real change, so repeated requests for the same state cost nothing.
        if (Pushed(window) != (wParam != 0)) {
            SetStateBits(window, BST_PUSHED, wParam != 0);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case BM_CLICK:
        // Press and release go through the messages as a user's would, and the click follows once
        // the button is up again.
        Push(window, true);
        Push(window, false);
        Clicked(window);
        return 0;
    case WM_SETFOCUS:
        SetStateBits(window, BST_FOCUS, true);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus cancels a press by mouse or key without a click.
        Release(window, false);
        SetStateBits(window, BST_FOCUS, false);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(window);
        // The button holds the mouse until the press is let go, wherever that is.
        SetCapture(window);
        SetStateBits(window, kPressedByMouse, true);
        Push(window, true);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so the press ends without a click. When Release itself
        // lets go of the capture, the bit is already clear and nothing happens here.
        if (State(window) & kPressedByMouse)
            Release(window, false);
        return 0;
    case WM_MOUSEMOVE:
        if (State(window) & kPressedByMouse) {
            RECT client;
            GetClientRect(window, &client);
            // The casts to SHORT keep the sign: while the mouse is captured, a point five pixels
            // left of the button arrives as 0xFFFB and must read as -5, not 65531.
            POINT const point { static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam))) };
            bool const inside = point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
            // Dragging off the button lets its face up and dragging back pushes it again. The
            // release clicks only if it is pushed at that moment.
            if (inside != Pushed(window))
                Push(window, inside);
        }
        return 0;
    case WM_LBUTTONUP:
        // Let go over the button, the press clicks it.
        if (State(window) & kPressedByMouse)
            Release(window, true);
        return 0;
    case WM_KEYDOWN:
        // The first press of Space, not its repeats.
        if (wParam == VK_SPACE && (lParam & (LPARAM(1) << 30)) == 0 && (State(window) & kPressedByMouse) == 0) {
            // Bit 30 of lParam is set when the key was already down, which marks a repeat. Space
            // is also ignored during a mouse press, so one press is not ended by the other's
            // release.
            SetStateBits(window, kPressedByKey, true);
            Push(window, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && (State(window) & kPressedByKey))
            Release(window, true);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}

namespace afx {

void RegisterButtonClass()
{
    WNDCLASSEXA buttonClass {};
    buttonClass.cbSize = sizeof buttonClass;
    buttonClass.lpfnWndProc = &ButtonProcedure;
    buttonClass.cbWndExtra = kExtraBytes;
    buttonClass.lpszClassName = CButton::kClassName;
    // A class registered before (by an earlier dialog) is kept.
    RegisterClassExA(&buttonClass);
}

}

UINT CButton::GetState() const
{
    return static_cast<UINT>(::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0));
}

void CButton::SetState(BOOL highlight)
{
    ::SendMessageA(m_hWnd, BM_SETSTATE, highlight, 0);
}

// CDialog: a modal dialog from the program's template, with the dialog keys.

#include "mfc/Button.h"
#include "mfc/Resources.h"
#include "mfc/Window.h"

#include <mfc/afx.h>

#include <utility>

namespace {

// The class name that Windows itself gives to dialogs.
constexpr char const* kDialogClass = "#32770";

// Empty unless a test sets it; DoModal then simply waits in GetMessageA.
std::function<bool()>& ModalIdle()
{
    static std::function<bool()> idle;
    return idle;
}

void RegisterDialogClass()
{
    WNDCLASSEXA dialogClass {};
    dialogClass.cbSize = sizeof dialogClass;
    dialogClass.lpfnWndProc = &AfxWndProc;
    dialogClass.cbWndExtra = DLGWINDOWEXTRA;
    dialogClass.lpszClassName = kDialogClass;
    // A class registered before is kept.
    RegisterClassExA(&dialogClass);
}

// A window counts as its own child here, so callers that need a true child compare the two handles
// as well. A null window gives false.
bool IsChildOf(HWND window, HWND parent)
{
    for (HWND each = window; each != nullptr; each = GetParent(each)) {
        if (each == parent)
            return true;
    }
    return false;
}

bool IsButton(HWND window)
{
    char name[16] = {};
    return GetClassNameA(window, name, static_cast<int>(sizeof name)) > 0 && CString(name).CompareNoCase(CButton::kClassName) == 0;
}

}

namespace afx::test {

// The function runs whenever the dialog finds no message waiting. Returning false leaves the loop,
// and DoModal then gives -1 unless EndDialog was called.
void SetModalIdle(std::function<bool()> idle)
{
    ModalIdle() = std::move(idle);
}

}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_templateId(templateId)
    , m_pParentWnd(parent)
{
}

// Returns the value given to EndDialog, or -1 when the template is missing, the window cannot be
// made or the loop ends for another reason.
INT_PTR CDialog::DoModal()
{
    AfxDialogTemplate const* dialog = afx::FindDialog(m_templateId, AfxGetResourceLanguage());
    if (dialog == nullptr)
        return -1;
    RegisterDialogClass();
    afx::RegisterButtonClass();

    DWORD const style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
    DWORD const extendedStyle = WS_EX_DLGMODALFRAME;
    // The template gives the size of the client area. The adjusted rectangle grows outwards, with
    // a negative left and top, so the outer size is taken from the differences.
    RECT outer { 0, 0, dialog->width, dialog->height };
    AdjustWindowRectEx(&outer, style, FALSE, extendedStyle);
    RECT desktop;
    ::GetWindowRect(GetDesktopWindow(), &desktop);
    int const width = outer.right - outer.left;
    int const height = outer.bottom - outer.top;
    HWND const parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    CWinApp const* app = AfxGetApp();
    // Names this object for the window about to be made. It is taken back before the controls are
    // created, so they are not made under the dialog's name.
    afx::CreatingWindow(this);
    HWND const window = CreateWindowExA(extendedStyle, kDialogClass, dialog->caption, style,
        (desktop.right - width) / 2, (desktop.bottom - height) / 2, width, height, parent, nullptr,
        app != nullptr ? app->m_hInstance : nullptr, nullptr);
    afx::CreatingWindow(nullptr);
    if (window == nullptr)
        return -1;

    // CreatePointFont counts in tenths of a point: 8 points are passed as 80.
    m_dialogFont.CreatePointFont(dialog->pointSize * 10, dialog->fontName);
    for (AfxControlTemplate const& control : dialog->controls) {
        HWND const child = CreateWindowExA(0, control.className, control.text, WS_CHILD | WS_VISIBLE | control.style,
            control.rect.left, control.rect.top, control.rect.right - control.rect.left, control.rect.bottom - control.rect.top,
            window, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(control.id)), nullptr, nullptr);
        if (child != nullptr)
            ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_dialogFont.m_hObject), FALSE);
    }

    // Set before WM_INITDIALOG, as its handler may already call EndDialog; resetting afterwards
    // would lose that result.
    m_endModal = false;
    m_nModalResult = -1;
    m_focusControl = nullptr;
    LRESULT const focusFirst = ::SendMessageA(window, WM_INITDIALOG, 0, 0);
    // The handler may have ended the dialog or destroyed its window, in which case it is not shown
    // and the loop below does not start.
    if (m_hWnd != nullptr && !m_endModal) {
        ::ShowWindow(m_hWnd, SW_SHOW);
        ::SetForegroundWindow(m_hWnd);
        // A true answer puts the focus on the first tab stop; a false one keeps the control
        // remembered in m_focusControl, if there is one.
        if (focusFirst)
            MoveFocus(true);
        else if (m_focusControl != nullptr)
            ::SetFocus(m_focusControl);
    }

    while (m_hWnd != nullptr && !m_endModal) {
        MSG message;
        auto const& idle = ModalIdle();
        if (idle && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!idle())
                break;
            // Goes back to the loop's condition, since the idle function may have ended the dialog
            // or posted messages.
            continue;
        }
        BOOL const got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // Ending the program ends the dialog; the loop that called it sees the quit too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0)
            break;
        // The dialog keys are taken out first, so that Tab, Enter and Escape do not also reach the
        // control with the focus.
        if (!PreTranslateDialogMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Remembered after each message, so that WM_SETFOCUS can give the focus back to this
        // control when the dialog is activated again.
        HWND const focus = ::GetFocus();
        if (m_hWnd != nullptr && focus != m_hWnd && IsChildOf(focus, m_hWnd))
            m_focusControl = focus;
    }

    if (m_hWnd != nullptr) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::DestroyWindow(m_hWnd);
    }
    // The controls were given this font's handle, so it is deleted only after the window and its
    // controls are gone.
    m_dialogFont.DeleteObject();
    return m_endModal ? m_nModalResult : -1;
}

// Only notes the result. The window lives on until the current message is handled and the loop in
// DoModal sees the flag, so a handler may still use the controls after this call.
void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_endModal = true;
}

// The exchange with FALSE attaches the control members to their windows through DDX_Control; an
// override that uses them must call this first.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// The direction lies in the exchange object: TRUE takes values from the controls, FALSE fills
// them. The result is TRUE in either case.
BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        LRESULT result = 0;
        // A handler in the message map takes precedence; OnInitDialog runs only when there is
        // none.
        if (OnWndMsg(message, wParam, lParam, &result))
            return result;
        return OnInitDialog();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Closing is sent as the cancel command, so the title bar and Escape both end in the same
    // OnCancel handler.
    case WM_CLOSE:
        ::SendMessageA(m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    case WM_SETFOCUS:
        // The dialog gives the focus on to the control that had it last.
        if (m_focusControl != nullptr && IsWindow(m_focusControl) && IsChildOf(m_focusControl, m_hWnd))
            ::SetFocus(m_focusControl);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        HBRUSH const face = CreateSolidBrush(RGB(192, 192, 192));
        FillRect(reinterpret_cast<HDC>(wParam), &client, face);
        ::DeleteObject(face);
        return 1;
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// TRUE means that the message was used up and must not be dispatched. Only key presses for the
// dialog or one of its children are considered.
BOOL CDialog::PreTranslateDialogMessage(MSG const& message)
{
    if (message.message != WM_KEYDOWN || m_hWnd == nullptr || !IsChildOf(message.hwnd, m_hWnd))
        return FALSE;
    HWND const focus = ::GetFocus();
    switch (message.wParam) {
    case VK_TAB:
        // The high bit of the key state is set while Shift is held, which turns the direction
        // round.
        MoveFocus((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return TRUE;
    case VK_RETURN: {
        // Enter presses the button that has the focus, with its own id and handle; from any other
        // control it means OK.
        bool const onButton = focus != m_hWnd && IsChildOf(focus, m_hWnd) && IsButton(focus);
        WORD const id = onButton ? static_cast<WORD>(::GetDlgCtrlID(focus)) : static_cast<WORD>(IDOK);
        ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(onButton ? focus : nullptr));
        return TRUE;
    }
    case VK_ESCAPE:
        ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::MoveFocus(bool forward)
{
    std::vector<HWND> stops;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (::IsWindowVisible(child) && (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) != 0)
            stops.push_back(child);
    }
    if (stops.empty())
        return;
    HWND const focus = ::GetFocus();
    // Used when none of the stops has the focus: forward starts at the first, backward at the
    // last.
    std::size_t next = forward ? 0 : stops.size() - 1;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i] == focus) {
            // Wraps round at both ends. Adding the size before subtracting one keeps the unsigned
            // index from going below zero: with three stops, backward from 0 gives (0 + 3 - 1) % 3
            // = 2.
            next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
            break;
        }
    }
    m_focusControl = stops[next];
    ::SetFocus(stops[next]);
}

AFX_MSGMAP const* CDialog::GetMessageMap() const
{
    return GetThisMessageMap();
}

AFX_MSGMAP const* CDialog::GetThisMessageMap()
{
    using ThisClass = CDialog;
    // The entry of zeros marks the end of the table. Commands not listed here go on to the map of
    // CWnd.
    static AFX_MSGMAP_ENTRY const entries[] = {
        ON_COMMAND(IDOK, OnOK)
        ON_COMMAND(IDCANCEL, OnCancel)
        { 0, 0, 0, nullptr }
    };
    static AFX_MSGMAP const map { &CWnd::GetThisMessageMap, entries };
    return &map;
}

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate)
    , m_pDlgWnd(dialog)
{
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    // Attaches only when filling the dialog and only once, so later calls of UpdateData do not
    // subclass the window again.
    if (exchange->m_bSaveAndValidate || control.m_hWnd != nullptr)
        return;
    control.SubclassWindow(exchange->m_pDlgWnd->GetDlgItemHandle(id));
}

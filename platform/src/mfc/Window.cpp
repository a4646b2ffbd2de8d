// CWnd: windows routed through AfxWndProc to their objects' message maps.

#include "mfc/Window.h"

#include <unordered_map>

namespace {

// Maps window handles to their CWnd objects and is the link between Windows and the message maps.
// AfxWndProc looks a window up here, WindowProc offers the message to the maps through OnWndMsg,
// and what they leave goes to DefWindowProc. An entry and its object's m_hWnd must change
// together, which is why attaching, unsubclassing and destruction touch both.
std::unordered_map<HWND, CWnd*>& Permanent()
{
    static std::unordered_map<HWND, CWnd*> windows;
    return windows;
}

// The object waiting for its window. It is per thread because a window's creation messages arrive
// on the thread that creates it.
thread_local CWnd* t_creating = nullptr;

void Attach(CWnd& object, HWND window)
{
    object.m_hWnd = window;
    Permanent()[window] = &object;
}

// A null handler marks the end of a table, so this one matches nothing.
AFX_MSGMAP_ENTRY const kNoEntries[] = { { 0, 0, 0, nullptr } };

}

namespace afx {

// Call this just before creating the window: the next message for an unknown handle on this thread
// claims the object.
void CreatingWindow(CWnd* window)
{
    t_creating = window;
}

void ReportException(CException const& exception)
{
    AfxMessageBox(exception.GetErrorMessage().c_str());
}

}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (object == nullptr && t_creating != nullptr) {
        object = t_creating;
        // Cleared at once, so that child windows created by the handlers are not tied to the same
        // object.
        t_creating = nullptr;
        Attach(*object, window);
    }
    if (object == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    // A handler can cause another message to the same window. Saving the outer one lets Default
    // still forward the right message after the inner call returns.
    MSG const outer = object->m_currentMessage;
    object->m_currentMessage = MSG { window, message, wParam, lParam, 0, {} };
    LRESULT result = 0;
    try {
        result = object->WindowProc(message, wParam, lParam);
    } catch (CException const& exception) {
        // The exception must not unwind into the system code that called this procedure. It is
        // shown to the user and the message returns 0.
        afx::ReportException(exception);
    }
    if (message == WM_DESTROY && CWnd::FromHandlePermanent(window) == object) {
        // The window's last message: the object lets go of it.
        if (object->m_pfnSuper != nullptr)
            SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(object->m_pfnSuper));
        object->m_pfnSuper = nullptr;
        Permanent().erase(window);
        object->m_hWnd = nullptr;
        // Runs after the links are cut and as the last use of the object, because an override may
        // delete it. For that reason the saved message is not restored on this path.
        object->PostNcDestroy();
        return result;
    }
    object->m_currentMessage = outer;
    return result;
}

CWnd::~CWnd()
{
    if (m_hWnd == nullptr)
        return;
    // A subclassed window existed before its object, so it gets its old procedure back and lives
    // on; other windows are destroyed with the object.
    if (m_pfnSuper != nullptr)
        UnsubclassWindow();
    else
        ::DestroyWindow(m_hWnd);
    Permanent().erase(m_hWnd);
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    auto const found = Permanent().find(window);
    return found != Permanent().end() ? found->second : nullptr;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    // One object holds one window and one window has one object, so either side being taken
    // refuses the call.
    if (window == nullptr || m_hWnd != nullptr || FromHandlePermanent(window) != nullptr || !IsWindow(window))
        return FALSE;
    // The old procedure must be read before it is replaced; DefWindowProc passes unhandled
    // messages to it.
    m_pfnSuper = reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
    SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    Attach(*this, window);
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    HWND const window = m_hWnd;
    if (window == nullptr)
        return nullptr;
    if (m_pfnSuper != nullptr)
        SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Permanent().erase(window);
    m_hWnd = nullptr;
    // The window still exists and keeps its handle, which now belongs to the caller.
    return window;
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

void CWnd::SetWindowText(LPCSTR text)
{
    ::SetWindowTextA(m_hWnd, text);
}

void CWnd::GetWindowText(CString& text) const
{
    // Text longer than 1023 characters is cut, leaving room for the terminator.
    char buffer[1024] = {};
    ::GetWindowTextA(m_hWnd, buffer, static_cast<int>(sizeof buffer));
    text = buffer;
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr), redraw);
}

CWnd* CWnd::SetFocus()
{
    // Null can also mean that the window which had the focus has no CWnd object.
    return FromHandlePermanent(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandlePermanent(::GetFocus());
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    // Turns edges into sizes: left 10 and right 110 give a width of 100.
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// The caller owns the returned object and must hand it to ReleaseDC of the same window, which
// releases the context and deletes the object.
CDC* CWnd::GetDC()
{
    auto* dc = new CDC;
    dc->Attach(::GetDC(m_hWnd));
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    int const released = ::ReleaseDC(m_hWnd, dc->Detach());
    delete dc;
    return released;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessageA(m_hWnd, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // Null for a control without a CWnd object, even if the control exists; GetDlgItemHandle still
    // finds it.
    return FromHandlePermanent(GetDlgItemHandle(id));
}

HWND CWnd::GetDlgItemHandle(int id) const
{
    return ::GetDlgItem(m_hWnd, id);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetParent() const
{
    return FromHandlePermanent(::GetParent(m_hWnd));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    // WM_DESTROY is handled inside this call, so m_hWnd is cleared and PostNcDestroy has run
    // before it returns.
    return ::DestroyWindow(m_hWnd);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    CWinApp const* app = AfxGetApp();
    if (caption == nullptr)
        caption = app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
    return MessageBoxA(m_hWnd, text, caption, type);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure is called through CallWindowProcA, since the stored value may be a handle and
    // not a plain function address.
    if (m_pfnSuper != nullptr)
        return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Lets a handler pass on the message being handled, with the parameters as AfxWndProc received
// them, even if the handler changed its copies.
LRESULT CWnd::Default()
{
    return DefWindowProc(m_currentMessage.message, m_currentMessage.wParam, m_currentMessage.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Goes from the object's own map towards its bases, so a derived class's entry hides a base
    // entry for the same message.
    for (AFX_MSGMAP const* map = GetMessageMap(); map != nullptr; map = map->baseMap != nullptr ? map->baseMap() : nullptr) {
        for (AFX_MSGMAP_ENTRY const* entry = map->entries; entry->handler != nullptr; ++entry) {
            if (entry->message != message)
                continue;
            // The low word of wParam is the control and the high word its notification: 0x000103E9
            // matches an entry with id 1001 and code 1.
            if (message == WM_COMMAND && (entry->code != HIWORD(wParam) || entry->id != LOWORD(wParam)))
                continue;
            *result = entry->handler(*this, wParam, lParam);
            // A match counts as handled whatever the handler returns, so a handler that wants the
            // standard behaviour as well must call Default.
            return TRUE;
        }
    }
    return FALSE;
}

AFX_MSGMAP const* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

AFX_MSGMAP const* CWnd::GetThisMessageMap()
{
    // The null base function ends the walk in OnWndMsg.
    static AFX_MSGMAP const map { nullptr, kNoEntries };
    return &map;
}

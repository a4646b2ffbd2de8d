/*
 * Turns the messages of a system window into calls on a list of event handlers and combines their
 * answers into the message's result. Win32WindowProcedure and Win32DialogProcedure receive the
 * messages, find the Win32Window through a pointer kept in the window's extra bytes, and pass them
 * to WindowProc. That pointer is stored at WM_CREATE or WM_INITDIALOG and cleared after
 * WM_DESTROY. Creation goes through Win32EngineHook, and m_createdByHook tells WM_DESTROY whether
 * it still has to take the window out of the hook's registry.
 */
#include "framework/core/Win32Window.h"

#include "framework/core/BasicVector.h"
#include "framework/core/Error.h"
#include "framework/core/ResourceEngineHook.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/core/Win32WindowEventHandler.h"

#include <algorithm>
#include <utility>

namespace Ravo::Omk {

// Counts up with each constructed window, so the first gets 1; the hook's registry orders and
// finds windows by this number.
std::uint32_t Win32Window::s_lastNumber = 0;

namespace {

// Screen coordinates can be negative: a window at x = -8 sends the low word 0xFFF8, which LOWORD
// alone would give as 65528 and the cast gives as -8.
int SignedLow(LPARAM value)
{
    return static_cast<std::int16_t>(LOWORD(static_cast<DWORD_PTR>(value)));
}

int SignedHigh(LPARAM value)
{
    return static_cast<std::int16_t>(HIWORD(static_cast<DWORD_PTR>(value)));
}

}

Win32Window::Win32Window()
    : m_number(++s_lastNumber)
{
}

Win32Window::~Win32Window()
{
    if (m_handle != nullptr) {
        // As in Destroy, the flag goes first: otherwise WM_DESTROY would take the window
        // out of the registry and the hook would then miss it and report a failure.
        m_createdByHook = false;
        bool const destroyed = Win32EngineHook::Installed() != nullptr ? Win32EngineHook::DestroyWindow(this)
                                                                        : ::DestroyWindow(m_handle) != FALSE;
        if (!destroyed)
            ReportFailure(Win32EngineHookError::kDestroyFailed);
    }
    // Done after the window is destroyed, so that the handlers still hear OnDestroy. They are only
    // detached here, not deleted.
    for (auto* handler : m_eventHandlers)
        handler->m_window = nullptr;
    m_eventHandlers.clear();
}

bool Win32Window::Create(String const& name, Point position, Point size, bool positionIsClient, bool sizeIsClient,
    DWORD extendedStyle, DWORD style, Win32Window* parent, HMENU menu, bool show, bool foreground)
{
    if (m_handle != nullptr)
        return ReportFailure(Win32EngineHookError::kWindowExists);
    if (Win32EngineHook::Installed() == nullptr)
        return ReportFailure(ResourceEngineHookError::kNotInstalled);
    if (!Win32EngineHook::CreateWindow(this, name, position, size, positionIsClient, sizeIsClient, extendedStyle, style, parent,
            menu, show, foreground))
        return ReportFailure(Win32EngineHookError::kCreateFailed);
    // Set only once the window is in the registry, because the flag makes WM_DESTROY take it out
    // of there.
    m_createdByHook = true;
    return true;
}

bool Win32Window::CreateDialog(String const& name, std::uint32_t templateId, Win32Window* parent, bool show, bool foreground)
{
    if (m_handle != nullptr)
        return ReportFailure(Win32EngineHookError::kWindowExists);
    if (Win32EngineHook::Installed() == nullptr)
        return ReportFailure(ResourceEngineHookError::kNotInstalled);
    if (!Win32EngineHook::CreateDialog(this, name, templateId, parent, show, foreground))
        return ReportFailure(Win32EngineHookError::kCreateFailed);
    m_createdByHook = true;
    return true;
}

bool Win32Window::Destroy()
{
    // Leaves the removal from the registry to the hook's DestroyWindow below, instead of to
    // WM_DESTROY.
    m_createdByHook = false;
    if (m_handle == nullptr)
        return ReportFailure(Win32EngineHookError::kNoWindow);
    if (Win32EngineHook::Installed() == nullptr)
        return ReportFailure(ResourceEngineHookError::kNotInstalled);
    if (!Win32EngineHook::DestroyWindow(this))
        return ReportFailure(Win32EngineHookError::kDestroyFailed);
    return true;
}

void Win32Window::AddEventHandler(Win32WindowEventHandler* handler)
{
    // A handler belongs to one window at a time. Adding it to the same window again moves it to
    // the end of the list, so it is not called twice.
    if (handler->m_window != nullptr)
        handler->m_window->RemoveEventHandler(handler);
    m_eventHandlers.push_back(handler);
    handler->m_window = this;
}

void Win32Window::RemoveEventHandler(Win32WindowEventHandler* handler)
{
    // Handlers are matched by id, not by address; an id that is not in the list is ignored.
    auto const found = std::find_if(m_eventHandlers.begin(), m_eventHandlers.end(),
        [&](Win32WindowEventHandler const* entry) { return entry->Id() == handler->Id(); });
    if (found == m_eventHandlers.end())
        return;
    (*found)->m_window = nullptr;
    m_eventHandlers.erase(found);
}

bool Win32Window::HasEventHandler(Win32WindowEventHandler* handler)
{
    return std::any_of(m_eventHandlers.begin(), m_eventHandlers.end(),
        [&](Win32WindowEventHandler const* entry) { return entry->Id() == handler->Id(); });
}

// A handler may remove or delete itself or another one while it handles a message: the
// walk goes over the ids the list held when the message came, and calls each handler
// that is still in the list.
template <class Call>
void Win32Window::Dispatch(Call const& call)
{
    BasicVector<std::uint32_t> ids;
    // A handler added during the walk is not in this copy and first hears the next message. The
    // window itself has to outlive the walk, since m_eventHandlers is searched anew for each id.
    ids.reserve(m_eventHandlers.size());
    for (auto const* handler : m_eventHandlers)
        ids.push_back(handler->Id());
    for (std::uint32_t const id : ids) {
        auto const found = std::find_if(m_eventHandlers.begin(), m_eventHandlers.end(),
            [&](Win32WindowEventHandler const* entry) { return entry->Id() == id; });
        if (found != m_eventHandlers.end())
            call(**found);
    }
}

template <class Call>
bool Win32Window::DispatchAnd(Call const& call)
{
    bool result = true;
    // The call stands before the && so that a refusal does not keep later handlers from being
    // called. Answers of false and then true give false, and an empty list gives true.
    Dispatch([&](Win32WindowEventHandler& handler) { result = call(handler) && result; });
    return result;
}

template <class Call>
bool Win32Window::DispatchOr(Call const& call)
{
    bool result = false;
    // Here too the call comes first, so every handler reached by the walk is asked even after one
    // has answered true. An empty list gives false.
    Dispatch([&](Win32WindowEventHandler& handler) { result = call(handler) || result; });
    return result;
}

LRESULT Win32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool callDefault)
{
    // Dialogs pass false: the system's dialog manager does their default processing, and a dialog
    // procedure must not call DefWindowProcA itself.
    auto const defaultProcessing = [&] { return callDefault ? DefWindowProcA(window, message, wParam, lParam) : 0; };
    using Handler = Win32WindowEventHandler;
    switch (message) {
    case WM_CREATE:
        // One refusing handler is enough: -1 makes CreateWindowExA return null, which the hook
        // reports as kCreateFailed. During OnCreate, Handle() does not give the new window yet,
        // since m_handle is set afterwards.
        if (!DispatchAnd([&](Handler& handler) { return handler.OnCreate(lParam); }))
            return -1;
        m_handle = window;
        return defaultProcessing();
    case WM_DESTROY:
        // The handlers are told first, while m_handle still names the window.
        Dispatch([&](Handler& handler) { handler.OnDestroy(); });
        // A window destroyed from outside (a close, say) leaves the registry here; the
        // cleared handle keeps the hook from destroying it a second time.
        if (m_createdByHook) {
            m_handle = nullptr;
            if (Win32EngineHook::Installed() != nullptr)
                Win32EngineHook::DestroyWindow(this);
        }
        m_handle = nullptr;
        return defaultProcessing();
    case WM_MOVE:
        Dispatch([&](Handler& handler) { handler.OnMove(SignedLow(lParam), SignedHigh(lParam)); });
        return defaultProcessing();
    case WM_SIZE:
        // Width and height are unsigned words, unlike the position in WM_MOVE.
        Dispatch([&](Handler& handler) { handler.OnSize(wParam, LOWORD(lParam), HIWORD(lParam)); });
        return defaultProcessing();
    case WM_ACTIVATE:
        // A non-zero high word means that the window is minimised.
        Dispatch([&](Handler& handler) { handler.OnActivate(LOWORD(wParam), HIWORD(wParam) != 0, lParam); });
        return defaultProcessing();
    case WM_PAINT:
        Dispatch([&](Handler& handler) { handler.OnPaint(wParam); });
        // For a window of the class, DefWindowProcA validates whatever the handlers left
        // unpainted; otherwise WM_PAINT would keep coming.
        return defaultProcessing();
    case WM_CLOSE:
        // For a window of the class, DefWindowProcA answers WM_CLOSE by destroying the window, so
        // WM_DESTROY arrives inside the default call. A refusal returns before that.
        if (!DispatchAnd([&](Handler& handler) { return handler.OnClose(); }))
            return 0;
        return defaultProcessing();
    case WM_ERASEBKGND:
        // The default is not asked, so DefWindowProcA does not paint the class's background brush;
        // 0 tells the system that the background is still to be erased.
        return DispatchOr([&](Handler& handler) { return handler.OnEraseBackground(wParam); }) ? 1 : 0;
    case WM_SHOWWINDOW:
        Dispatch([&](Handler& handler) { handler.OnShowWindow(wParam != 0, lParam); });
        return defaultProcessing();
    case WM_ACTIVATEAPP:
        Dispatch([&](Handler& handler) { handler.OnActivateApp(wParam != 0, lParam); });
        return defaultProcessing();
    case WM_SETCURSOR:
        Dispatch([&](Handler& handler) { handler.OnSetCursor(wParam, LOWORD(lParam), HIWORD(lParam)); });
        return defaultProcessing();
    case WM_GETMINMAXINFO:
        Dispatch([&](Handler& handler) { handler.OnGetMinMaxInfo(lParam); });
        return defaultProcessing();
    case WM_DISPLAYCHANGE:
        Dispatch([&](Handler& handler) { handler.OnDisplayChange(wParam, LOWORD(lParam), HIWORD(lParam)); });
        return defaultProcessing();
    case WM_KEYDOWN:
        Dispatch([&](Handler& handler) { handler.OnKeyDown(wParam, lParam); });
        return defaultProcessing();
    case WM_KEYUP:
        Dispatch([&](Handler& handler) { handler.OnKeyUp(wParam, lParam); });
        return defaultProcessing();
    case WM_CHAR:
        Dispatch([&](Handler& handler) { handler.OnChar(wParam, lParam); });
        return defaultProcessing();
    case WM_SYSKEYDOWN:
        Dispatch([&](Handler& handler) { handler.OnSysKeyDown(wParam, lParam); });
        return defaultProcessing();
    case WM_SYSKEYUP:
        Dispatch([&](Handler& handler) { handler.OnSysKeyUp(wParam, lParam); });
        return defaultProcessing();
    case WM_INITDIALOG:
        // The -1 makes Win32DialogProcedure drop its pointer to this object, and m_handle stays
        // unset.
        if (!DispatchAnd([&](Handler& handler) { return handler.OnInitDialog(wParam); }))
            return -1;
        m_handle = window;
        return defaultProcessing();
    case WM_COMMAND:
        // The high word is the notification code and the low word the control or menu id, passed
        // in that order.
        Dispatch([&](Handler& handler) { handler.OnCommand(HIWORD(wParam), LOWORD(wParam), lParam); });
        return defaultProcessing();
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself, so they are masked off: 0xF012 becomes 0xF010,
        // which is SC_MOVE. One handler answering true keeps the command from the default
        // processing.
        if (DispatchOr([&](Handler& handler) { return handler.OnSysCommand(wParam & 0xFFF0, SignedLow(lParam), SignedHigh(lParam)); }))
            return 0;
        return defaultProcessing();
    case WM_ENTERMENULOOP:
        Dispatch([&](Handler& handler) { handler.OnEnterMenuLoop(wParam != 0); });
        return defaultProcessing();
    case WM_EXITMENULOOP:
        Dispatch([&](Handler& handler) { handler.OnExitMenuLoop(wParam != 0); });
        return defaultProcessing();
    case WM_POWERBROADCAST:
        // Without handlers the answer is TRUE; a single refusal denies the request.
        return DispatchAnd([&](Handler& handler) { return handler.OnPowerBroadcast(wParam, lParam); }) ? TRUE
                                                                                                       : BROADCAST_QUERY_DENY;
    case WM_ENTERSIZEMOVE:
        Dispatch([&](Handler& handler) { handler.OnEnterSizeMove(); });
        return defaultProcessing();
    case WM_EXITSIZEMOVE:
        Dispatch([&](Handler& handler) { handler.OnExitSizeMove(); });
        return defaultProcessing();
    default:
        break;
    }
    // Messages without a case of their own are sorted by the system's number ranges: below 0x400
    // system, to 0x7FFF user, to 0xBFFF application, to 0xFFFF registered. WM_TIMER (0x113) thus
    // reaches OnSystemMessage and WM_APP + 1 OnAppMessage.
    if (message < WM_USER)
        Dispatch([&](Handler& handler) { handler.OnSystemMessage(window, message, wParam, lParam); });
    else if (message < WM_APP)
        Dispatch([&](Handler& handler) { handler.OnUserMessage(window, message, wParam, lParam); });
    else if (message < 0xC000)
        Dispatch([&](Handler& handler) { handler.OnAppMessage(window, message, wParam, lParam); });
    else if (message <= 0xFFFF)
        Dispatch([&](Handler& handler) { handler.OnRegisteredMessage(window, message, wParam, lParam); });
    else
        Dispatch([&](Handler& handler) { handler.OnOtherMessage(window, message, wParam, lParam); });
    return defaultProcessing();
}

LRESULT CALLBACK Win32WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto const* create = reinterpret_cast<CREATESTRUCTA const*>(lParam);
        auto* object = create != nullptr ? static_cast<Win32Window*>(create->lpCreateParams) : nullptr;
        if (object == nullptr)
            return -1;
        // SetWindowLongA returns the previous value, which is 0 for a new window, so 0 means
        // failure only together with an error code. Clearing the code first keeps an older error
        // from being mistaken for one.
        SetLastError(0);
        if (SetWindowLongA(window, 0, reinterpret_cast<LONG_PTR>(object)) == 0 && GetLastError() != 0)
            return -1;
        LRESULT const result = object->WindowProc(window, message, wParam, lParam, true);
        // Messages that arrive while the system removes the refused window must no longer reach
        // the object.
        if (result == -1)
            SetWindowLongA(window, 0, 0);
        return result;
    }
    // Messages sent before WM_CREATE, such as WM_NCCREATE, and those after WM_DESTROY, such as
    // WM_NCDESTROY, find no pointer and get the default processing.
    auto* object = reinterpret_cast<Win32Window*>(GetWindowLongA(window, 0));
    if (object == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    LRESULT const result = object->WindowProc(window, message, wParam, lParam, true);
    if (message == WM_DESTROY)
        SetWindowLongA(window, 0, 0);
    return result;
}

INT_PTR CALLBACK Win32DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* object = reinterpret_cast<Win32Window*>(lParam);
        if (object == nullptr)
            return FALSE;
        SetLastError(0);
        // The same test as for a window, with the pointer kept in the dialog's DWL_USER slot.
        if (SetWindowLongA(window, DWL_USER, reinterpret_cast<LONG_PTR>(object)) == 0 && GetLastError() != 0)
            return FALSE;
        if (object->WindowProc(window, message, wParam, lParam, false) == -1)
            SetWindowLongA(window, DWL_USER, 0);
        // TRUE lets the system give the keyboard focus to the dialog's default control.
        return TRUE;
    }
    // A dialog gets messages such as WM_SETFONT before WM_INITDIALOG; they find no pointer and are
    // passed over.
    if (auto* object = reinterpret_cast<Win32Window*>(GetWindowLongA(window, DWL_USER))) {
        object->WindowProc(window, message, wParam, lParam, false);
        if (message == WM_DESTROY)
            SetWindowLongA(window, DWL_USER, 0);
    }
    // The handlers' results are not passed on; FALSE hands the message to the dialog manager's
    // default processing.
    return FALSE;
}

}

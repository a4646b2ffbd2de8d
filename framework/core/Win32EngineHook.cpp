/*
 * Keeps one window class and a registry of created windows behind static calls that act on the
 * installed hook. OnInstall prepares the class description, RegisterWindowClass completes and
 * registers it, and only then does CreateWindow accept windows; CreateDialog does not ask for the
 * class. Both creation calls hand the Win32Window pointer through the system to the window or
 * dialog procedure, and Registered then enters the window in m_windows. DestroyWindow takes it out
 * again.
 */
#include "framework/core/Win32EngineHook.h"

#include "framework/core/Error.h"

#include <win32/base.h>

namespace Ravo::Omk {

Win32EngineHook* Win32EngineHook::s_instance = nullptr;
bool Win32EngineHook::IsWindowsNT = false;

Win32EngineHook::Win32EngineHook(HINSTANCE instance)
    : m_instance(instance)
{
}

Win32EngineHook::~Win32EngineHook() = default;

bool Win32EngineHook::OnInstall()
{
    if (m_instance == nullptr)
        return ReportFailure(Win32EngineHookError::kNoInstance);
    if (m_classRegistered)
        return ReportFailure(Win32EngineHookError::kClassRegistered);
    m_class = WNDCLASSEXA {};
    m_class.cbSize = sizeof(WNDCLASSEXA);
    m_class.lpfnWndProc = Win32WindowProcedure;
    m_class.cbClsExtra = 0;
    // Window long 0 holds the Win32Window.
    m_class.cbWndExtra = 4;
    OSVERSIONINFOA version {};
    // GetVersionExA fails unless the size field is set before the call.
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&version))
        return ReportFailure(Win32EngineHookError::kVersionFailed);
    IsWindowsNT = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    return true;
}

bool Win32EngineHook::OnUninstall()
{
    m_windows.clear();
    bool result = true;
    if (m_classRegistered) {
        // Windows refuses this while a window of the class still exists, so the windows have to be
        // destroyed before the hook is removed.
        if (!UnregisterClassA(m_className.CStr(), m_instance))
            result = ReportFailure(Win32EngineHookError::kUnregisterClassFailed);
        m_classRegistered = false;
    }
    m_class = WNDCLASSEXA {};
    return result;
}

bool Win32EngineHook::Install(HINSTANCE instance)
{
    return InstallHook(s_instance, instance);
}

bool Win32EngineHook::Uninstall()
{
    return UninstallHook(s_instance);
}

bool Win32EngineHook::RegisterWindowClass(String const& className, UINT style, HCURSOR cursor, HBRUSH background, HICON icon,
    HICON smallIcon, String const& menuName)
{
    if (s_instance == nullptr)
        return ReportNotInstalled();
    auto& hook = *s_instance;
    if (hook.m_classRegistered)
        return ReportFailure(Win32EngineHookError::kClassRegistered);
    // m_class will hold raw pointers into m_className and m_menuName, so both are set before
    // CStr() is taken and must stay unchanged while the description is in use.
    hook.m_className = className;
    hook.m_menuName = menuName;
    hook.m_class.style = style;
    hook.m_class.hInstance = hook.m_instance;
    hook.m_class.hIcon = icon;
    hook.m_class.hCursor = cursor;
    hook.m_class.hbrBackground = background;
    hook.m_class.lpszMenuName = hook.m_menuName.IsEmpty() ? nullptr : hook.m_menuName.CStr();
    hook.m_class.lpszClassName = hook.m_className.CStr();
    hook.m_class.hIconSm = smallIcon;
    if (RegisterClassExA(&hook.m_class) == 0)
        return ReportFailure(Win32EngineHookError::kRegisterClassFailed);
    hook.m_classRegistered = true;
    return true;
}

bool Win32EngineHook::CreateWindow(Win32Window* window, String const& name, Point position, Point size, bool positionIsClient,
    bool sizeIsClient, DWORD extendedStyle, DWORD style, Win32Window* parent, HMENU menu, bool show, bool foreground)
{
    if (s_instance == nullptr)
        return ReportNotInstalled();
    auto& hook = *s_instance;
    if (!hook.m_classRegistered)
        return ReportFailure(Win32EngineHookError::kClassNotRegistered);
    if (hook.m_windows.contains(window))
        return ReportFailure(Win32EngineHookError::kWindowExists);

    // Position (100, 50) and size 640 x 480 give the rectangle 100, 50, 740, 530, which is used
    // unchanged when neither flag is set.
    RECT rect { position.x, position.y, WrappingAdd(position.x, size.x), WrappingAdd(position.y, size.y) };
    BOOL const hasMenu = menu != nullptr ? TRUE : FALSE;
    if (sizeIsClient) {
        // With borders of 4 and a top of 23, the example grows to 96, 27, 744, 534, an outer size
        // of 648 x 507. A client position keeps this; an outer one moves it back to 100, 50, 748,
        // 557.
        AdjustWindowRectEx(&rect, style, hasMenu, extendedStyle);
        if (!positionIsClient) {
            // The frame keeps the given position as the outer corner.
            LONG const width = WrappingSubtract(rect.right, rect.left);
            LONG const height = WrappingSubtract(rect.bottom, rect.top);
            rect = RECT { position.x, position.y, WrappingAdd(position.x, width), WrappingAdd(position.y, height) };
        }
    } else if (positionIsClient) {
        // Only the corner of the grown rectangle is used: the example becomes 96, 27, 736, 507,
        // still 640 x 480 outside.
        AdjustWindowRectEx(&rect, style, hasMenu, extendedStyle);
        rect.right = WrappingAdd(rect.left, size.x);
        rect.bottom = WrappingAdd(rect.top, size.y);
    }

    // WM_CREATE arrives inside this call with the window pointer as its creation parameter, so the
    // handlers run before the window is in m_windows.
    HWND const handle = CreateWindowExA(extendedStyle, hook.m_className.CStr(), name.CStr(), style, rect.left, rect.top,
        WrappingSubtract(rect.right, rect.left), WrappingSubtract(rect.bottom, rect.top),
        parent != nullptr ? parent->Handle() : nullptr, menu, hook.m_instance, window);
    return hook.Registered(window, handle, show, foreground);
}

bool Win32EngineHook::CreateDialog(Win32Window* window, String const&, std::uint32_t templateId, Win32Window* parent,
    bool show, bool foreground)
{
    if (s_instance == nullptr)
        return ReportNotInstalled();
    auto& hook = *s_instance;
    if (hook.m_windows.contains(window))
        return ReportFailure(Win32EngineHookError::kWindowExists);
    // The last argument reaches Win32DialogProcedure as the lParam of WM_INITDIALOG, again before
    // the window is registered.
    HWND const handle = CreateDialogParamA(hook.m_instance, MAKEINTRESOURCEA(static_cast<WORD>(templateId & 0xFFFF)),
        parent != nullptr ? parent->Handle() : nullptr, Win32DialogProcedure, reinterpret_cast<LPARAM>(window));
    if (!hook.Registered(window, handle, show, foreground))
        return false;
    SetActiveWindow(handle);
    return true;
}

bool Win32EngineHook::Registered(Win32Window* window, HWND handle, bool show, bool foreground)
{
    if (handle == nullptr)
        return ReportFailure(Win32EngineHookError::kCreateFailed);
    m_windows.insert(window);
    if (show)
        ShowWindow(handle, SW_SHOW);
    // The result is not tested: a window stays registered even when Windows refuses it the
    // foreground.
    if (foreground)
        SetForegroundWindow(handle);
    return true;
}

bool Win32EngineHook::DestroyWindow(Win32Window* window)
{
    if (s_instance == nullptr)
        return ReportNotInstalled();
    bool result = true;
    // A window without a handle skips the system call and is only taken out of the registry;
    // WM_DESTROY handling relies on this.
    if (window->Handle() != nullptr && !::DestroyWindow(window->Handle()))
        result = ReportFailure(Win32EngineHookError::kDestroyFailed);
    // The window's WM_DESTROY may have run anything, the hook's removal included.
    if (s_instance == nullptr)
        return result;
    auto const found = s_instance->m_windows.find(window);
    if (found == s_instance->m_windows.end())
        return ReportFailure(Win32EngineHookError::kNoWindow);
    s_instance->m_windows.erase(found);
    return result;
}

}

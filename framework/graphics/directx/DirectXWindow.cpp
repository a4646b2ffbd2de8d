/*
 * Ties a window's life to a place in the hook's registry. Create takes the place first and makes
 * the window after, while Destroy ends the window first and gives up the place after. In both,
 * m_exclusive selects which of the two kinds of registration is used, and the destructor gives up
 * a place that is still held.
 */
#include "framework/graphics/directx/DirectXWindow.h"

#include "framework/core/Error.h"
#include "framework/graphics/directx/DirectXEngineHook.h"

namespace Ravo::Omk {

DirectXWindow::DirectXWindow() = default;

DirectXWindow::~DirectXWindow()
{
    DirectXEngineHook* hook = DirectXEngineHook::Installed();
    if (!hook)
        return;
    // The registry is asked rather than m_exclusive, so a window that has already left, or lost
    // the exclusive role, does not release a place it no longer holds.
    if (hook->ExclusiveWindow() == this)
        DirectXEngineHook::ReleaseExclusiveWindow(this);
    if (hook->Windows().contains(this))
        DirectXEngineHook::UnregisterWindow(this);
}

bool DirectXWindow::Create(String const& name, Point position, Point size, bool positionIsClient, bool sizeIsClient,
    DWORD extendedStyle, DWORD style, Win32Window* parent, HMENU menu, bool show, bool foreground)
{
    DirectXEngineHook* hook = DirectXEngineHook::Installed();
    if (!hook)
        return ReportFailure(ResourceEngineHookError::kNotInstalled);
    // Kept in a local so that a failed creation undoes the same kind of registration that was
    // made, whatever m_exclusive holds by then.
    bool const exclusive = m_exclusive;
    if (exclusive) {
        if (hook->ExclusiveWindow()) {
            ReportFailure(DirectXEngineHookError::kExclusiveWindowExists);
            return ReportFailure(DirectXEngineHookError::kExclusiveWindowRefused);
        }
        DirectXEngineHook::RegisterExclusiveWindow(this);
    } else if (!DirectXEngineHook::RegisterWindow(this)) {
        return ReportFailure(DirectXEngineHookError::kWindowRegisterFailed);
    }
    if (Win32Window::Create(name, position, size, positionIsClient, sizeIsClient, extendedStyle, style, parent, menu,
            show, foreground))
        return true;
    if (exclusive)
        DirectXEngineHook::ReleaseExclusiveWindow(this);
    else
        DirectXEngineHook::UnregisterWindow(this);
    // The creator's request stands for the next attempt.
    m_exclusive = exclusive;
    return false;
}

bool DirectXWindow::Destroy()
{
    if (!DirectXEngineHook::Installed()) {
        // The window is destroyed even without a hook, but the answer is then failure.
        Win32Window::Destroy();
        return ReportFailure(ResourceEngineHookError::kNotInstalled);
    }
    bool const destroyed = Win32Window::Destroy();
    if (m_exclusive) {
        if (!DirectXEngineHook::ReleaseExclusiveWindow(this))
            return ReportFailure(DirectXEngineHookError::kExclusiveReleaseFailed);
    } else if (!DirectXEngineHook::UnregisterWindow(this)) {
        return ReportFailure(DirectXEngineHookError::kWindowUnregisterFailed);
    }
    return destroyed;
}

}

#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/Point.h"
#include "framework/core/String.h"

#include <win32/user.h>

#include <cstdint>

namespace Ravo::Omk {

class Win32WindowEventHandler;

// A framework window: one Win32 window or modeless dialog, created and destroyed
// through the Win32 engine hook, whose messages go to a list of event handlers.
class Win32Window {
public:
    // No handlers, the next number of the process-wide window counter (the first is 1),
    // no window handle.
    Win32Window();
    Win32Window(Win32Window const&) = delete;
    Win32Window& operator=(Win32Window const&) = delete;
    // Destroys the window when it still has a handle (Win32EngineHookError::kDestroyFailed
    // when that fails), then detaches every handler.
    virtual ~Win32Window();

    // Creates the window through the hook (Win32EngineHook::CreateWindow). Reports
    // Win32EngineHookError::kWindowExists when the window has a handle,
    // ResourceEngineHookError::kNotInstalled without a hook,
    // Win32EngineHookError::kCreateFailed when the creation fails; false then.
    virtual bool Create(String const& name, Point position, Point size, bool positionIsClient, bool sizeIsClient,
        DWORD extendedStyle, DWORD style, Win32Window* parent, HMENU menu, bool show, bool foreground);
    // Creates a modeless dialog from the template through the hook; the name is passed
    // on and not used. Reports as Create.
    virtual bool CreateDialog(String const& name, std::uint32_t templateId, Win32Window* parent, bool show, bool foreground);
    // Destroys the window through the hook. Reports Win32EngineHookError::kNoWindow without
    // a handle, ResourceEngineHookError::kNotInstalled without a hook,
    // Win32EngineHookError::kDestroyFailed when it fails; false then.
    virtual bool Destroy();
    // Hands a message to the handlers (in list order, every one of them) and gives the
    // window's answer; default processing is DefWindowProcA when callDefault is set,
    // else 0.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool callDefault);
    // Appends the handler (not owned), taking it from the window it was attached to.
    virtual void AddEventHandler(Win32WindowEventHandler* handler);
    // Takes the handler out of the list (by id) and detaches it; nothing when absent.
    virtual void RemoveEventHandler(Win32WindowEventHandler* handler);
    // True when a handler with the handler's id is in the list.
    virtual bool HasEventHandler(Win32WindowEventHandler* handler);

    // The number that identifies the window in the hook's registry.
    std::uint32_t Number() const { return m_number; }
    // The window handle, or null before WM_CREATE (WM_INITDIALOG) and after WM_DESTROY.
    HWND Handle() const { return m_handle; }
    // True from a successful Create or CreateDialog until Destroy.
    bool CreatedByHook() const { return m_createdByHook; }
    BasicList<Win32WindowEventHandler*> const& EventHandlers() const { return m_eventHandlers; }

private:
    template <class Call>
    void Dispatch(Call const& call);
    template <class Call>
    bool DispatchAnd(Call const& call);
    template <class Call>
    bool DispatchOr(Call const& call);

    BasicList<Win32WindowEventHandler*> m_eventHandlers;
    std::uint32_t m_number;
    HWND m_handle = nullptr;
    bool m_createdByHook = false;

    static std::uint32_t s_lastNumber;
};

// The window procedure of the hook's class: the Win32Window lives in window long 0.
LRESULT CALLBACK Win32WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog procedure of the hook's dialogs: the Win32Window lives in DWL_USER.
INT_PTR CALLBACK Win32DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}

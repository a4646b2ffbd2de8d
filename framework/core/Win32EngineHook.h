#pragma once

#include "framework/core/BasicSet.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/Point.h"
#include "framework/core/ResourceEngineHook.h"
#include "framework/core/String.h"
#include "framework/core/Win32Window.h"

#include <win32/user.h>

#include <cstdint>

namespace Ravo::Omk {

// Codes of the Win32EngineHook facility; none has a context.
namespace Win32EngineHookError {
// OnInstall without an instance handle.
inline constexpr ErrorId kNoInstance = MakeErrorId(kWin32EngineHookFacility, 1);
// OnInstall or RegisterWindowClass while the class is registered.
inline constexpr ErrorId kClassRegistered = MakeErrorId(kWin32EngineHookFacility, 2);
inline constexpr ErrorId kVersionFailed = MakeErrorId(kWin32EngineHookFacility, 3);
inline constexpr ErrorId kRegisterClassFailed = MakeErrorId(kWin32EngineHookFacility, 4);
inline constexpr ErrorId kClassNotRegistered = MakeErrorId(kWin32EngineHookFacility, 5);
inline constexpr ErrorId kUnregisterClassFailed = MakeErrorId(kWin32EngineHookFacility, 6);
// Create or CreateDialog on a window that has a handle or is in the registry.
inline constexpr ErrorId kWindowExists = MakeErrorId(kWin32EngineHookFacility, 7);
// CreateWindowExA or CreateDialogParamA failed (reported by the hook and by the window).
inline constexpr ErrorId kCreateFailed = MakeErrorId(kWin32EngineHookFacility, 8);
// Destroy without a handle, or a window that is not in the registry.
inline constexpr ErrorId kNoWindow = MakeErrorId(kWin32EngineHookFacility, 9);
// DestroyWindow failed (reported by the hook and by the window).
inline constexpr ErrorId kDestroyFailed = MakeErrorId(kWin32EngineHookFacility, 10);
}

// Orders windows by their number.
struct Win32WindowSort {
    bool operator()(Win32Window const* a, Win32Window const* b) const { return a->Number() < b->Number(); }
};

// The process-wide set-up of the Win32 layer: the program's instance handle, the one window
// class whose procedure serves every Win32Window, the registry of the windows it created,
// and whether the system is of the Windows NT family. Every operation acts on the installed
// hook and reports ResourceEngineHookError::kNotInstalled when none is installed.
class Win32EngineHook : public ResourceEngineHook {
public:
    ~Win32EngineHook() override;

    // Makes the class description and tests the system's family; false (reported) without
    // an instance handle, with the class registered, or when the version is not known.
    bool OnInstall() override;
    // Empties the registry (the windows stay) and unregisters the class; false (reported)
    // when that fails.
    bool OnUninstall() override;

    // Installs the hook with the program's instance handle; false (reported) when one is
    // installed already or OnInstall refuses.
    static bool Install(HINSTANCE instance);
    // Uninstalls and deletes the hook; false (reported) without a hook or when
    // OnUninstall fails, the hook being gone all the same.
    static bool Uninstall();
    // The installed hook (not owned), or null.
    static Win32EngineHook* Installed() { return s_instance; }

    // The name of the class the title's windows are registered in.
    static constexpr char kWindowClassName[] = "Quiltrix Window Class";
    // Registers the window class; an empty menu name gives no menu. False (reported) when
    // the class is registered already or RegisterClassExA fails.
    static bool RegisterWindowClass(String const& className, UINT style, HCURSOR cursor, HBRUSH background, HICON icon,
        HICON smallIcon, String const& menuName);
    // Creates the window of a Win32Window in the class. With sizeIsClient the size is the
    // client area's, and the frame grows around a client position or keeps the given
    // outer position; with only positionIsClient the frame moves the corner out and the
    // outer size is the given one. False (reported) without the class, for a window in
    // the registry already, or when the creation fails.
    static bool CreateWindow(Win32Window* window, String const& name, Point position, Point size, bool positionIsClient,
        bool sizeIsClient, DWORD extendedStyle, DWORD style, Win32Window* parent, HMENU menu, bool show, bool foreground);
    // Creates a modeless dialog for a Win32Window from the template (its low 16 bits),
    // shows it when asked, brings it to the foreground when asked and activates it.
    // False (reported) for a window in the registry already or when the creation fails.
    static bool CreateDialog(Win32Window* window, String const& name, std::uint32_t templateId, Win32Window* parent,
        bool show, bool foreground);
    // Destroys the window when it has a handle and takes it out of the registry. False
    // (reported) when DestroyWindow fails or the window is not in the registry.
    static bool DestroyWindow(Win32Window* window);

    HINSTANCE Instance() const { return m_instance; }
    // The windows the hook created that still exist.
    BasicSet<Win32Window*, Win32WindowSort> const& Windows() const { return m_windows; }
    bool ClassRegistered() const { return m_classRegistered; }

    // Set by OnInstall: true on a system of the Windows NT family.
    static bool IsWindowsNT;

private:
    friend class ResourceEngineHook;

    explicit Win32EngineHook(HINSTANCE instance);

    // Puts a newly created window into the registry, shows it and brings it to the
    // foreground when asked; false (reported) when the creation had failed.
    bool Registered(Win32Window* window, HWND handle, bool show, bool foreground);

    BasicSet<Win32Window*, Win32WindowSort> m_windows;
    HINSTANCE m_instance;
    String m_className;
    String m_menuName;
    WNDCLASSEXA m_class {};
    bool m_classRegistered = false;

    static Win32EngineHook* s_instance;
};

}

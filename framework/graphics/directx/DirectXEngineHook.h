#pragma once

#include "framework/core/BasicSet.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/ResourceEngineHook.h"

#include <win32/base.h>

#include <cstdint>

namespace Ravo::Omk {

class DirectInputObject;
class DirectXWindow;

// Codes of the DirectXEngineHook facility; none has a context.
namespace DirectXEngineHookError {
// OnInstall without an instance handle.
inline constexpr ErrorId kNoInstance = MakeErrorId(kDirectXEngineHookFacility, 1);
inline constexpr ErrorId kInputObjectRegistered = MakeErrorId(kDirectXEngineHookFacility, 2);
inline constexpr ErrorId kDirectInputCreateFailed = MakeErrorId(kDirectXEngineHookFacility, 3);
inline constexpr ErrorId kInputObjectNotRegistered = MakeErrorId(kDirectXEngineHookFacility, 4);
// Releasing an input object through the hook failed.
inline constexpr ErrorId kInputObjectReleaseFailed = MakeErrorId(kDirectXEngineHookFacility, 5);
// Create on an input object that has its DirectInput object.
inline constexpr ErrorId kInputObjectCreated = MakeErrorId(kDirectXEngineHookFacility, 6);
inline constexpr ErrorId kInputObjectRegisterFailed = MakeErrorId(kDirectXEngineHookFacility, 7);
// Release on an input object without a DirectInput object.
inline constexpr ErrorId kNoDirectInput = MakeErrorId(kDirectXEngineHookFacility, 8);
inline constexpr ErrorId kQueryInterfaceFailed = MakeErrorId(kDirectXEngineHookFacility, 9);
// ReleaseInterface of an interface the object does not hold.
inline constexpr ErrorId kInterfaceNotHeld = MakeErrorId(kDirectXEngineHookFacility, 10);
// An exclusive window was refused (after kExclusiveWindowExists).
inline constexpr ErrorId kExclusiveWindowRefused = MakeErrorId(kDirectXEngineHookFacility, 11);
// Giving up the exclusive role in Destroy failed.
inline constexpr ErrorId kExclusiveReleaseFailed = MakeErrorId(kDirectXEngineHookFacility, 12);
// Registering a shared window in Create failed.
inline constexpr ErrorId kWindowRegisterFailed = MakeErrorId(kDirectXEngineHookFacility, 13);
// Unregistering a shared window in Destroy failed.
inline constexpr ErrorId kWindowUnregisterFailed = MakeErrorId(kDirectXEngineHookFacility, 14);
inline constexpr ErrorId kExclusiveWindowExists = MakeErrorId(kDirectXEngineHookFacility, 15);
inline constexpr ErrorId kNoExclusiveWindow = MakeErrorId(kDirectXEngineHookFacility, 16);
// The window to release is not the exclusive one.
inline constexpr ErrorId kOtherExclusiveWindow = MakeErrorId(kDirectXEngineHookFacility, 17);
inline constexpr ErrorId kWindowRegistered = MakeErrorId(kDirectXEngineHookFacility, 18);
inline constexpr ErrorId kWindowNotRegistered = MakeErrorId(kDirectXEngineHookFacility, 19);
}

// Orders input objects by their number.
struct DirectInputObjectSort {
    bool operator()(DirectInputObject const* a, DirectInputObject const* b) const;
};

// Orders windows by their window number.
struct DirectXWindowSort {
    bool operator()(DirectXWindow const* a, DirectXWindow const* b) const;
};

// The process-wide registry of the DirectX users: the program's instance handle, the
// DirectX windows (at most one exclusive, the others shared) and the input objects
// whose DirectInput object it made. It owns neither the windows nor the objects. Every
// registry operation needs the installed hook and reports
// ResourceEngineHookError::kNotInstalled without one.
class DirectXEngineHook : public ResourceEngineHook {
public:
    friend bool CreateDirectXEngineHook(HINSTANCE instance);
    friend bool DestroyDirectXEngineHook();

    ~DirectXEngineHook() override;

    // False (reported) without an instance handle.
    bool OnInstall() override;
    // Releases every input object still registered, unregisters every window and gives
    // up the exclusive one.
    bool OnUninstall() override;

    // The installed hook (not owned), or null.
    static DirectXEngineHook* Installed() { return s_instance; }

    // The registry, for the window and input object classes.

    // Makes the window the exclusive one, in place of any other.
    static bool RegisterExclusiveWindow(DirectXWindow* window);
    // The window gives up the exclusive role and its exclusive byte.
    static bool ReleaseExclusiveWindow(DirectXWindow* window);
    // Adds a shared window (its exclusive byte cleared).
    static bool RegisterWindow(DirectXWindow* window);
    static bool UnregisterWindow(DirectXWindow* window);
    // Makes the object's DirectInput object (version 0x0700) and registers the object.
    static bool RegisterInputObject(DirectInputObject* object);
    // Releases the object's interfaces and its DirectInput object and unregisters it.
    static bool UnregisterInputObject(DirectInputObject* object);

    HINSTANCE Instance() const { return m_instance; }
    DirectXWindow* ExclusiveWindow() const { return m_exclusiveWindow; }
    BasicSet<DirectXWindow*, DirectXWindowSort> const& Windows() const { return m_windows; }
    BasicSet<DirectInputObject*, DirectInputObjectSort> const& InputObjects() const { return m_inputObjects; }

private:
    friend class ResourceEngineHook;

    explicit DirectXEngineHook(HINSTANCE instance);

    BasicSet<DirectInputObject*, DirectInputObjectSort> m_inputObjects;
    HINSTANCE m_instance;
    DirectXWindow* m_exclusiveWindow = nullptr;
    BasicSet<DirectXWindow*, DirectXWindowSort> m_windows;

    static DirectXEngineHook* s_instance;
};

// Installs the hook with the program's instance handle; false (reported) when one is
// installed already or its OnInstall refuses.
bool CreateDirectXEngineHook(HINSTANCE instance);
// Uninstalls and deletes the hook; false (reported) without a hook.
bool DestroyDirectXEngineHook();

}

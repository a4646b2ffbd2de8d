/*
 * Opens keyboard and mouse handles on one shared DirectInput interface. OnActivate obtains the
 * interface that OpenDevice passes to each handle, so activation must come before a device is
 * opened. DeviceWindow screens every request first, and a handle is given out only once its own
 * Open has returned 0.
 */
#include "framework/media/input/DirectXInputDeviceEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/media/input/DirectXJoystickHandle.h"
#include "framework/media/input/DirectXKeyboardHandle.h"
#include "framework/media/input/DirectXMouseHandle.h"
#include "framework/media/input/InputDeviceErrors.h"

#include <memory>

namespace Ravo::Omk {

using namespace DirectXInputDeviceEngineError;

DirectXInputDeviceEngine::DirectXInputDeviceEngine()
    : InputDeviceEngine(kId, String(DefaultResourceName("DirectX Input Device Engine")))
{
}

DirectXInputDeviceEngine::~DirectXInputDeviceEngine() = default;

bool DirectXInputDeviceEngine::OnActivate()
{
    if (!m_object.Create())
        return ReportFailure(kCreateFailed);
    m_directInput = static_cast<IDirectInput2A*>(m_object.QueryInterface(IID_IDirectInput2A));
    // Without the newer interface the object is released again, so a failed activation leaves
    // nothing for OnDeactivate to do.
    if (!m_directInput) {
        m_object.Release();
        return ReportFailure(kNoInterface);
    }
    return true;
}

bool DirectXInputDeviceEngine::OnDeactivate()
{
    // A failure is remembered rather than returned at once, so the object is still released when
    // releasing its interface fails.
    bool result = true;
    if (m_directInput) {
        if (!m_object.ReleaseInterface(m_directInput))
            result = ReportFailure(kReleaseInterfaceFailed);
        // Cleared even after a failed release, so GetDirectInput stops handing it out and a second
        // call does not release it twice.
        m_directInput = nullptr;
    }
    if (m_object.GetDirectInput() && !m_object.Release())
        result = ReportFailure(kReleaseFailed);
    return result;
}

HWND DirectXInputDeviceEngine::DeviceWindow(std::int32_t const* index, String const* name)
{
    // A null index means none was given. No index or an index of 0 passes; an index of 1, or any
    // name, is refused.
    if (name || (index && *index != 0))
        return ReportFailureNull(ResourceSystemError::kNotSupported);
    DirectXEngineHook const* hook = DirectXEngineHook::Installed();
    if (!hook || !hook->ExclusiveWindow())
        return ReportFailureNull(kNoExclusiveWindow);
    HWND const window = hook->ExclusiveWindow()->Handle();
    if (!window)
        return ReportFailureNull(kNoWindowHandle);
    return window;
}

// Handle needs a constructor taking the engine and an Open taking the DirectInput interface and
// the window that returns an ErrorId, 0 meaning success.
template <class Handle>
Handle* DirectXInputDeviceEngine::OpenDevice(std::int32_t const* index, String const* name)
{
    HWND const window = DeviceWindow(index, name);
    if (!window)
        return nullptr;
    // Owned here until the set-up succeeds. On failure the handle is deleted, and its device
    // member releases whatever it had acquired by then.
    auto handle = std::make_unique<Handle>(this);
    // The handle only returns the code of the failed step; the report is made here.
    if (ErrorId const failed = handle->Open(m_directInput, window))
        return ReportFailureNull(failed);
    return handle.release();
}

KeyboardHandle* DirectXInputDeviceEngine::OpenKeyboard(std::int32_t const* index, String const* name)
{
    return OpenDevice<DirectXKeyboardHandle>(index, name);
}

MouseHandle* DirectXInputDeviceEngine::OpenMouse(std::int32_t const* index, String const* name)
{
    return OpenDevice<DirectXMouseHandle>(index, name);
}

JoystickHandle* DirectXInputDeviceEngine::OpenJoystick(std::int32_t const* index, String const* name)
{
    // The common tests run first, so a joystick asked for with index 1 reports kNotSupported and
    // not the failure below.
    if (!DeviceWindow(index, name))
        return nullptr;
    // Joysticks are not supported: the handle goes at once, holding nothing.
    DirectXJoystickHandle refused(this);
    return ReportFailureNull(kCreateDeviceFailed);
}

DirectXInputDeviceEngine* CreateDirectXInputDeviceEngine(DirectXInputDeviceEngine* given)
{
    return CreateOnBase(given, CreateInputDeviceEngine);
}

}

/*
 * Takes one DirectInput device from creation to its first read and owns it until destruction. The
 * caller passes its own data format and a buffer of that format's size, so the same steps serve
 * keyboard and mouse. ReadState uses m_device untested and so needs a successful Open first, while
 * IsAttached also works on a device that was never opened.
 */
#include "framework/media/input/DirectXInputDevice.h"

#include "framework/core/TimerSystem.h"
#include "framework/media/input/InputDeviceErrors.h"

namespace Ravo::Omk {

DirectXInputDevice::~DirectXInputDevice()
{
    // Null when Open was not called or failed before it had the newer interface.
    if (m_device) {
        m_device->Unacquire();
        m_device->Release();
    }
}

ErrorId DirectXInputDevice::Open(IDirectInput2A* directInput, REFGUID guid, DIDATAFORMAT const& format, HWND window,
    DIDEVCAPS& capabilities, void* state)
{
    using namespace DirectXInputDeviceEngineError;
    IDirectInputDeviceA* first = nullptr;
    if (!directInput || FAILED(directInput->CreateDevice(guid, &first, nullptr)) || !first)
        return kCreateDeviceFailed;
    void* newer = nullptr;
    HRESULT const asked = first->QueryInterface(IID_IDirectInputDevice2A, &newer);
    // A successful query holds its own reference, so the first interface can go whatever the
    // outcome.
    first->Release();
    if (FAILED(asked) || !newer)
        return kNoDeviceInterface;
    // From here the member owns the device, which is why the failure returns below release nothing
    // themselves.
    m_device = static_cast<IDirectInputDevice2A*>(static_cast<IUnknown*>(newer));

    // DirectInput needs the data format before it lets a device be acquired, and does not accept a
    // new format or cooperative level while it is acquired.
    if (FAILED(m_device->SetDataFormat(&format)))
        return kSetDataFormatFailed;
    // Other programs can use the device too, and it can be read while the window is not in front.
    if (FAILED(m_device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
        return kSetCooperativeLevelFailed;
    if (FAILED(m_device->Acquire()))
        return kAcquireFailed;
    DIDEVICEINSTANCEA instance {};
    // DirectInput checks dwSize to tell which structure it was given, so it must be set before the
    // call.
    instance.dwSize = sizeof(instance);
    if (FAILED(m_device->GetDeviceInfo(&instance)))
        return kGetDeviceInfoFailed;
    m_description = String("Not implemented!");
    m_name = String(instance.tszProductName);
    capabilities = DIDEVCAPS {};
    capabilities.dwSize = sizeof(capabilities);
    if (FAILED(m_device->GetCapabilities(&capabilities)))
        return kGetCapabilitiesFailed;
    m_forceFeedback = (capabilities.dwFlags & DIDC_FORCEFEEDBACK) != 0;
    // Fills the caller's buffer with the state that later reads are compared with.
    if (FAILED(m_device->GetDeviceState(format.dwDataSize, state)))
        return kGetDeviceStateFailed;
    if (!m_timer.Open(TimerSystem::Standard, TimerSystem::kId))
        return kTimerOpenFailed;
    if (!m_timer.Start())
        return kTimerStartFailed;
    return NullErrorId;
}

bool DirectXInputDevice::ReadState(DWORD size, void* state)
{
    HRESULT result = m_device->GetDeviceState(size, state);
    // Acquires and reads again just once, so a device that keeps getting lost cannot hold up the
    // caller.
    if (result == DIERR_INPUTLOST) {
        if (FAILED(m_device->Acquire()))
            return false;
        // The lost read filled nothing: read the state the device has now.
        result = m_device->GetDeviceState(size, state);
    }
    return SUCCEEDED(result);
}

bool DirectXInputDevice::GetDescription(String& description) const
{
    description = m_description;
    return true;
}

bool DirectXInputDevice::GetName(String& name) const
{
    name = m_name;
    return true;
}

bool DirectXInputDevice::IsAttached() const
{
    DIDEVCAPS capabilities {};
    capabilities.dwSize = sizeof(capabilities);
    return m_device && SUCCEEDED(m_device->GetCapabilities(&capabilities))
        && (capabilities.dwFlags & DIDC_ATTACHED) != 0;
}

}

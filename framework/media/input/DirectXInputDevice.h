#pragma once

#include "framework/core/String.h"
#include "framework/core/Timer.h"

#include <directx/dinput.h>

#include <cstdint>

namespace Ravo::Omk {

// What the DirectX device handles share: the DirectInput device, which it owns
// (unacquired and released when it goes), the timer that stamps the device's changes,
// and what the device said of itself at open.
class DirectXInputDevice {
public:
    DirectXInputDevice() = default;
    DirectXInputDevice(DirectXInputDevice const&) = delete;
    DirectXInputDevice& operator=(DirectXInputDevice const&) = delete;
    ~DirectXInputDevice();

    // The set-up of an open up to the first read of the state: the device of the GUID,
    // its newer interface, the data format, the cooperative level on the window,
    // acquiring it, its product name and its capabilities, the state's first read, and
    // the timer. 0 on success, else the code of the failed step (not reported); the
    // device then stays until the destructor releases it.
    ErrorId Open(IDirectInput2A* directInput, REFGUID guid, DIDATAFORMAT const& format, HWND window,
        DIDEVCAPS& capabilities, void* state);
    // Reads the state of the data format's size. A lost device is acquired again and
    // read once more; false when that, or the read, fails.
    bool ReadState(DWORD size, void* state);

    // "Not implemented!".
    bool GetDescription(String& description) const;
    // The product name.
    bool GetName(String& name) const;
    // Asks the device now; false when it cannot tell.
    bool IsAttached() const;
    bool HasForceFeedback() const { return m_forceFeedback; }
    Timer& GetTimer() { return m_timer; }
    IDirectInputDevice2A* GetDevice() const { return m_device; }

private:
    Timer m_timer;
    IDirectInputDevice2A* m_device = nullptr;
    String m_description;
    String m_name;
    bool m_forceFeedback = false;
};

}

#pragma once

#include "framework/media/input/DirectXInputDevice.h"
#include "framework/media/input/KeyboardHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// The system keyboard through DirectInput. Each poll reads the 256 key bytes and makes
// a key event of each byte that changed, in scan order; processing keeps which keys are
// down and since when, and tells the Keyboards.
class DirectXKeyboardHandle : public KeyboardHandle {
public:
    explicit DirectXKeyboardHandle(ResourceEngine* engine);

    // Sets the device up on the window (see DirectXInputDevice::Open) and takes the keys
    // held now as the first state; 0 or the code of the failed step.
    ErrorId Open(IDirectInput2A* directInput, HWND window);

    bool GetDescription(String& description) override { return m_device.GetDescription(description); }
    std::int32_t GetIndex() override { return 0; }
    bool GetName(String& name) override { return m_device.GetName(name); }
    bool IsAttached() override { return m_device.IsAttached(); }
    bool HasForceFeedback() override { return m_device.HasForceFeedback(); }
    void Poll(InputDeviceEventQueue& queue) override;
    void ProcessEvent(InputDeviceEvent& event) override;

    // 256.
    std::uint32_t GetKeyCount() override;
    // Codes of 256 and more are neither up nor down.
    bool IsKeyUp(std::uint32_t code) override;
    bool IsKeyDown(std::uint32_t code) override;
    // Reports ResourceSystemError::kNotSupported; false.
    bool ReservedKeyOperation(std::uint32_t first, std::uint32_t second) override;
    // 0 for a code of 256 or more.
    std::uint32_t GetTimeSinceKeyChange(std::uint32_t code) override;

    DirectXInputDevice& Device() { return m_device; }

private:
    static constexpr std::uint32_t kKeys = 256;

    DirectXInputDevice m_device;
    bool m_pressed[kKeys] {};
    std::uint32_t m_changeTime[kKeys] {};
    std::uint8_t m_lastState[kKeys] {};
};

}

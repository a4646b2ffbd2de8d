#pragma once

#include "framework/media/input/DirectXInputDevice.h"
#include "framework/media/input/JoystickHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// A joystick through DirectInput: not supported. Its poll and processing do nothing;
// its slider and point-of-view counts are the two it holds.
class DirectXJoystickHandle : public JoystickHandle {
public:
    explicit DirectXJoystickHandle(ResourceEngine* engine);

    bool GetDescription(String& description) override { return m_device.GetDescription(description); }
    bool GetName(String& name) override { return m_device.GetName(name); }
    bool HasForceFeedback() override { return m_device.HasForceFeedback(); }
    void Poll(InputDeviceEventQueue& queue) override;
    void ProcessEvent(InputDeviceEvent& event) override;
    std::uint32_t GetSliderCount() override { return m_sliderCount; }
    std::uint32_t GetPovCount() override { return m_povCount; }

private:
    DirectXInputDevice m_device;
    std::uint32_t m_sliderCount = 0;
    std::uint32_t m_povCount = 0;
};

}

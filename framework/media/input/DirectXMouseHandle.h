#pragma once

#include "framework/media/input/DirectXInputDevice.h"
#include "framework/media/input/MouseHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// The system mouse through DirectInput. Each poll reads the motion since the last one
// and the four buttons: one motion event when anything moved, then a button event per
// changed button. Processing sums the motion per axis and keeps each axis's last move.
// A button is valid up to the smaller of count - 1 and 3, an axis up to the smaller of
// count - 1 and 2, unsigned (a count of 0 allows all); queries beyond answer false or 0.
class DirectXMouseHandle : public MouseHandle {
public:
    explicit DirectXMouseHandle(ResourceEngine* engine);

    // Sets the device up on the window (see DirectXInputDevice::Open), takes its button
    // and axis counts and the buttons held now; 0 or the code of the failed step.
    ErrorId Open(IDirectInput2A* directInput, HWND window);

    bool GetDescription(String& description) override { return m_device.GetDescription(description); }
    std::int32_t GetIndex() override { return 0; }
    bool GetName(String& name) override { return m_device.GetName(name); }
    bool IsAttached() override { return m_device.IsAttached(); }
    bool HasForceFeedback() override { return m_device.HasForceFeedback(); }
    void Poll(InputDeviceEventQueue& queue) override;
    void ProcessEvent(InputDeviceEvent& event) override;

    std::uint32_t GetButtonCount() override { return m_buttonCount; }
    bool IsButtonUp(std::uint32_t button) override;
    bool IsButtonDown(std::uint32_t button) override;
    // Reports ResourceSystemError::kNotSupported; false. So do the two reserved axis
    // operations.
    bool ReservedButtonOperation(std::uint32_t first, std::uint32_t second) override;
    std::uint32_t GetTimeSinceButtonChange(std::uint32_t button) override;
    std::uint32_t GetAxisCount() override { return m_axisCount; }
    bool HasAxisMoved(std::uint32_t axis) override;
    std::int32_t GetAxisDelta(std::uint32_t axis) override;
    bool ReservedAxisOperation1(std::uint32_t first, std::uint32_t second) override;
    std::int32_t GetAxisPosition(std::uint32_t axis) override;
    bool ReservedAxisOperation2(std::uint32_t first, std::uint32_t second) override;
    // The system pointer's place on the screen, or the sums of the x and y motion.
    Point GetPosition(bool screen) override;

    DirectXInputDevice& Device() { return m_device; }

private:
    static constexpr std::uint32_t kButtons = 4;
    static constexpr std::uint32_t kAxes = 3;

    bool IsValidButton(std::uint32_t button) const;
    bool IsValidAxis(std::uint32_t axis) const;

    DirectXInputDevice m_device;
    std::uint32_t m_buttonCount = 0;
    std::uint32_t m_axisCount = 0;
    bool m_pressed[kButtons] {};
    std::uint32_t m_changeTime[kButtons] {};
    std::int32_t m_position[kAxes] {};
    std::int32_t m_previous[kAxes] {};
    DIMOUSESTATE m_lastState {};
};

}

#pragma once

#include "framework/core/Point.h"
#include "framework/media/input/InputDeviceHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// The handle of a mouse: buttons 0 to 3 and the axes 0 x, 1 y and 2 z (the wheel).
// The base has none: every button is up and nothing moves.
class MouseHandle : public InputDeviceHandle {
public:
    explicit MouseHandle(ResourceEngine* engine);

    // 2.
    std::int32_t GetDeviceKind() override;

    virtual std::uint32_t GetButtonCount();
    virtual bool IsButtonUp(std::uint32_t button);
    virtual bool IsButtonDown(std::uint32_t button);
    // Without a meaning yet; false.
    virtual bool ReservedButtonOperation(std::uint32_t first, std::uint32_t second);
    virtual std::uint32_t GetTimeSinceButtonChange(std::uint32_t button);
    virtual std::uint32_t GetAxisCount();
    // True when the axis's last movement is not 0.
    virtual bool HasAxisMoved(std::uint32_t axis);
    // The axis's last movement.
    virtual std::int32_t GetAxisDelta(std::uint32_t axis);
    // Without a meaning yet; false.
    virtual bool ReservedAxisOperation1(std::uint32_t first, std::uint32_t second);
    // The sum of the axis's movements since the device was opened.
    virtual std::int32_t GetAxisPosition(std::uint32_t axis);
    // Without a meaning yet; false.
    virtual bool ReservedAxisOperation2(std::uint32_t first, std::uint32_t second);
    // With screen, the pointer's place on the screen; else the x and y positions.
    virtual Point GetPosition(bool screen);
};

}

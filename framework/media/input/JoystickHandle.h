/*
 * Sets out the queries a joystick handle answers, on top of the poll cycle and filters inherited
 * from InputDeviceHandle. Buttons, axes, sliders and points of view each have a count and queries
 * that take a control's number. All have a base answer, so a derived handle can override just the
 * groups its device has, but must then keep a group's count and its queries in step.
 */
#pragma once

#include "framework/media/input/InputDeviceHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// The handle of a joystick: buttons, axes, sliders, points of view and force-feedback
// effects. No engine implements one; the base answers as a joystick without any.
class JoystickHandle : public InputDeviceHandle {
public:
    explicit JoystickHandle(ResourceEngine* engine);

    // 3.
    std::int32_t GetDeviceKind() override;

    // Buttons, as the mouse's.
    virtual std::uint32_t GetButtonCount();
    virtual bool IsButtonUp(std::uint32_t button);
    // An override should keep this the opposite of IsButtonUp, as the base does.
    virtual bool IsButtonDown(std::uint32_t button);
    // The base ignores both numbers and answers false, as it does for the other Reserved
    // operations.
    virtual bool ReservedButtonOperation(std::uint32_t first, std::uint32_t second);
    virtual std::uint32_t GetTimeSinceButtonChange(std::uint32_t button);

    // Axes.
    virtual std::uint32_t GetAxisCount();
    virtual bool HasAxisMoved(std::uint32_t axis);
    virtual bool IsAxisAtMinimum(std::uint32_t axis);
    virtual bool IsAxisAtMaximum(std::uint32_t axis);
    virtual std::int32_t GetAxisDelta(std::uint32_t axis);
    virtual std::int32_t GetAxisPosition(std::uint32_t axis);
    virtual bool ReservedAxisOperation1(std::uint32_t first, std::uint32_t second);
    virtual std::int32_t GetAxisMinimum(std::uint32_t axis);
    virtual bool ReservedAxisOperation2(std::uint32_t first, std::uint32_t second);
    // In the base the minimum and maximum are both 0, so code that scales a position by their
    // difference must allow for a range of 0.
    virtual std::int32_t GetAxisMaximum(std::uint32_t axis);

    // Sliders.
    virtual std::uint32_t GetSliderCount();
    virtual bool HasSliderMoved(std::uint32_t slider);
    virtual std::int32_t GetSliderPosition(std::uint32_t slider);
    virtual bool ReservedSliderOperation(std::uint32_t first, std::uint32_t second);
    virtual std::int32_t GetSliderDelta(std::uint32_t slider);

    // Points of view; a direction of -1 is centred.
    virtual std::uint32_t GetPovCount();
    virtual bool HasPovMoved(std::uint32_t pov);
    virtual std::uint32_t GetTimeSincePovChange(std::uint32_t pov);
    virtual bool ReservedPovOperation(std::uint32_t first, std::uint32_t second);
    // Signed because of the -1, which is also the base's answer.
    virtual std::int32_t GetPovDirection(std::uint32_t pov);

    // Force-feedback effects, without a meaning yet.
    virtual bool ReservedEffectOperation1(std::uint32_t first, std::uint32_t second);
    // No count goes with the effects, so unlike the other groups this one offers nothing to bound
    // the number by.
    virtual std::uint32_t GetEffectValue1(std::uint32_t effect);
    virtual bool ReservedEffectOperation2(std::uint32_t first, std::uint32_t second);
    virtual std::uint32_t GetEffectValue2(std::uint32_t effect);
    virtual bool ReservedEffectOperation3(std::uint32_t first, std::uint32_t second);
    virtual std::uint32_t GetEffectValue3(std::uint32_t effect);
    virtual bool ReservedEffectOperation4(std::uint32_t first, std::uint32_t second);
    virtual std::uint32_t GetEffectValue4(std::uint32_t effect);
};

}

/*
 * Answers every joystick query with a fixed value. The counts are 0, so no number passed to the
 * other queries names a control, and those queries ignore their arguments instead of checking
 * them. The answers describe a device at rest: buttons up, nothing moved, positions and times 0.
 * No state is read or kept here, so the queries can be called in any order.
 */
#include "framework/media/input/JoystickHandle.h"

#include "framework/media/input/InputDeviceSearchCriterion.h"

namespace Ravo::Omk {

JoystickHandle::JoystickHandle(ResourceEngine* engine)
    : InputDeviceHandle(engine)
{
}

std::int32_t JoystickHandle::GetDeviceKind()
{
    // This kind sends the handle to DeleteJoystick in the engine and lets the system share it only
    // for joystick criteria.
    return InputDeviceSearchCriterion::kJoystick;
}

std::uint32_t JoystickHandle::GetButtonCount()
{
    return 0;
}

bool JoystickHandle::IsButtonUp(std::uint32_t)
{
    // The opposite of IsButtonDown for the same number, so a caller testing either one sees a
    // released button.
    return true;
}

bool JoystickHandle::IsButtonDown(std::uint32_t)
{
    return false;
}

bool JoystickHandle::ReservedButtonOperation(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t JoystickHandle::GetTimeSinceButtonChange(std::uint32_t)
{
    return 0;
}

std::uint32_t JoystickHandle::GetAxisCount()
{
    return 0;
}

bool JoystickHandle::HasAxisMoved(std::uint32_t)
{
    return false;
}

bool JoystickHandle::IsAxisAtMinimum(std::uint32_t)
{
    // Both limit tests answer false although position, minimum and maximum are all 0, so their
    // answers can't be worked out by comparing those values.
    return false;
}

bool JoystickHandle::IsAxisAtMaximum(std::uint32_t)
{
    return false;
}

std::int32_t JoystickHandle::GetAxisDelta(std::uint32_t)
{
    return 0;
}

std::int32_t JoystickHandle::GetAxisPosition(std::uint32_t)
{
    return 0;
}

bool JoystickHandle::ReservedAxisOperation1(std::uint32_t, std::uint32_t)
{
    return false;
}

std::int32_t JoystickHandle::GetAxisMinimum(std::uint32_t)
{
    return 0;
}

bool JoystickHandle::ReservedAxisOperation2(std::uint32_t, std::uint32_t)
{
    return false;
}

std::int32_t JoystickHandle::GetAxisMaximum(std::uint32_t)
{
    return 0;
}

std::uint32_t JoystickHandle::GetSliderCount()
{
    return 0;
}

bool JoystickHandle::HasSliderMoved(std::uint32_t)
{
    return false;
}

std::int32_t JoystickHandle::GetSliderPosition(std::uint32_t)
{
    return 0;
}

bool JoystickHandle::ReservedSliderOperation(std::uint32_t, std::uint32_t)
{
    return false;
}

std::int32_t JoystickHandle::GetSliderDelta(std::uint32_t)
{
    return 0;
}

std::uint32_t JoystickHandle::GetPovCount()
{
    return 0;
}

bool JoystickHandle::HasPovMoved(std::uint32_t)
{
    return false;
}

std::uint32_t JoystickHandle::GetTimeSincePovChange(std::uint32_t)
{
    return 0;
}

bool JoystickHandle::ReservedPovOperation(std::uint32_t, std::uint32_t)
{
    return false;
}

std::int32_t JoystickHandle::GetPovDirection(std::uint32_t)
{
    // 0 would not do as the idle answer, since -1 is the value for centred.
    return -1;
}

bool JoystickHandle::ReservedEffectOperation1(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t JoystickHandle::GetEffectValue1(std::uint32_t)
{
    return 0;
}

bool JoystickHandle::ReservedEffectOperation2(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t JoystickHandle::GetEffectValue2(std::uint32_t)
{
    return 0;
}

bool JoystickHandle::ReservedEffectOperation3(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t JoystickHandle::GetEffectValue3(std::uint32_t)
{
    return 0;
}

bool JoystickHandle::ReservedEffectOperation4(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t JoystickHandle::GetEffectValue4(std::uint32_t)
{
    return 0;
}

}

/*
 * Gives the answers of a mouse without buttons or axes, for derived handles to override.
 */
#include "framework/media/input/MouseHandle.h"

#include "framework/media/input/InputDeviceSearchCriterion.h"

namespace Ravo::Omk {

MouseHandle::MouseHandle(ResourceEngine* engine)
    : InputDeviceHandle(engine)
{
}

std::int32_t MouseHandle::GetDeviceKind()
{
    return InputDeviceSearchCriterion::kMouse;
}

std::uint32_t MouseHandle::GetButtonCount()
{
    return 0;
}

bool MouseHandle::IsButtonUp(std::uint32_t)
{
    // The opposite of IsButtonDown for every button, even one beyond the count; overrides must
    // keep the two in step.
    return true;
}

bool MouseHandle::IsButtonDown(std::uint32_t)
{
    return false;
}

bool MouseHandle::ReservedButtonOperation(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t MouseHandle::GetTimeSinceButtonChange(std::uint32_t)
{
    return 0;
}

std::uint32_t MouseHandle::GetAxisCount()
{
    return 0;
}

bool MouseHandle::HasAxisMoved(std::uint32_t)
{
    // Agrees with GetAxisDelta, which returns 0; an override of either has to keep that match.
    return false;
}

std::int32_t MouseHandle::GetAxisDelta(std::uint32_t)
{
    return 0;
}

bool MouseHandle::ReservedAxisOperation1(std::uint32_t, std::uint32_t)
{
    return false;
}

std::int32_t MouseHandle::GetAxisPosition(std::uint32_t)
{
    return 0;
}

bool MouseHandle::ReservedAxisOperation2(std::uint32_t, std::uint32_t)
{
    return false;
}

Point MouseHandle::GetPosition(bool)
{
    // The flag is ignored, so both kinds of position are the origin.
    return Point(0, 0);
}

}

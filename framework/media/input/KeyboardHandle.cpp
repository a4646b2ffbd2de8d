/*
 * Gives the answers of a keyboard without keys, for derived handles to override.
 */
#include "framework/media/input/KeyboardHandle.h"

#include "framework/media/input/InputDeviceSearchCriterion.h"

namespace Ravo::Omk {

KeyboardHandle::KeyboardHandle(ResourceEngine* engine)
    : InputDeviceHandle(engine)
{
}

std::int32_t KeyboardHandle::GetDeviceKind()
{
    return InputDeviceSearchCriterion::kKeyboard;
}

std::uint32_t KeyboardHandle::GetKeyCode(std::uint32_t scanIndex)
{
    // Nothing is range-checked: index 300 comes back as 300.
    return scanIndex;
}

std::uint32_t KeyboardHandle::GetKeyCount()
{
    return 0;
}

bool KeyboardHandle::IsKeyUp(std::uint32_t)
{
    // The opposite of IsKeyDown for every code; an override of one needs a matching override of
    // the other.
    return true;
}

bool KeyboardHandle::IsKeyDown(std::uint32_t)
{
    return false;
}

bool KeyboardHandle::ReservedKeyOperation(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t KeyboardHandle::GetTimeSinceKeyChange(std::uint32_t)
{
    return 0;
}

}

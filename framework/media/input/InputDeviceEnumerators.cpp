/*
 * Passes one device change on to the front objects that an enumeration visits. Each enumerator is
 * built with the change; Visit casts the visited resource to Keyboard or Mouse and calls the
 * matching notification. Visit alters nothing in the enumerator, so one object can serve a whole
 * run.
 */
#include "framework/media/input/InputDeviceEnumerators.h"

#include "framework/media/input/Keyboard.h"
#include "framework/media/input/Mouse.h"

namespace Ravo::Omk {

KeyboardKeyEnumerator::KeyboardKeyEnumerator(std::uint32_t code, bool pressed)
    : m_code(code)
    , m_pressed(pressed)
{
}

void KeyboardKeyEnumerator::Visit(Resource* resource)
{
    auto* keyboard = dynamic_cast<Keyboard*>(resource);
    if (!keyboard)
        return;
    if (m_pressed)
        keyboard->OnKeyDown(m_code);
    else
        keyboard->OnKeyUp(m_code);
}

MouseButtonEnumerator::MouseButtonEnumerator(std::uint32_t button, bool pressed)
    : m_button(button)
    , m_pressed(pressed)
{
}

void MouseButtonEnumerator::Visit(Resource* resource)
{
    auto* mouse = dynamic_cast<Mouse*>(resource);
    if (!mouse)
        return;
    if (m_pressed)
        mouse->OnButtonDown(m_button);
    else
        mouse->OnButtonUp(m_button);
}

MouseAxisEnumerator::MouseAxisEnumerator(std::int32_t dx, std::int32_t dy, std::int32_t dz)
    : m_deltas { dx, dy, dz }
{
}

void MouseAxisEnumerator::Visit(Resource* resource)
{
    auto* mouse = dynamic_cast<Mouse*>(resource);
    if (!mouse)
        return;
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        // With deltas 4, 0 and -2 the mouse hears of axis 0 by 4 and axis 2 by -2, and nothing of
        // axis 1.
        if (m_deltas[axis] != 0)
            mouse->OnAxisMoved(axis, m_deltas[axis]);
    }
}

}

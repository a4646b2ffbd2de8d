/*
 * Turns mouse reads into motion and button events and keeps the state built from them. Poll only
 * queues events; ProcessEvent applies them to the button arrays, m_position and m_previous, which
 * the queries read. Buttons are compared with m_lastState, but the axes already arrive as relative
 * motion and are not. Open must succeed first, since it sets up the device and the counts that the
 * validity tests use.
 */
#include "framework/media/input/DirectXMouseHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/media/input/InputDeviceEnumerators.h"

#include <win32/user.h>

#include <algorithm>
#include <cstring>

namespace Ravo::Omk {

DirectXMouseHandle::DirectXMouseHandle(ResourceEngine* engine)
    : MouseHandle(engine)
{
}

ErrorId DirectXMouseHandle::Open(IDirectInput2A* directInput, HWND window)
{
    DIDEVCAPS capabilities;
    if (ErrorId const failed = m_device.Open(directInput, GUID_SysMouse, c_dfDIMouse, window, capabilities,
            &m_lastState))
        return failed;
    // The counts are kept as the device gives them and may exceed the arrays; IsValidButton and
    // IsValidAxis do the limiting.
    m_buttonCount = capabilities.dwButtons;
    m_axisCount = capabilities.dwAxes;
    std::uint32_t const now = m_device.GetTimer().Elapsed();
    for (std::uint32_t button = 0; button < kButtons; ++button) {
        m_pressed[button] = (m_lastState.rgbButtons[button] & 0x80) != 0;
        m_changeTime[button] = now;
    }
    return NullErrorId;
}

void DirectXMouseHandle::Poll(InputDeviceEventQueue& queue)
{
    MouseHandle::Poll(queue);
    DIMOUSESTATE state;
    if (!m_device.ReadState(sizeof(state), &state))
        return;
    // Any non-zero axis is new motion. Two reads of lX = 3 are two moves of 3, so comparing them
    // with the last state would lose the second.
    bool const moved = state.lX != 0 || state.lY != 0 || state.lZ != 0;
    if (!moved && std::memcmp(state.rgbButtons, m_lastState.rgbButtons, kButtons) == 0)
        return;
    std::uint32_t const now = m_device.GetTimer().Elapsed();
    // Motion is queued ahead of the buttons, so when events are processed in order, a click found
    // in the same poll meets the updated position.
    if (moved) {
        InputDeviceEvent motion;
        motion.time = now;
        motion.type = InputDeviceEvent::kMotion;
        motion.dx = state.lX;
        motion.dy = state.lY;
        motion.dz = state.lZ;
        queue.push_back(motion);
    }
    for (std::uint32_t button = 0; button < kButtons; ++button) {
        if (state.rgbButtons[button] == m_lastState.rgbButtons[button])
            continue;
        InputDeviceEvent event;
        event.time = now;
        event.type = InputDeviceEvent::kButton;
        event.code = button;
        event.pressed = (state.rgbButtons[button] & 0x80) != 0 ? 1 : 0;
        queue.push_back(event);
    }
    // Replaced after the loop has compared the old buttons. Only the button bytes are used again.
    m_lastState = state;
}

void DirectXMouseHandle::ProcessEvent(InputDeviceEvent& event)
{
    MouseHandle::ProcessEvent(event);
    if (event.type == InputDeviceEvent::kButton) {
        bool const pressed = event.pressed != 0;
        // The validity test guards the array access, and a repeated state is dropped so the change
        // time stays that of the real change.
        if (!IsValidButton(event.code) || m_pressed[event.code] == pressed)
            return;
        m_pressed[event.code] = pressed;
        m_changeTime[event.code] = event.time;
        MouseButtonEnumerator visitor(event.code, pressed);
        EnumerateResources(visitor);
    } else if (event.type == InputDeviceEvent::kMotion) {
        std::int32_t const deltas[kAxes] = { event.dx, event.dy, event.dz };
        for (std::uint32_t axis = 0; axis < kAxes; ++axis) {
            // An axis that did not move keeps its last move. With x at 10, dx = 3 gives previous
            // 10 and position 13; a following event with only dy set leaves the x delta at 3.
            if (deltas[axis] == 0)
                continue;
            m_previous[axis] = m_position[axis];
            m_position[axis] += deltas[axis];
        }
        // The visitor gets the event's own deltas, zeros included, once per motion event.
        MouseAxisEnumerator visitor(event.dx, event.dy, event.dz);
        EnumerateResources(visitor);
    }
}

bool DirectXMouseHandle::IsValidButton(std::uint32_t button) const
{
    // With 3 buttons the limit is min(2, 3) = 2, so 0 to 2 are valid; with 8 it is min(7, 3) = 3,
    // the end of the arrays. With 0 the subtraction wraps to 4294967295 and the limit is again 3.
    return button <= std::min(m_buttonCount - 1, kButtons - 1);
}

bool DirectXMouseHandle::IsValidAxis(std::uint32_t axis) const
{
    // With 2 axes the limit is min(1, 2) = 1, so x and y are valid and z is not.
    return axis <= std::min(m_axisCount - 1, kAxes - 1);
}

bool DirectXMouseHandle::IsButtonUp(std::uint32_t button)
{
    // Not the plain opposite of IsButtonDown: both answer false for an invalid button.
    return IsValidButton(button) && !m_pressed[button];
}

bool DirectXMouseHandle::IsButtonDown(std::uint32_t button)
{
    return IsValidButton(button) && m_pressed[button];
}

bool DirectXMouseHandle::ReservedButtonOperation(std::uint32_t, std::uint32_t)
{
    return ReportFailure(ResourceSystemError::kNotSupported);
}

std::uint32_t DirectXMouseHandle::GetTimeSinceButtonChange(std::uint32_t button)
{
    // Counts from the time of the last change event, or from the open when the button has not
    // changed since.
    return IsValidButton(button) ? m_device.GetTimer().Elapsed() - m_changeTime[button] : 0;
}

bool DirectXMouseHandle::HasAxisMoved(std::uint32_t axis)
{
    return IsValidAxis(axis) && m_position[axis] != m_previous[axis];
}

std::int32_t DirectXMouseHandle::GetAxisDelta(std::uint32_t axis)
{
    // The axis's last non-zero move, not the motion since the previous query; asking does not
    // reset it.
    return IsValidAxis(axis) ? m_position[axis] - m_previous[axis] : 0;
}

bool DirectXMouseHandle::ReservedAxisOperation1(std::uint32_t, std::uint32_t)
{
    return ReportFailure(ResourceSystemError::kNotSupported);
}

std::int32_t DirectXMouseHandle::GetAxisPosition(std::uint32_t axis)
{
    return IsValidAxis(axis) ? m_position[axis] : 0;
}

bool DirectXMouseHandle::ReservedAxisOperation2(std::uint32_t, std::uint32_t)
{
    return ReportFailure(ResourceSystemError::kNotSupported);
}

Point DirectXMouseHandle::GetPosition(bool screen)
{
    // These sums start at 0 when the handle is made and have no screen bounds, so they can go
    // negative and need not match the pointer.
    if (!screen)
        return Point(m_position[0], m_position[1]);
    // Cleared first, so the answer is 0, 0 if the system cannot give the pointer's place.
    POINT cursor {};
    GetCursorPos(&cursor);
    return Point(cursor.x, cursor.y);
}

}

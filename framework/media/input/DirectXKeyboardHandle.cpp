/*
 * Turns the keyboard's state bytes into key events and tracks the keys from those events. Poll
 * queues the differences from m_lastState; ProcessEvent applies them to m_pressed and
 * m_changeTime, from which the queries answer, so a key changes for callers only once its event is
 * processed. m_lastState is indexed by scan position, the other two arrays by key code, with
 * GetKeyCode mapping between them.
 */
#include "framework/media/input/DirectXKeyboardHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/media/input/InputDeviceEnumerators.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Ravo::Omk {

DirectXKeyboardHandle::DirectXKeyboardHandle(ResourceEngine* engine)
    : KeyboardHandle(engine)
{
}

ErrorId DirectXKeyboardHandle::Open(IDirectInput2A* directInput, HWND window)
{
    DIDEVCAPS capabilities;
    if (ErrorId const failed = m_device.Open(directInput, GUID_SysKeyboard, c_dfDIKeyboard, window, capabilities,
            m_lastState))
        return failed;
    std::uint32_t const now = m_device.GetTimer().Elapsed();
    // The top bit of a byte means the key is down. The code indexes m_pressed untested, so
    // GetKeyCode must give values below 256 here.
    for (std::uint32_t index = 0; index < kKeys; ++index)
        m_pressed[GetKeyCode(index)] = (m_lastState[index] & 0x80) != 0;
    // When a key already held was pressed is unknown, so every key counts from the open.
    std::fill(std::begin(m_changeTime), std::end(m_changeTime), now);
    return NullErrorId;
}

void DirectXKeyboardHandle::Poll(InputDeviceEventQueue& queue)
{
    KeyboardHandle::Poll(queue);
    std::uint8_t state[kKeys];
    // A failed read leaves m_lastState alone, so the next good read still shows what changed
    // meanwhile.
    if (!m_device.ReadState(sizeof(state), state))
        return;
    if (std::memcmp(state, m_lastState, kKeys) == 0)
        return;
    // One time for the whole poll: keys found changed together carry the same stamp.
    std::uint32_t const now = m_device.GetTimer().Elapsed();
    for (std::uint32_t index = 0; index < kKeys; ++index) {
        if (state[index] == m_lastState[index])
            continue;
        InputDeviceEvent event;
        event.time = now;
        event.type = InputDeviceEvent::kKey;
        event.code = GetKeyCode(index);
        event.pressed = (state[index] & 0x80) != 0 ? 1 : 0;
        queue.push_back(event);
    }
    // Must follow the loop, which still compares with the old bytes.
    std::copy(std::begin(state), std::end(state), std::begin(m_lastState));
}

void DirectXKeyboardHandle::ProcessEvent(InputDeviceEvent& event)
{
    KeyboardHandle::ProcessEvent(event);
    bool const pressed = event.pressed != 0;
    // The range test comes before the array access. An event that repeats the known state is
    // dropped, so it neither restarts the key's time nor tells the Keyboards again.
    if (event.type != InputDeviceEvent::kKey || event.code >= kKeys || m_pressed[event.code] == pressed)
        return;
    m_pressed[event.code] = pressed;
    // Uses the time of the poll that saw the change, however late the event is processed.
    m_changeTime[event.code] = event.time;
    // The arrays are updated first, so a query made during the visit sees the new state.
    KeyboardKeyEnumerator visitor(event.code, pressed);
    EnumerateResources(visitor);
}

std::uint32_t DirectXKeyboardHandle::GetKeyCount()
{
    return kKeys;
}

bool DirectXKeyboardHandle::IsKeyUp(std::uint32_t code)
{
    return code < kKeys && !m_pressed[code];
}

bool DirectXKeyboardHandle::IsKeyDown(std::uint32_t code)
{
    return code < kKeys && m_pressed[code];
}

bool DirectXKeyboardHandle::ReservedKeyOperation(std::uint32_t, std::uint32_t)
{
    return ReportFailure(ResourceSystemError::kNotSupported);
}

std::uint32_t DirectXKeyboardHandle::GetTimeSinceKeyChange(std::uint32_t code)
{
    return code < kKeys ? m_device.GetTimer().Elapsed() - m_changeTime[code] : 0;
}

}

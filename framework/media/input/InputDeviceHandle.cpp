/*
 * Runs the poll cycle of one input device and keeps the filters its events go through. Update lets
 * the virtual Poll fill m_queue, then takes each event through the filters and on to ProcessEvent.
 * The set compares filters by key alone, so adding, removing, finding and stepping go by key and
 * not by object identity.
 */
#include "framework/media/input/InputDeviceHandle.h"

namespace Ravo::Omk {

InputDeviceHandle::InputDeviceHandle(ResourceEngine* engine)
    : ResourceHandle(engine)
{
}

InputDeviceHandle::~InputDeviceHandle()
{
    m_filters.clear();
}

void InputDeviceHandle::Update()
{
    Poll(m_queue);
    while (!m_queue.empty()) {
        InputDeviceEvent event = m_queue.front();
        m_queue.pop_front();
        // Stepping by key lets a filter take itself or others off meanwhile.
        for (auto next = m_filters.begin(); next != m_filters.end();) {
            // Read before the call, as the filter may be gone after it. With keys 10, 20 and 30,
            // if 10 takes off 20, the next to run is 30.
            std::uint32_t const key = (*next)->OrderKey();
            (*next)->Filter(event);
            next = m_filters.upper_bound(key);
        }
        // The type is tested only here, so later filters still see an event that an earlier one
        // cleared, and may set it again.
        if (event.type != InputDeviceEvent::kNone)
            ProcessEvent(event);
    }
}

std::int32_t InputDeviceHandle::GetDeviceKind()
{
    return 0;
}

bool InputDeviceHandle::GetDescription(String&)
{
    return true;
}

std::int32_t InputDeviceHandle::GetIndex()
{
    return 0;
}

bool InputDeviceHandle::GetName(String&)
{
    return true;
}

bool InputDeviceHandle::IsAttached()
{
    return false;
}

bool InputDeviceHandle::HasForceFeedback()
{
    return false;
}

void InputDeviceHandle::AddFilter(InputDeviceFilter* filter)
{
    m_filters.insert(filter);
}

void InputDeviceHandle::RemoveFilter(InputDeviceFilter* filter)
{
    m_filters.erase(filter);
}

bool InputDeviceHandle::HasFilter(InputDeviceFilter* filter)
{
    return m_filters.contains(filter);
}

InputDeviceFilter* InputDeviceHandle::NextFilter(InputDeviceFilter* filter)
{
    if (!filter)
        return m_filters.empty() ? nullptr : *m_filters.begin();
    auto found = m_filters.find(filter);
    // The first test guards the increment, as the end position must not be advanced.
    if (found == m_filters.end() || ++found == m_filters.end())
        return nullptr;
    return *found;
}

void InputDeviceHandle::Poll(InputDeviceEventQueue& queue)
{
    queue.push_back(InputDeviceEvent {});
}

void InputDeviceHandle::ProcessEvent(InputDeviceEvent&)
{
}

}

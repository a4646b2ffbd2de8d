#pragma once

#include "framework/core/BasicDeque.h"
#include "framework/core/BasicSet.h"
#include "framework/core/ResourceHandle.h"
#include "framework/media/input/InputDeviceEvent.h"
#include "framework/media/input/InputDeviceFilter.h"

#include <cstdint>

namespace Ravo::Omk {

class String;

// The events of one poll, in the order the poll appended them.
using InputDeviceEventQueue = BasicDeque<InputDeviceEvent>;

// The handle of one input device. Each update polls the device into a queue of
// events, runs every event through the installed filters and processes those whose
// type is still set. The base handle is inert: its poll gives one type-0 event.
class InputDeviceHandle : public ResourceHandle {
public:
    explicit InputDeviceHandle(ResourceEngine* engine);
    // Empties the filter set; the filters stay alive.
    ~InputDeviceHandle() override;

    // The poll cycle: Poll, then for each event every filter in key order and
    // ProcessEvent unless a filter cleared the type.
    void Update() override;

    // 0 for a plain handle; 1 keyboard, 2 mouse, 3 joystick.
    virtual std::int32_t GetDeviceKind();
    // True, leaving the text as it was.
    virtual bool GetDescription(String& description);
    virtual std::int32_t GetIndex();
    // True, leaving the text as it was.
    virtual bool GetName(String& name);
    virtual bool IsAttached();
    virtual bool HasForceFeedback();

    // Installs the filter unless one with its key is installed (that one stays).
    virtual void AddFilter(InputDeviceFilter* filter);
    // Takes off the filter that has filter's key, whichever object it is.
    virtual void RemoveFilter(InputDeviceFilter* filter);
    // True when a filter with filter's key is installed.
    virtual bool HasFilter(InputDeviceFilter* filter);
    // With null the filter of the smallest key; else the one after the filter with
    // filter's key, null when that key is not installed or is the largest.
    virtual InputDeviceFilter* NextFilter(InputDeviceFilter* filter);

    // Appends the device's events to the queue; the base appends one type-0 event.
    virtual void Poll(InputDeviceEventQueue& queue);
    // Takes in one event that passed the filters; the base does nothing.
    virtual void ProcessEvent(InputDeviceEvent& event);

private:
    BasicSet<InputDeviceFilter*, InputDeviceFilterSort> m_filters;
    // Empty between updates; kept so that a poll allocates nothing.
    InputDeviceEventQueue m_queue;
};

}

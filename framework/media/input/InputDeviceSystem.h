#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class InputDeviceHandle;

// The resource system of keyboards, mice and joysticks (id 0x1020000, "Input Device
// System"). A device already open of the same kind is shared when the criterion's
// index or name matches it. It keeps the open handles in open order.
class InputDeviceSystem : public ResourceSystem {
public:
    // The family's id, also the engine id that stands for any input device engine.
    static constexpr std::uint32_t kId = 0x1020000;

    InputDeviceSystem();
    // Frees the list; the handles are the framework's to close.
    ~InputDeviceSystem() override;

    // Shares the first open handle of the criterion's kind whose index, or else whose
    // name, matches; otherwise opens a new one. Reports InputDeviceSystemError::kNoIndexOrName
    // (also for a criterion of another family) and ResourceSystemError::kReopenFailed when
    // sharing fails.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Appends the handle to the list, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
        ResourceHandle* handle) override;
    // The base step; after the last reference the handle leaves the list.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;

    // The open handles, in open order.
    BasicList<InputDeviceHandle*> const& Handles() const { return m_handles; }

private:
    BasicList<InputDeviceHandle*> m_handles;
};

// Initialises the given system, or a new one when given is null; null on failure
// (reported), having deleted only a system made here. The caller owns the result.
InputDeviceSystem* CreateInputDeviceSystem(InputDeviceSystem* given);

}

#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceEngine.h"

#include <cstdint>

namespace Ravo::Omk {

class InputDeviceHandle;
class JoystickHandle;
class KeyboardHandle;
class MouseHandle;

// The base of the input device engines; their ids are 0x102xxxx. It makes a handle per
// device kind through its open operations and keeps the handles it made that are open,
// in open order. The base engine's handles are inert.
class InputDeviceEngine : public ResourceEngine {
public:
    // The family's id, the id of the base engine.
    static constexpr std::uint32_t kId = 0x1020000;

    InputDeviceEngine(std::uint32_t id, String const& name);
    // Frees the list; the handles are the framework's to close.
    ~InputDeviceEngine() override;

    // The open of the criterion's device kind. Reports InputDeviceEngineError::kUnknownDeviceKind
    // for another kind (or another criterion) and 2 to 4 when the open gives nothing.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // After the last reference, the delete of the handle's device kind (a plain handle
    // is deleted at once); its failure reports InputDeviceEngineError::kDeleteFailed.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    // Appends the handle to the list, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle) override;
    // The base step; after the last reference the handle leaves the list and every
    // filter is taken off it (not deleted).
    bool PreClose(ResourceHandle* handle, Resource* resource) override;

    // The device opens, given an index or a name or neither; null on failure. The base
    // makes a plain handle of the kind.
    virtual KeyboardHandle* OpenKeyboard(std::int32_t const* index, String const* name);
    virtual MouseHandle* OpenMouse(std::int32_t const* index, String const* name);
    virtual JoystickHandle* OpenJoystick(std::int32_t const* index, String const* name);
    // Delete a handle the matching open made; the base deletes it and answers true.
    virtual bool DeleteKeyboard(KeyboardHandle* handle);
    virtual bool DeleteMouse(MouseHandle* handle);
    virtual bool DeleteJoystick(JoystickHandle* handle);

    // The open handles the engine made, in open order.
    BasicList<InputDeviceHandle*> const& Handles() const { return m_handles; }

private:
    BasicList<InputDeviceHandle*> m_handles;
};

// Initialises the given engine, or a new base engine (0x1020000, "Input Device Engine")
// when given is null; null on failure (reported), having deleted only an engine made
// here. The caller owns the result and adds it to the input device system.
InputDeviceEngine* CreateInputDeviceEngine(InputDeviceEngine* given);

}

#pragma once

#include "framework/core/Resource.h"

#include <cstdint>

namespace Ravo::Omk {

class MouseHandle;
class String;

// A mouse, opened through the input device system by its index or name and shared
// with every other Mouse on the same device. Its handle tells it of every button that
// goes down or up and of every axis that moves; the base ignores them.
class Mouse : public Resource {
public:
    // Releases the handle through the input device system.
    ~Mouse() override;

    // Keeps the handle and its view as a mouse handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;

    // Opens the mouse with the index or the name (either may be null). Reports
    // ResourceSystemError::kAlreadyOpen when open already, kNoSystem without an input device
    // system and kOpenFailed when the open fails; false then.
    bool Open(std::int32_t const* index, String const* name);

    // Button 0 to 3 went down or up.
    virtual void OnButtonDown(std::uint32_t button);
    virtual void OnButtonUp(std::uint32_t button);
    // Axis 0 x, 1 y or 2 z (the wheel) moved by the delta.
    virtual void OnAxisMoved(std::uint32_t axis, std::int32_t delta);

    // The attached handle as a mouse handle, or null.
    MouseHandle* GetMouseHandle() const { return m_mouseHandle; }

private:
    MouseHandle* m_mouseHandle = nullptr;
};

}

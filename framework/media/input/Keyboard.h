#pragma once

#include "framework/core/Resource.h"

#include <cstdint>

namespace Ravo::Omk {

class KeyboardHandle;
class String;

// A keyboard, opened through the input device system by its index or name and shared
// with every other Keyboard on the same device. Its handle tells it of every key that
// goes down or up; the base ignores them.
class Keyboard : public Resource {
public:
    // Releases the handle through the input device system.
    ~Keyboard() override;

    // Keeps the handle and its view as a keyboard handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;

    // Opens the keyboard with the index or the name (either may be null). Reports
    // ResourceSystemError::kAlreadyOpen when open already, kNoSystem without an input device
    // system and kOpenFailed when the open fails; false then.
    bool Open(std::int32_t const* index, String const* name);

    // A key of the DirectInput key number went down or up.
    virtual void OnKeyDown(std::uint32_t code);
    virtual void OnKeyUp(std::uint32_t code);

    // The attached handle as a keyboard handle, or null.
    KeyboardHandle* GetKeyboardHandle() const { return m_keyboardHandle; }

private:
    KeyboardHandle* m_keyboardHandle = nullptr;
};

}

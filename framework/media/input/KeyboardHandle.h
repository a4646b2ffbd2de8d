#pragma once

#include "framework/media/input/InputDeviceHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// The handle of a keyboard. Key codes are DirectInput key numbers, 0 to 255. The base
// knows no keys: every key is up.
class KeyboardHandle : public InputDeviceHandle {
public:
    explicit KeyboardHandle(ResourceEngine* engine);

    // 1.
    std::int32_t GetDeviceKind() override;

    // The code of the key at the scan index: the index itself.
    virtual std::uint32_t GetKeyCode(std::uint32_t scanIndex);
    virtual std::uint32_t GetKeyCount();
    virtual bool IsKeyUp(std::uint32_t code);
    virtual bool IsKeyDown(std::uint32_t code);
    // Without a meaning yet; false.
    virtual bool ReservedKeyOperation(std::uint32_t first, std::uint32_t second);
    // The time since the key last changed, in the handle's time scale; 0 in the base.
    virtual std::uint32_t GetTimeSinceKeyChange(std::uint32_t code);
};

}

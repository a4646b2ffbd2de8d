#pragma once

#include "framework/core/ResourceSearchCriterion.h"

#include <cstdint>

namespace Ravo::Omk {

class String;

// What a front object asks the input device system for: a device of a kind, by its
// index or its name. Neither pointee is owned; both live on the caller's stack.
class InputDeviceSearchCriterion : public ResourceSearchCriterion {
public:
    // Device kinds; 0 is a plain handle.
    static constexpr std::int32_t kKeyboard = 1;
    static constexpr std::int32_t kMouse = 2;
    static constexpr std::int32_t kJoystick = 3;

    // A criterion for the input device system in plain search mode.
    InputDeviceSearchCriterion(std::int32_t deviceKind, std::int32_t const* index, String const* name);

    std::int32_t DeviceKind;
    std::int32_t const* Index;
    String const* Name;
};

}

#pragma once

#include <cstdint>

namespace Ravo::Omk {

// One change of a device, made by a handle's poll, seen by its filters and processed
// by the handle. A new event has time and type 0 and a zero payload.
struct InputDeviceEvent {
    enum Type : std::uint32_t {
        kNone = 0,
        kKey = 1,
        kButton = 2,
        kMotion = 3,
    };

    // The handle's timer when the poll read the device; 0 in a type-0 event.
    std::uint32_t time = 0;
    std::uint32_t type = kNone;
    // Key and button events: the key code or button number 0-3, and 1 down, 0 up.
    std::uint32_t code = 0;
    std::uint8_t pressed = 0;
    // Motion events: the deltas of the axes x, y and z (the wheel).
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t dz = 0;
};

}

#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the input device family: the system (kind 1) and the engines (kind 2).
// None carries a context unless the comment names one.
namespace Ravo::Omk {

namespace InputDeviceSystemError {
// The criterion gives neither a device index nor a name.
inline constexpr ErrorId kNoIndexOrName = MakeErrorId(kInputDeviceSystemFacility, 1);
}

namespace InputDeviceEngineError {
// The criterion's device kind is not a keyboard, a mouse or a joystick.
inline constexpr ErrorId kUnknownDeviceKind = MakeErrorId(kInputDeviceEngineFacility, 1);
inline constexpr ErrorId kOpenKeyboardFailed = MakeErrorId(kInputDeviceEngineFacility, 2);
inline constexpr ErrorId kOpenMouseFailed = MakeErrorId(kInputDeviceEngineFacility, 3);
inline constexpr ErrorId kOpenJoystickFailed = MakeErrorId(kInputDeviceEngineFacility, 4);
// Defined, never reported.
inline constexpr ErrorId kReserved5 = MakeErrorId(kInputDeviceEngineFacility, 5);
// The engine's delete operation for the device kind failed.
inline constexpr ErrorId kDeleteFailed = MakeErrorId(kInputDeviceEngineFacility, 6);
// Defined, never reported.
inline constexpr ErrorId kReserved7 = MakeErrorId(kInputDeviceEngineFacility, 7);
inline constexpr ErrorId kReserved8 = MakeErrorId(kInputDeviceEngineFacility, 8);
}

}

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

namespace DirectXInputDeviceEngineError {
// Activation: the DirectInput object was not made, or its newer interface not obtained.
inline constexpr ErrorId kCreateFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 1);
inline constexpr ErrorId kNoInterface = MakeErrorId(kDirectXInputDeviceEngineFacility, 2);
// Deactivation: releasing the interface, or the DirectInput object, failed.
inline constexpr ErrorId kReleaseInterfaceFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 3);
inline constexpr ErrorId kReleaseFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 4);
// Open: no DirectX engine hook, or it has no exclusive window.
inline constexpr ErrorId kNoExclusiveWindow = MakeErrorId(kDirectXInputDeviceEngineFacility, 5);
// Open: the exclusive window has no window handle.
inline constexpr ErrorId kNoWindowHandle = MakeErrorId(kDirectXInputDeviceEngineFacility, 6);
// Open: the device was not made; also every joystick open.
inline constexpr ErrorId kCreateDeviceFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 7);
// Open: the device's newer interface was not obtained.
inline constexpr ErrorId kNoDeviceInterface = MakeErrorId(kDirectXInputDeviceEngineFacility, 8);
// Open: the steps of the device's set-up, in order.
inline constexpr ErrorId kSetDataFormatFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 9);
inline constexpr ErrorId kSetCooperativeLevelFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 10);
inline constexpr ErrorId kAcquireFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 11);
inline constexpr ErrorId kGetDeviceInfoFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 12);
inline constexpr ErrorId kGetCapabilitiesFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 13);
inline constexpr ErrorId kGetDeviceStateFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 14);
inline constexpr ErrorId kTimerOpenFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 15);
inline constexpr ErrorId kTimerStartFailed = MakeErrorId(kDirectXInputDeviceEngineFacility, 16);
}

}

#pragma once

#include "framework/core/ErrorId.h"

// The error facilities of the whole system, the one list of them. A family's codes have
// one home: the header <Family>Errors.h in the family's folder (GraphicErrors.h,
// MovieErrors.h), which holds a namespace <Facility>Error for each facility of the
// family, each code built here from its facility with MakeErrorId and a comment line
// above it that says when it is reported and with which context. Comments elsewhere name
// a code by that constant, never by its number (tools/check-style). A new family adds
// its facilities below and its header beside its classes.
namespace Ravo::Omk {

// Resource systems: the base is the system's id.
inline constexpr ErrorFacility kResourceSystemFacility{0x0, kResourceSystemKind};
inline constexpr ErrorFacility kErrorSystemFacility{0x10000, kResourceSystemKind};
inline constexpr ErrorFacility kStorageSystemFacility{0x30000, kResourceSystemKind};
inline constexpr ErrorFacility kTimerSystemFacility{0x40000, kResourceSystemKind};
inline constexpr ErrorFacility kGraphicSystemFacility{0x1000000, kResourceSystemKind};
inline constexpr ErrorFacility kSoundSystemFacility{0x1010000, kResourceSystemKind};
inline constexpr ErrorFacility kInputDeviceSystemFacility{0x1020000, kResourceSystemKind};
inline constexpr ErrorFacility kImageSystemFacility{0x2000000, kResourceSystemKind};
inline constexpr ErrorFacility kMovieSystemFacility{0x2020000, kResourceSystemKind};
inline constexpr ErrorFacility kFontSystemFacility{0x2030000, kResourceSystemKind};

// Resource engines: the base is the engine's id.
inline constexpr ErrorFacility kResourceEngineFacility{0x0, kResourceEngineKind};
inline constexpr ErrorFacility kErrorEngineFacility{0x10000, kResourceEngineKind};
inline constexpr ErrorFacility kStorageEngineFacility{0x30000, kResourceEngineKind};
inline constexpr ErrorFacility kWin32StorageEngineFacility{0x30001, kResourceEngineKind};
inline constexpr ErrorFacility kZobrStorageEngineFacility{0x30002, kResourceEngineKind};
inline constexpr ErrorFacility kMonolithStorageEngineFacility{0x30003, kResourceEngineKind};
inline constexpr ErrorFacility kGraphicEngineFacility{0x1000000, kResourceEngineKind};
inline constexpr ErrorFacility kDirectXGraphicEngineFacility{0x1000001, kResourceEngineKind};
inline constexpr ErrorFacility kSoundEngineFacility{0x1010000, kResourceEngineKind};
inline constexpr ErrorFacility kQuickTimeSoundEngineFacility{0x1010001, kResourceEngineKind};
inline constexpr ErrorFacility kInputDeviceEngineFacility{0x1020000, kResourceEngineKind};
inline constexpr ErrorFacility kDirectXInputDeviceEngineFacility{0x1020001, kResourceEngineKind};
inline constexpr ErrorFacility kStandardImageEngineFacility{0x2000001, kResourceEngineKind};
inline constexpr ErrorFacility kMovieEngineFacility{0x2020000, kResourceEngineKind};
inline constexpr ErrorFacility kQuickTimeMovieEngineFacility{0x2020001, kResourceEngineKind};
inline constexpr ErrorFacility kFontEngineFacility{0x2030000, kResourceEngineKind};
inline constexpr ErrorFacility kWin32FontEngineFacility{0x2030001, kResourceEngineKind};

// Engine hooks.
inline constexpr ErrorFacility kResourceEngineHookFacility{0, kEngineHookKind};
inline constexpr ErrorFacility kWin32EngineHookFacility{1, kEngineHookKind};
inline constexpr ErrorFacility kDirectXEngineHookFacility{2, kEngineHookKind};
inline constexpr ErrorFacility kQuickTimeEngineHookFacility{3, kEngineHookKind};

// State machines.
inline constexpr ErrorFacility kStateGraphFacility{1, kStateMachineKind};
inline constexpr ErrorFacility kStateFacility{2, kStateMachineKind};

// The script engine.
inline constexpr ErrorFacility kMessengerFacility{1, kScriptEngineKind};
inline constexpr ErrorFacility kMessengerFactoryFacility{2, kScriptEngineKind};
inline constexpr ErrorFacility kScriptFacility{3, kScriptEngineKind};
inline constexpr ErrorFacility kMessengerApplicationFacility{4, kScriptEngineKind};
inline constexpr ErrorFacility kMessengerStateFacility{5, kScriptEngineKind};
inline constexpr ErrorFacility kMessengerStateGraphFacility{6, kScriptEngineKind};
inline constexpr ErrorFacility kMessengerRecursiveStateFacility{7, kScriptEngineKind};
inline constexpr ErrorFacility kMultimediaApplicationFacility{8, kScriptEngineKind};

// Applications.
inline constexpr ErrorFacility kApplicationFacility{1, kApplicationKind};
inline constexpr ErrorFacility kWin32ApplicationFacility{2, kApplicationKind};

}

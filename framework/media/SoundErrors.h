#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the sound family: the sound system (kind 1) and the sound engines'
// base (kind 2), both under the family's member 0x1010000. None has a context.
namespace Ravo::Omk {

namespace SoundSystemError {
// An open that names neither a file nor a path.
inline constexpr ErrorId kNoFileOrPath = MakeErrorId(kSoundSystemFacility, 1);
}

namespace SoundEngineError {
// The engine's OpenSound gave no handle.
inline constexpr ErrorId kOpenFailed = MakeErrorId(kSoundEngineFacility, 1);
// The engine's CreateSound gave no handle.
inline constexpr ErrorId kCreateFailed = MakeErrorId(kSoundEngineFacility, 2);
// The engine's CloseSound failed.
inline constexpr ErrorId kCloseFailed = MakeErrorId(kSoundEngineFacility, 3);
}

}

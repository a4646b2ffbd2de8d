#pragma once

#include "framework/core/ErrorFacilities.h"

// Codes of the multimedia application's facility.
namespace MultimediaApplicationError {
// A file cannot be found; the context is the name as written.
inline constexpr Ravo::Omk::ErrorId kFileNotFound = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 1);
// The single-instance window cannot be created.
inline constexpr Ravo::Omk::ErrorId kNoInstanceWindow = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 2);
// The main window cannot be created.
inline constexpr Ravo::Omk::ErrorId kNoMainWindow = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 3);
// The game folder does not exist; the context is its full path.
inline constexpr Ravo::Omk::ErrorId kNoGameFolder = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 4);
// The shared folder does not exist; the context is its full path.
inline constexpr Ravo::Omk::ErrorId kNoSharedFolder = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 6);
// The user folder does not exist; the context is its full path.
inline constexpr Ravo::Omk::ErrorId kNoUserFolder = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 7);
// A script file cannot be read or parsed; the context is its full path.
inline constexpr Ravo::Omk::ErrorId kScriptUnreadable = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 8);
// The program does not run on this version of Windows.
inline constexpr Ravo::Omk::ErrorId kWrongPlatform = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 9);
// A registry value of the product cannot be read; the context is the value text.
inline constexpr Ravo::Omk::ErrorId kRegistryValueUnreadable = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 99);
}

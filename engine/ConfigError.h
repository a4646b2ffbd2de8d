#pragma once

#include "framework/core/ErrorFacilities.h"

// The failures of the configuration and script file readers and writers: a group of
// the Script facility's codes.
namespace ConfigError {

// A name or value that would be written to a file holds a carriage return or a line
// feed; the context names the operation, the section and the key.
inline constexpr Ravo::Omk::ErrorId kLineEndRefused = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 50);
// A file could not be read whole; the context is its full text.
inline constexpr Ravo::Omk::ErrorId kReadFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 51);
// The text could not be written whole to the temporary file; the context is the
// temporary file's full text.
inline constexpr Ravo::Omk::ErrorId kWriteFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 52);
// The written file could not take the old file's place; the context is the file's
// full text.
inline constexpr Ravo::Omk::ErrorId kReplaceFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 53);

}

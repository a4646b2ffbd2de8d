#pragma once

#include "engine/ScriptErrors.h"

// The failures of the configuration and script file readers and writers, a group of
// the Script facility.

// A name or value that would be written to a file holds a carriage return or a line
// feed (context: the operation, the section and the key).
inline constexpr Ravo::Omk::ErrorId kConfigLineEndRefused = Ravo::Omk::MakeErrorId(kScriptFacility, 50);
// A file could not be read whole (context: the file's full text).
inline constexpr Ravo::Omk::ErrorId kConfigReadFailed = Ravo::Omk::MakeErrorId(kScriptFacility, 51);
// The text could not be written whole to the temporary file (context: its full text).
inline constexpr Ravo::Omk::ErrorId kConfigWriteFailed = Ravo::Omk::MakeErrorId(kScriptFacility, 52);
// The written file could not take the old file's place (context: the file's full text).
inline constexpr Ravo::Omk::ErrorId kConfigReplaceFailed = Ravo::Omk::MakeErrorId(kScriptFacility, 53);

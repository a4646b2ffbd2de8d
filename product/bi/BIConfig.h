#pragma once

#include "framework/core/String.h"

#include <cstdint>

class Messenger;

// The variable section "BIConfig" of the application's variable store, in which the
// building-instruction player, its step texts, its sliders and the screens' scripts exchange
// numbers as decimal texts.
namespace BIConfig {

inline constexpr char kSection[] = "BIConfig";

// The variable's text, read by the object; false after a report
// (MessengerError::kGeneralFailure, after the store's own for a missing one) when it is
// missing or empty.
bool Read(Messenger& reader, char const* key, Ravo::Omk::String& text);
// The variable's text when it is set and not empty; false without a report otherwise, for
// the variables that scripts may leave unset.
bool ReadIfSet(char const* key, Ravo::Omk::String& text);
// Writes the number as decimal text through the object; false after a report
// (MessengerError::kGeneralFailure, after the store's own) when the store refuses it.
bool Write(Messenger& writer, char const* key, std::uint32_t value);

}

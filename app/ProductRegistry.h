#pragma once

#include "framework/core/String.h"

// Reads a text value of the product's registry key "Software\Ravo Software\Products\" +
// product: value names it below that key, its last backslash separating the sub-key from
// the value's name ("System\GamePath"). The key is the current user's, or the machine's
// when currentUser is false. The text ends at its first zero byte. False, reporting
// nothing, when the text is empty or the key or the value cannot be read.
bool ReadProductRegistryValue(Ravo::Omk::String const& product, Ravo::Omk::String const& value,
                              Ravo::Omk::String& out, bool currentUser);

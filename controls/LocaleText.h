#pragma once

#include "engine/Fragment.h"
#include "framework/core/String.h"

class TextLocale;

// What the text-showing controls share of the locale tables.

// The locale table that the name fragment names (a file name with an optional location
// argument), through the display services; null after MessengerError::kGeneralFailure when
// there is no such table.
TextLocale* FindTextLocale(Fragment const& localeName);

// The key's text of the locale table into `text`; false after
// MessengerError::kGeneralFailure when the table has no such key (the text stays).
bool ReadLocaleText(TextLocale& locale, Ravo::Omk::String const& key, Ravo::Omk::String& text);

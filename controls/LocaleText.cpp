/*
 * Looks up locale tables and their texts for controls, reporting a general failure in one place; a
 * missing display service is treated like a missing table.
 */
#include "controls/LocaleText.h"

#include "app/display/DisplayServices.h"
#include "engine/MessengerError.h"
#include "engine/TextLocale.h"

TextLocale* FindTextLocale(Fragment const& localeName)
{
    DisplayServices* const services = DisplayServices::Current();
    TextLocale* const locale = services != nullptr ? services->GetTextLocale(localeName) : nullptr;
    if (locale == nullptr)
        MessengerError::Fail();
    return locale;
}

bool ReadLocaleText(TextLocale& locale, Ravo::Omk::String const& key, Ravo::Omk::String& text)
{
    return locale.GetText(key, text) || MessengerError::Fail();
}

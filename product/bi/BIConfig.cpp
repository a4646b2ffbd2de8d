/*
 * Reads and writes single variables of one section as text; Read and Write go through a messenger
 * and report failures, while ReadIfSet asks the application's store directly and stays silent.
 */
#include "product/bi/BIConfig.h"

#include "engine/MessengerApplication.h"
#include "engine/MessengerError.h"
#include "framework/core/TextHelpers.h"

using Ravo::Omk::String;

namespace BIConfig {

bool Read(Messenger& reader, char const* key, String& text)
{
    // GetVar has to run first, as it fills the text that is then tested.
    if (!reader.GetVar(String(kSection), String(key), text) || text.IsEmpty())
        return MessengerError::Fail();
    return true;
}

bool ReadIfSet(char const* key, String& text)
{
    // Read from the store itself: an unset variable is no failure here.
    MessengerApplication* const application = MessengerApplication::GetApplication();
    return application != nullptr && application->GetVariables().GetValue(String(kSection), String(key), text)
        && !text.IsEmpty();
}

bool Write(Messenger& writer, char const* key, std::uint32_t value)
{
    // Enough for the largest number, 4294967295, and its terminator.
    char text[16];
    Ravo::Omk::FormatText(text, sizeof text, "%u", value);
    if (!writer.SetVar(String(kSection), String(key), String(text)))
        return MessengerError::Fail();
    return true;
}

}

/*
 * Helps media controls resolve script file names, collect repeated key values and read loop
 * arguments.
 */
#include "controls/MediaScript.h"

#include "engine/FragmentStream.h"
#include "engine/MessengerApplication.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/storage/Path.h"

bool FindScriptFile(Fragment const& name, Ravo::Omk::Path& path)
{
    MessengerApplication* const application = MessengerApplication::GetApplication();
    // Without an application there is no search to run, so this counts as not found.
    if (application == nullptr || !application->FindFile(name, path))
        return MessengerError::Fail();
    return true;
}

bool CollectKeyValues(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
    ScriptKeyFragmentStreamEnumerator& values)
{
    values.Streams().reserve(50);
    return script.EnumerateKey(section, key, values);
}

bool LoopArgument(Fragment const& message, bool looping)
{
    if (message.Children().empty())
        return true;
    // `looping` is a copy that brings in the current setting for a toggle: true becomes false.
    FragmentStream(message.Children()).ReadBoolOrToggle(looping);
    return looping;
}

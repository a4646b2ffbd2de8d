#pragma once

#include "engine/Fragment.h"
#include "framework/core/String.h"

class Script;
class ScriptKeyFragmentStreamEnumerator;

namespace Ravo::Omk {
class Path;
}

// What the media controls share of their scripts: files, repeatable keys, the "Loop" message.

// The file that a script's name fragment names (its location argument, or the search
// path), through the application; MessengerError::kGeneralFailure and false when it is not
// found.
bool FindScriptFile(Fragment const& name, Ravo::Omk::Path& path);

// A read stream over every value of the repeatable key, in file order (room is made for
// 50, and more are taken); false after the script's report when the section is missing or
// a value does not parse.
bool CollectKeyValues(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
    ScriptKeyFragmentStreamEnumerator& values);

// The loop setting of a "Loop" message: on without any argument, else its truth value, or
// "toggle" turning the current setting round.
bool LoopArgument(Fragment const& message, bool looping);

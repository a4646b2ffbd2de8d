#pragma once

#include "engine/Fragment.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/core/String.h"
#include "framework/storage/Path.h"

#include <algorithm>
#include <cstdint>

class Script;

// What the media controls share of their scripts: files, repeatable keys, the "Loop" and
// "Volume" messages.

// The file that a script's name fragment names (its location argument, or the search
// path), through the application; MessengerError::kGeneralFailure and false when it is not
// found.
bool FindScriptFile(Fragment const& name, Ravo::Omk::Path& path);

// A read stream over every value of the repeatable key, in file order (room is made for
// 50, and more are taken); false after the script's report when the section is missing or
// a value does not parse.
bool CollectKeyValues(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
    ScriptKeyFragmentStreamEnumerator& values);

// The load called with a stream over each value of the repeatable key, in file order; the
// first failure stops. False after a report (MessengerError::kGeneralFailure) when the
// values cannot be collected or a load fails; what the earlier loads made stays.
template <typename Load>
bool LoadKeyValues(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key, Load load)
{
    ScriptKeyFragmentStreamEnumerator values;
    if (!CollectKeyValues(script, section, key, values))
        return MessengerError::Fail();
    for (FragmentStream& value : values.Streams()) {
        if (!load(value))
            return MessengerError::Fail();
    }
    return true;
}

// Opens the file that a script's name fragment names as the sound or movie of the engine,
// streamed, the file closed once the media is made. False after a report.
template <typename Media> bool OpenScriptMedia(Fragment const& name, Media& media, std::uint32_t engineId)
{
    Ravo::Omk::Path path;
    if (!FindScriptFile(name, path) || !media.Open(path, false, true, engineId))
        return MessengerError::Fail();
    return true;
}

// The loop setting of a "Loop" message: on without any argument, else its truth value, or
// "toggle" turning the current setting round.
bool LoopArgument(Fragment const& message, bool looping);

// The volume that a media control keeps: at most 255 (a negative value, taken as unsigned,
// too).
inline std::uint32_t ClampedVolume(std::uint32_t volume)
{
    return std::min<std::uint32_t>(volume, 255);
}

// The volume of a "Volume" message: its first argument, else the current volume.
std::uint32_t VolumeArgument(Fragment const& message, std::uint32_t volume);

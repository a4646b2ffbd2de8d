/*
 * Joins a step's file names to their base and brings the separators into one form.
 */
#include "product/bi/BuildingStep.h"

using Ravo::Omk::String;

String JoinGamePath(String const& base, String const& name)
{
    if (name.IsEmpty())
        return String();
    String joined(base);
    if (!joined.IsEmpty())
        joined += '/';
    joined += name;
    String result;
    char const* const characters = joined.CStr();
    for (std::uint32_t i = 0; i < joined.Length(); ++i) {
        char const character = characters[i] == '\\' ? '/' : characters[i];
        // Looks at the last character kept, so "game/" and "\x.bmp", joined as "game//\x.bmp",
        // give "game/x.bmp".
        if (character == '/' && !result.IsEmpty() && result.At(result.Length() - 1) == '/')
            continue;
        result += character;
    }
    return result;
}

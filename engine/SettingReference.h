#pragma once

#include "engine/Fragment.h"
#include "framework/core/String.h"

// A reference to a variable or user setting as messages write it, Key(Section): the
// argument's text is the key, the text of its first argument the section ("" without one).
struct SettingReference {
    explicit SettingReference(Fragment const& argument)
        : key(argument.Text().ToString())
        , section(argument.Children().empty() ? Ravo::Omk::String() : argument.Children().front().Text().ToString())
    {
    }

    Ravo::Omk::String key;
    Ravo::Omk::String section;
};

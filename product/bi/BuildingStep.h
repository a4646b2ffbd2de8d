#pragma once

#include "framework/core/String.h"

// One step of a building instruction: the file names of its element picture, its movie and
// the movie that leads on to the next step, each joined to the instruction's game key by
// JoinGamePath. An empty picture or transition name means the step has none.
struct BuildingStep {
    Ravo::Omk::String picture;
    Ravo::Omk::String movie;
    Ravo::Omk::String transition;
};

// The name after the base with one "/" between them (none for an empty base), every "\"
// turned into "/" and every run of "/" made one, so that the message syntax never reads
// "//" as a comment. An empty name gives the empty text, whatever the base.
Ravo::Omk::String JoinGamePath(Ravo::Omk::String const& base, Ravo::Omk::String const& name);

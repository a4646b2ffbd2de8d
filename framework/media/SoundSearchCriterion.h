#pragma once

#include "framework/core/ResourceSearchCriterion.h"

namespace Ravo::Omk {

class File;
class Path;

// What a Sound asks the sound system for: a file or a path to open or create (neither, for
// an empty new sound), and how the sound is to be held.
class SoundSearchCriterion : public ResourceSearchCriterion {
public:
    // A criterion for the sound system in plain search mode; nothing given.
    SoundSearchCriterion();

    // Not owned; null when not given. The file is used before the path.
    File const* file = nullptr;
    Path const* path = nullptr;
    // A new sound rather than an existing one.
    bool create = false;
    // The sound keeps its file open while it lives.
    bool keepFileOpen = false;
    // The sound plays from its file rather than from memory.
    bool streaming = false;
};

}

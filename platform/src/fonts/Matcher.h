#pragma once
// Finds the face file for a requested face name, weight and slant.

#include <string>
#include <string_view>

namespace plat::fonts {

struct FaceFile {
    std::string path;
    int index = 0;
    // What the face itself carries; a requested style it lacks is synthesised.
    bool bold = false;
    bool italic = false;
};

// "[fonts] <name> = <family>" substitutes the family first; fontconfig then matches the
// family with the weight and slant, and always finds some face where any is installed.
// An empty path when none is.
FaceFile MatchFace(std::string_view name, bool bold, bool italic);

}

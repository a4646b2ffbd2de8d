#pragma once

#include "framework/core/String.h"
#include "framework/core/TextHelpers.h"

namespace Ravo::Omk {

// The order of names (sections, keys, scripts, files and the like): case-insensitive, folding
// only A to Z. The named orders of the classes that keep names derive from it.
struct NameLess {
    bool operator()(String const& a, String const& b) const noexcept { return StringLessNoCase(a, b); }
};

}

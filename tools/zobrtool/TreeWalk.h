#pragma once

#include "framework/storage/Descriptor.h"

#include <functional>
#include <string>

namespace Ravo::Omk {
class Directory;
}

namespace ZobrTool {

// What a visit asks of the walk next.
enum class WalkStep { kDescend, kSkipChildren, kStop };

// Visits every entry below root in listing order, each folder before its entries: visit gets
// the entry's path below root ('/' between names), its depth (0 for root's own entries), the
// entry and the folder that lists it. The folders are opened one level at a time, with no
// recursion, so a deep tree needs no deep stack. False, with why, when a folder does not open
// or a visit stops the walk.
bool WalkTree(Ravo::Omk::Directory const& root,
              std::function<WalkStep(std::string const& path, int depth, Ravo::Omk::Descriptor const& entry,
                                     Ravo::Omk::Directory const& parent)> const& visit,
              std::string& why);

}

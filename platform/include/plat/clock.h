#pragma once
// The layer's seconds clock.

#include <cstdint>

namespace plat {

// Whole seconds on the layer's monotonic clock (or the virtual clock in tests). Unlike
// the C library's time() it never steps when the wall clock is set.
std::int64_t StdTime();

}

#pragma once
// The one clock of the layer: the monotonic clock, or a virtual clock that only
// tests (and Sleep) advance. The performance counter, timeGetTime, Sleep and the
// seconds clock all read it.

#include <cstdint>

namespace plat::clock {

// Nanoseconds since the clock's start.
std::uint64_t Now();
// True while the virtual clock is in use.
bool IsVirtual();
// Moves the virtual clock forward; nothing on the monotonic clock.
void Advance(std::uint64_t nanoseconds);

}

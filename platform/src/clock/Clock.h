#pragma once
// The one clock of the layer: the monotonic clock, or a virtual clock that only
// tests (and Sleep) advance. The performance counter, timeGetTime, Sleep and the
// seconds clock all read it.

#include <cstdint>
#include <functional>

namespace plat::clock {

// Nanoseconds since the clock's start.
std::uint64_t Now();
// True while the virtual clock is in use.
bool IsVirtual();
// Moves the virtual clock forward; nothing on the monotonic clock.
void Advance(std::uint64_t nanoseconds);

// Runs the listener after each move of the virtual clock, for the parts of the layer
// that keep its pace; one listener per owner, until removed.
void AddAdvanceListener(void const* owner, std::function<void()> listener);
void RemoveAdvanceListener(void const* owner);

}

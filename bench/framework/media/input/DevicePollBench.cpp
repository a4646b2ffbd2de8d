// Polling both input devices against SDL's own reads of the same state (DevicePollScene.h),
// under SDL's dummy video driver unless SDL_VIDEODRIVER names another. The dummy driver's
// pump costs next to nothing, so the ratio shows the devices' own work at its largest; the
// fair figure, where SDL reads real device state, is the Xvfb program's.
#include "bench/support/DevicePollScene.h"

#include <cstdlib>

namespace {

void PollBothDevices(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    DevicePoll::PollBothDevices(state);
}

BENCHMARK(PollBothDevices);

}

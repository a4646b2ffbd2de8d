// Polling both input devices against SDL's own reads of the same state (DevicePollScene.h)
// under SDL's X11 video driver on an Xvfb server, where SDL's pump reads the server's
// device state; tools/bench runs this program under xvfb-run.
#include "bench/support/DevicePollScene.h"

#include <cstdlib>

namespace {

void PollBothDevicesUnderX11(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    DevicePoll::PollBothDevices(state);
}

BENCHMARK(PollBothDevicesUnderX11);

}

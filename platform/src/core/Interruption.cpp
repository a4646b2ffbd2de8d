#include "core/Interruption.h"

#include <atomic>
#include <csignal>

namespace plat {

namespace {

// Set by the signal handler, so it must be lock-free.
std::atomic<bool> s_interrupted { false };
bool s_armed = false;
static_assert(std::atomic<bool>::is_always_lock_free);

void Mark(int)
{
    s_interrupted.store(true);
}

// Sets the action of both signals where they have the action `from`: a signal that the
// process was started ignoring (a job that a shell starts in the background ignores
// SIGINT) stays ignored, and only the layer's own handler is taken back.
void SetAction(void (*from)(int), void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (int const signal : { SIGINT, SIGTERM }) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == from)
            sigaction(signal, &action, nullptr);
    }
}

}

void ArmInterruptions()
{
    s_armed = true;
}

void CatchInterruptions()
{
    s_armed = false;
    // SA_RESETHAND: after the first signal the default action is back for the next one.
    // SA_RESTART: a blocking call that the signal interrupts goes on.
    SetAction(SIG_DFL, &Mark, SA_RESETHAND | SA_RESTART);
}

void ReleaseInterruptions()
{
    s_armed = false;
    SetAction(&Mark, SIG_DFL, 0);
    s_interrupted.store(false);
}

bool TakeInterruption()
{
    if (s_armed)
        CatchInterruptions();
    return s_interrupted.exchange(false);
}

}

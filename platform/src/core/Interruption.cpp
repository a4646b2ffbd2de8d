#include "core/Interruption.h"

#include <atomic>
#include <csignal>

namespace plat {

namespace {

// Set by the signal handler, so it must be lock-free.
std::atomic<bool> s_interrupted { false };
static_assert(std::atomic<bool>::is_always_lock_free);

void Mark(int)
{
    s_interrupted.store(true);
}

void SetAction(void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (int const signal : { SIGINT, SIGTERM })
        sigaction(signal, &action, nullptr);
}

}

void CatchInterruptions()
{
    // SA_RESETHAND: after the first signal the default action is back for the next one.
    // SA_RESTART: a blocking call that the signal interrupts goes on.
    SetAction(&Mark, SA_RESETHAND | SA_RESTART);
}

void ReleaseInterruptions()
{
    SetAction(SIG_DFL, 0);
    s_interrupted.store(false);
}

bool TakeInterruption()
{
    return s_interrupted.exchange(false);
}

}

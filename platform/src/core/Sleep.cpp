/*
 * Suspends the calling thread for a number of milliseconds, or just yields the processor when
 * given zero.
 */
#include <win32/kernel.h>

#include <cerrno>
#include <sched.h>
#include <time.h>

void WINAPI Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec remaining { static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L };
    // A signal ends nanosleep early and leaves the unslept time in remaining, so the loop
    // continues from there.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

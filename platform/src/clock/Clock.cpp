#include "clock/Clock.h"

#include "core/Settings.h"

#include <plat/clock.h>
#include <plat/test.h>
#include <win32/kernel.h>
#include <win32/mmsystem.h>

#include <cerrno>
#include <map>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>

namespace plat::clock {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t kPerformanceFrequency = 10'000'000;

struct State {
    bool isVirtual = false;
    std::uint64_t virtualNow = 0;
    std::uint32_t timeGetTimeOffset = 0;
    std::int64_t frequency = kPerformanceFrequency;
    bool failTimeBeginPeriod = false;
    // Open timeBeginPeriod requests by period.
    std::map<UINT, int> periodRequests;
};

State& Current()
{
    // Never destroyed (core/Process.h).
    static State& state = *new State;
    return state;
}

std::uint64_t MonotonicNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<std::uint64_t>(now.tv_nsec);
}

void Reset()
{
    auto& state = Current();
    state = State {};
    auto const& settings = Settings::Current();
    state.isVirtual = settings.GetFlag("clock", "virtual", false);
    // The offset is taken modulo 2^32, so that both 4294967280 and -16 name the same start.
    state.timeGetTimeOffset = static_cast<std::uint32_t>(settings.GetNumber("clock", "timegettime-offset", 0));
}

bool const s_registered = (RegisterReset(Reset), Reset(), true);

// Kept apart from the state, since the listeners' owners outlive a reset of the clock,
// and never destroyed, since owners may be static objects that go after it.
std::map<void const*, std::function<void()>>& AdvanceListeners()
{
    static auto& listeners = *new std::map<void const*, std::function<void()>>;
    return listeners;
}

}

std::uint64_t Now()
{
    auto const& state = Current();
    return state.isVirtual ? state.virtualNow : MonotonicNow();
}

bool IsVirtual()
{
    return Current().isVirtual;
}

void Advance(std::uint64_t nanoseconds)
{
    auto& state = Current();
    if (!state.isVirtual)
        return;
    state.virtualNow += nanoseconds;
    // A copy: a listener may add or remove listeners.
    auto const listeners = AdvanceListeners();
    for (auto const& [owner, listener] : listeners)
        listener();
}

void AddAdvanceListener(void const* owner, std::function<void()> listener)
{
    AdvanceListeners()[owner] = std::move(listener);
}

void RemoveAdvanceListener(void const* owner)
{
    AdvanceListeners().erase(owner);
}

}

namespace plat {

std::int64_t StdTime()
{
    return static_cast<std::int64_t>(clock::Now() / clock::kNanosecondsPerSecond);
}

namespace test {

void UseVirtualClock(bool on)
{
    auto& state = clock::Current();
    if (on && !state.isVirtual)
        state.virtualNow = 0;
    state.isVirtual = on;
}

void AdvanceClock(std::chrono::nanoseconds elapsed)
{
    if (elapsed.count() > 0)
        clock::Advance(static_cast<std::uint64_t>(elapsed.count()));
}

void SetPerformanceFrequency(std::int64_t countsPerSecond)
{
    clock::Current().frequency = countsPerSecond;
}

void FailTimeBeginPeriod(bool fail)
{
    clock::Current().failTimeBeginPeriod = fail;
}

int TimePeriodRequests()
{
    int open = 0;
    for (auto const& [period, count] : clock::Current().periodRequests)
        open += count;
    return open;
}

}

}

using plat::clock::Current;

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr)
        return FALSE;
    auto const frequency = Current().frequency;
    if (frequency <= 0) {
        count->QuadPart = 0;
        return FALSE;
    }
    // Split into whole seconds and the rest so that the product cannot overflow.
    std::uint64_t const now = plat::clock::Now();
    std::uint64_t const seconds = now / plat::clock::kNanosecondsPerSecond;
    std::uint64_t const rest = now % plat::clock::kNanosecondsPerSecond;
    auto const counts = seconds * static_cast<std::uint64_t>(frequency)
        + rest * static_cast<std::uint64_t>(frequency) / plat::clock::kNanosecondsPerSecond;
    count->QuadPart = static_cast<LONGLONG>(counts);
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr)
        return FALSE;
    auto const value = Current().frequency;
    frequency->QuadPart = value > 0 ? value : 0;
    return value > 0 ? TRUE : FALSE;
}

DWORD WINAPI timeGetTime()
{
    auto const milliseconds = plat::clock::Now() / plat::clock::kNanosecondsPerMillisecond;
    return static_cast<DWORD>(milliseconds) + Current().timeGetTimeOffset;
}

MMRESULT WINAPI timeBeginPeriod(UINT period)
{
    auto& state = Current();
    if (period < 1 || period > 1000 || state.failTimeBeginPeriod)
        return TIMERR_NOCANDO;
    ++state.periodRequests[period];
    return TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT period)
{
    auto& requests = Current().periodRequests;
    auto const found = requests.find(period);
    if (found == requests.end())
        return TIMERR_NOCANDO;
    if (--found->second == 0)
        requests.erase(found);
    return TIMERR_NOERROR;
}

namespace {

// Whether a child of this process runs and none has ended unseen. A program that polls
// another one for its end (or for its window) waits in real time then, so that it takes
// the polls that the other's run needs rather than moving the virtual clock without end.
bool AChildIsRunning()
{
    siginfo_t info {};
    // WNOWAIT: an ended child stays for the one who waits for it.
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void RealSleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec wait {};
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000L;
    // Resumes after a signal with the time that is left.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}

void WINAPI Sleep(DWORD milliseconds)
{
    if (!plat::clock::IsVirtual()) {
        RealSleep(milliseconds);
        return;
    }
    plat::clock::Advance(static_cast<std::uint64_t>(milliseconds) * plat::clock::kNanosecondsPerMillisecond);
    if (AChildIsRunning())
        RealSleep(milliseconds);
}

// Process and thread priorities as values the layer records and reads back. The scheduler
// is never touched: a real-time class on Linux needs privileges, and a busy loop at such a
// priority could starve the machine.

#include "core/Fail.h"
#include "core/Settings.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace {

HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

constexpr std::array<DWORD, 6> kClasses = {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
    ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS};
constexpr std::array<int, 7> kThreadPriorities = {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST,
    THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
    THREAD_PRIORITY_TIME_CRITICAL};

std::atomic<DWORD> s_priorityClass{NORMAL_PRIORITY_CLASS};
// A Reset puts every thread back to normal: a thread's value counts only when it was set
// since the generation it carries.
std::atomic<unsigned> s_generation{0};
thread_local int t_threadPriority = THREAD_PRIORITY_NORMAL;
thread_local unsigned t_threadGeneration = 0;

// How often each call was made, by its name and, for the setters, its value: a few
// counters, however long the program runs.
struct CallLog {
    std::mutex lock;
    std::map<std::string, std::size_t> counts;
};

CallLog& Calls()
{
    static CallLog log;
    return log;
}

void Record(std::string const& call)
{
    CallLog& log = Calls();
    std::lock_guard<std::mutex> const guard(log.lock);
    ++log.counts[call];
}

void ResetPriorities()
{
    s_priorityClass = NORMAL_PRIORITY_CLASS;
    ++s_generation;
    CallLog& log = Calls();
    std::lock_guard<std::mutex> const guard(log.lock);
    log.counts.clear();
}

bool const s_registered = (plat::RegisterReset(ResetPriorities), true);

}

HANDLE WINAPI GetCurrentProcess()
{
    return kCurrentProcess;
}

HANDLE WINAPI GetCurrentThread()
{
    return kCurrentThread;
}

DWORD WINAPI GetPriorityClass(HANDLE process)
{
    Record("GetPriorityClass");
    if (process != kCurrentProcess)
        return plat::Fail(ERROR_INVALID_HANDLE, DWORD(0));
    return s_priorityClass.load();
}

BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass)
{
    Record("SetPriorityClass(" + std::to_string(priorityClass) + ")");
    if (process != kCurrentProcess)
        return plat::Fail(ERROR_INVALID_HANDLE, FALSE);
    if (std::find(kClasses.begin(), kClasses.end(), priorityClass) == kClasses.end())
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    s_priorityClass = priorityClass;
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE thread)
{
    Record("GetThreadPriority");
    if (thread != kCurrentThread)
        return plat::Fail(ERROR_INVALID_HANDLE, THREAD_PRIORITY_ERROR_RETURN);
    return t_threadGeneration == s_generation.load() ? t_threadPriority : THREAD_PRIORITY_NORMAL;
}

BOOL WINAPI SetThreadPriority(HANDLE thread, int priority)
{
    Record("SetThreadPriority(" + std::to_string(priority) + ")");
    if (thread != kCurrentThread)
        return plat::Fail(ERROR_INVALID_HANDLE, FALSE);
    if (std::find(kThreadPriorities.begin(), kThreadPriorities.end(), priority) == kThreadPriorities.end())
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    t_threadPriority = priority;
    t_threadGeneration = s_generation.load();
    return TRUE;
}

namespace plat::test {

std::size_t PriorityCallCount(std::string const& call)
{
    CallLog& log = Calls();
    std::lock_guard<std::mutex> const guard(log.lock);
    auto const found = log.counts.find(call);
    return found == log.counts.end() ? 0 : found->second;
}

}

/*
 * Keeps a log of DirectDraw calls and, for each operation name, a queue of planted results, all
 * behind one mutex. FailDirectDrawCall fills a queue, TakeFault removes from its front when an
 * operation starts, and Logged appends the outcome that DirectDrawCalls later returns.
 */
#include "ddraw/CallLog.h"

#include "core/Settings.h"

#include <plat/test.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plat::ddraw {

namespace {

// Surfaces are locked and blitted from any thread, so every use of the log holds its lock.
struct Log {
    std::mutex mutex;
    std::vector<test::DirectDrawCall> calls;
    std::map<std::string, std::deque<HRESULT>> faults;
};

Log& TheLog()
{
    // Never destroyed (core/Process.h).
    static Log& log = *new Log;
    return log;
}

// Registration happens during static initialization. A reset also discards planted faults, so
// tests plant them after it.
bool const s_registered = (RegisterReset([] {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    log.calls.clear();
    log.faults.clear();
}),
    true);

}

std::optional<HRESULT> TakeFault(char const* operation)
{
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    auto& faults = log.faults;
    auto const found = faults.find(operation);
    // A used-up queue stays in the map, so an empty one has to count as no fault.
    if (found == faults.end() || found->second.empty())
        return std::nullopt;
    HRESULT const result = found->second.front();
    found->second.pop_front();
    return result;
}

HRESULT Logged(char const* operation, HRESULT result, DWORD flags, RECT const* destination, RECT const* source)
{
    // Only tests read the log; a program would let it grow for ever.
    if (!TestRun())
        return result;
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    // A missing rectangle is recorded as all zeros.
    log.calls.push_back(test::DirectDrawCall { operation, flags, destination != nullptr ? *destination : RECT {},
        source != nullptr ? *source : RECT {}, result });
    return result;
}

}

namespace plat::test {

std::vector<DirectDrawCall> DirectDrawCalls()
{
    auto& log = ddraw::TheLog();
    std::lock_guard lock(log.mutex);
    // The copy is made under the lock, so the caller can read it while other threads go on
    // logging.
    return log.calls;
}

void ClearDirectDrawCalls()
{
    auto& log = ddraw::TheLog();
    std::lock_guard lock(log.mutex);
    log.calls.clear();
}

void FailDirectDrawCall(std::string const& operation, HRESULT result, int count)
{
    auto& log = ddraw::TheLog();
    std::lock_guard lock(log.mutex);
    auto& planted = log.faults[operation];
    // New faults queue behind those already planted for the operation; a count of zero or less
    // adds none.
    for (int i = 0; i < count; ++i)
        planted.push_back(result);
}

}

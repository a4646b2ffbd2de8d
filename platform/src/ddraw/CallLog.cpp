#include "ddraw/CallLog.h"

#include "core/Settings.h"

#include <plat/test.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace plat::ddraw {

namespace {

struct Log {
    std::vector<test::DirectDrawCall> calls;
    std::map<std::string, std::deque<HRESULT>> faults;
};

Log& TheLog()
{
    // Never destroyed (core/Process.h).
    static Log& log = *new Log;
    return log;
}

bool const s_registered = (RegisterReset([] { TheLog() = Log {}; }), true);

}

std::optional<HRESULT> TakeFault(char const* operation)
{
    auto& faults = TheLog().faults;
    auto const found = faults.find(operation);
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
    TheLog().calls.push_back(test::DirectDrawCall { operation, flags, destination != nullptr ? *destination : RECT {},
        source != nullptr ? *source : RECT {}, result });
    return result;
}

}

namespace plat::test {

std::vector<DirectDrawCall> DirectDrawCalls()
{
    return ddraw::TheLog().calls;
}

void ClearDirectDrawCalls()
{
    ddraw::TheLog().calls.clear();
}

void FailDirectDrawCall(std::string const& operation, HRESULT result, int count)
{
    auto& planted = ddraw::TheLog().faults[operation];
    for (int i = 0; i < count; ++i)
        planted.push_back(result);
}

}

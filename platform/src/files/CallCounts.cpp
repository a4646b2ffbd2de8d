#include "files/CallCounts.h"

#include "core/Settings.h"

#include <string>
#include <unordered_map>

namespace plat::files {

namespace {

struct Counts {
    static Counts& Current()
    {
        static Counts counts;
        return counts;
    }
    std::unordered_map<std::string, std::size_t> calls;

private:
    Counts()
    {
        RegisterReset([] { Current().calls.clear(); });
    }
};

}

void CountCall(std::string_view function)
{
    ++Counts::Current().calls[std::string(function)];
}

std::size_t CallCount(std::string_view function)
{
    auto const& calls = Counts::Current().calls;
    auto const found = calls.find(std::string(function));
    return found != calls.end() ? found->second : 0;
}

}

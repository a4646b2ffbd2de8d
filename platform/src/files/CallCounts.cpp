/*
 * Keeps one table of call counts by function name, which CountCall raises and CallCount reads. It
 * is made on first use and registers its own clearing for resets.
 */
#include "files/CallCounts.h"

#include "core/Settings.h"

#include <functional>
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
    // Found by the name's view, so that counting a call makes no text.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    // Lookup by string_view needs both the transparent hash and the transparent std::equal_to<>.
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> calls;

private:
    Counts()
    {
        RegisterReset([] { Current().calls.clear(); });
    }
};

}

void CountCall(std::string_view function)
{
    auto& calls = Counts::Current().calls;
    // The name is copied into a string only on its first call; an unknown name reads as 0 in
    // CallCount.
    if (auto const found = calls.find(function); found != calls.end())
        ++found->second;
    else
        calls.emplace(function, 1);
}

std::size_t CallCount(std::string_view function)
{
    auto const& calls = Counts::Current().calls;
    auto const found = calls.find(function);
    return found != calls.end() ? found->second : 0;
}

}

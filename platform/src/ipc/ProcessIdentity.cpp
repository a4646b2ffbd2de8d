#include "ipc/ProcessIdentity.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace plat::ipc {

std::optional<std::uint64_t> StartTimeOf(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    // The command name in parentheses may hold blanks and parentheses itself: the fields
    // follow the last ')'. Then come the state (field 3) and, as field 22, the start time.
    auto const close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    fields >> state;
    if (state.empty() || state == "Z" || state == "X" || state == "x")
        return std::nullopt;
    std::string field;
    for (int index = 4; index < 22 && (fields >> field); ++index) {
    }
    std::uint64_t start = 0;
    if (!(fields >> start))
        return std::nullopt;
    return start;
}

bool IsSameProcess(pid_t pid, std::uint64_t startTime)
{
    auto const start = StartTimeOf(pid);
    return start && *start == startTime;
}

}

#include "ipc/ProcessIdentity.h"

#include "core/Settings.h"

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sstream>
#include <string>

namespace plat::ipc {

std::optional<std::uint64_t> StartTimeOf(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    int const descriptor = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    char text[1024];
    ssize_t const got = read(descriptor, text, sizeof text - 1);
    close(descriptor);
    if (got <= 0)
        return std::nullopt;
    std::string const line(text, static_cast<std::size_t>(got));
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

namespace {

// A process once found to be the one of its start time is held by a descriptor of its
// own (a pidfd), which stays that process's whatever becomes of its id and reads as
// ready once it has ended: looking again costs one poll instead of reading /proc.
struct KnownProcess {
    std::uint64_t startTime = 0;
    int descriptor = -1;
};

std::map<pid_t, KnownProcess>& KnownProcesses()
{
    static std::map<pid_t, KnownProcess> known;
    static bool const registered = (RegisterReset([] {
        for (auto const& [pid, process] : KnownProcesses())
            close(process.descriptor);
        KnownProcesses().clear();
    }),
        true);
    (void)registered;
    return known;
}

bool HasEnded(int descriptor)
{
    pollfd ended { descriptor, POLLIN, 0 };
    return poll(&ended, 1, 0) != 0;
}

}

bool IsSameProcess(pid_t pid, std::uint64_t startTime)
{
    auto& known = KnownProcesses();
    if (auto const found = known.find(pid); found != known.end()) {
        bool const same = found->second.startTime == startTime;
        if (!HasEnded(found->second.descriptor))
            return same;
        close(found->second.descriptor);
        known.erase(found);
        if (same)
            return false;
    }
    auto const start = StartTimeOf(pid);
    if (!start || *start != startTime)
        return false;
    int const descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0)
        return true;
    // The id may have gone to another process between the read and the descriptor: the
    // start time is read again while the descriptor holds the process.
    if (StartTimeOf(pid) != start || HasEnded(descriptor)) {
        close(descriptor);
        return false;
    }
    known[pid] = KnownProcess { startTime, descriptor };
    return true;
}

}

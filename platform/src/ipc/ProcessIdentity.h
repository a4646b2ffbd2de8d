#pragma once
// What tells a running process from an earlier one of the same id: the time it started,
// in clock ticks since boot, as the system gives it in /proc/<pid>/stat.

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace plat::ipc {

// The start time of a live process; nothing for a process that has ended (a zombie
// included) or that does not exist.
std::optional<std::uint64_t> StartTimeOf(pid_t pid);

// True when the process of the id is alive and is the one that started at the time.
bool IsSameProcess(pid_t pid, std::uint64_t startTime);

}

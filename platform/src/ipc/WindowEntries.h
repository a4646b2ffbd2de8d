#pragma once
// The entries of the top-level windows that other programs may find: one small file per
// window, "w<pid>-<window>" in <runtime>/windows/, holding the owner's id and start
// time, the window's class, title and state. An entry is written whole under another
// name and renamed, so that a reader never sees half of one; it goes when the window is
// destroyed or the process ends. An entry whose process has ended, or whose id now
// belongs to another process, is no window: readers remove it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace plat::ipc {

struct WindowEntry {
    pid_t pid = 0;
    std::uint64_t startTime = 0;
    // The owner's own handle of the window.
    std::uint32_t window = 0;
    std::string className;
    // In the ANSI code page.
    std::string title;
    bool visible = false;
    bool enabled = true;
};

// Writes or rewrites this process's entry of a window; false when it cannot (reported).
bool Publish(std::uint32_t window, std::string_view className, std::string_view title, bool visible, bool enabled);
void Withdraw(std::uint32_t window);
// Removes every entry of this process.
void WithdrawAll();

// The first entry of a live process other than this one that the test accepts (in no
// particular order), or nothing. Entries found stale on the way are removed.
std::optional<WindowEntry> FindOtherEntry(std::function<bool(WindowEntry const&)> const& accept);
// The entry of a window of another process while that process lives.
std::optional<WindowEntry> FindEntry(pid_t pid, std::uint32_t window);

// The entry file's text, and the entry of such a text (nothing when it is not one).
std::string FormatEntry(WindowEntry const& entry);
std::optional<WindowEntry> ParseEntry(std::string_view text);

}

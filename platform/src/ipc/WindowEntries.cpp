/*
 * Publishes this process's windows as small files in a shared folder and finds the windows that
 * other processes published there. Publish formats an entry, writes it under a temporary name and
 * renames it into place; a search lists the folder, parses the files and checks the owning process
 * only for an entry the caller accepts. The published set and the cached listing are process-wide,
 * are emptied through Reset callbacks, and are both tied to a process id so that a forked child
 * does not use its parent's.
 */
#include "ipc/WindowEntries.h"

#include "core/NewFile.h"
#include "core/Settings.h"
#include "ipc/ProcessIdentity.h"
#include "ipc/RuntimeFolders.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <set>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::ipc {

namespace {

constexpr std::string_view kFirstLine = "vorlund window entry 1";
// No entry of a window is larger: a longer file is not one.
constexpr off_t kMaxEntryBytes = 64 * 1024;

struct EntriesState {
    std::set<std::uint32_t> published;
    // Where they were published: the settings may name another runtime folder since.
    std::string folder;
    // Zero before the first use, which no process has as its id, so the first call of State fills
    // in the owner and its start time.
    pid_t owner = 0;
    std::uint64_t startTime = 0;
};

EntriesState& State()
{
    // Constructed before the exit handler is registered: exit undoes things in reverse order, so
    // WithdrawAll still finds a live set.
    static EntriesState state;
    static bool const registered = [] {
        RegisterReset(WithdrawAll);
        std::atexit(WithdrawAll);
        return true;
    }();
    (void)registered;
    // A child made by fork has none of its parent's windows.
    if (state.owner != getpid()) {
        // Only the set is emptied. The files stay, since they belong to the parent, which may
        // still be running.
        state.published.clear();
        state.owner = getpid();
        state.startTime = StartTimeOf(state.owner).value_or(0);
    }
    return state;
}

// Process 1234 and window 0x1A2 give "w1234-1a2": the id in decimal, the window in lower-case hex.
// ReadEntry compares file names with this text and IsLive removes files by it, so writers and
// readers must agree on the form.
std::string EntryName(pid_t pid, std::uint32_t window)
{
    char name[48];
    std::snprintf(name, sizeof name, "w%d-%x", static_cast<int>(pid), window);
    return name;
}

// Control characters and backslashes as \xNN, so that each field stays one line.
std::string Escape(std::string_view text)
{
    std::string escaped;
    // Taken as unsigned, so that bytes from 0x80 up are kept as they are instead of comparing as
    // negative and being escaped. A newline becomes \x0A and a backslash \x5C.
    for (unsigned char const c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            escaped += code;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

// Undoes Escape; a backslash that does not begin a whole \xNN makes the text invalid.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        unsigned value = 0;
        // The escape needs three more characters after the backslash. In "\x5C" the index 0 + 3 is
        // below the size 4; in "\x5" it equals the size 3 and is refused.
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return std::nullopt;
        auto const [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
        // from_chars stops at the first character that is no digit, so "\x4g" parses as 4 but ends
        // too early and is refused here.
        if (error != std::errc {} || end != text.data() + i + 4)
            return std::nullopt;
        plain += static_cast<char>(value);
        i += 3;
    }
    return plain;
}

// The whole text must be the number: empty text, trailing characters and values too large for T
// all fail. A signed T accepts a minus, hence the separate range check on the pid.
template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10)
{
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc {} && end == text.data() + text.size();
}

std::optional<std::string> ReadSmallFile(std::string const& path)
{
    // O_NOFOLLOW refuses a symbolic link in place of the file.
    int const descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<std::string> text;
    // Asked of the open descriptor, not the path, so the type and size are those of the file that
    // is then read.
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxEntryBytes) {
        std::string content(static_cast<std::size_t>(status.st_size), '\0');
        if (read(descriptor, content.data(), content.size()) == static_cast<ssize_t>(content.size()))
            text = std::move(content);
    }
    close(descriptor);
    return text;
}

// The entry of a file, whether its process lives or not.
std::optional<WindowEntry> ReadEntry(std::string const& folder, std::string const& name)
{
    auto const text = ReadSmallFile(folder + "/" + name);
    auto entry = text ? ParseEntry(*text) : std::nullopt;
    // The name must match the content, because IsLive later rebuilds the name from the entry to
    // remove it: a copy under another name must not lead to the wrong file.
    if (!entry || EntryName(entry->pid, entry->window) != name)
        return std::nullopt;
    return entry;
}

// Lists the entries of other processes, unless the listing is current. Every change of an
// entry (made, renamed over, removed) changes the folder's time, so the listing is read
// again only then, or when it was read so soon after a change that the folder's time,
// which moves by the kernel's tick, might not show the next one.
struct Listing {
    std::string folder;
    // The process that listed them: a child made by fork has other entries of others.
    pid_t owner = 0;
    // Tells a folder that was removed and made again under the same path from the one listed.
    ino_t inode = 0;
    timespec modified {};
    timespec listedAt {};
    std::vector<WindowEntry> entries;
};

constexpr long long kTimeTickNanoseconds = 20'000'000;

long long Nanoseconds(timespec const& time)
{
    return static_cast<long long>(time.tv_sec) * 1'000'000'000LL + time.tv_nsec;
}

Listing& TheListing()
{
    static Listing listing;
    static bool const registered = (RegisterReset([] { TheListing() = {}; }), true);
    (void)registered;
    return listing;
}

void ListOtherEntries(std::string const& folder)
{
    auto& listing = TheListing();
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) {
        listing = {};
        return;
    }
    // With the 20 ms tick, a folder changed at 5.000 s and listed at 5.010 s is listed again, as
    // 5.020 is not before 5.010. Listed at 5.030 s, it stays current until its time changes.
    bool const current = listing.folder == folder && listing.owner == getpid() && listing.inode == status.st_ino
        && Nanoseconds(listing.modified) == Nanoseconds(status.st_mtim)
        && Nanoseconds(status.st_mtim) + kTimeTickNanoseconds < Nanoseconds(listing.listedAt);
    if (current)
        return;
    // The folder's time was read before the files are, and the clock is too. A change made during
    // the reading therefore gives the folder a newer time or falls within the tick, and the next
    // search lists again.
    listing = Listing { folder, getpid(), status.st_ino, status.st_mtim, {}, {} };
    clock_gettime(CLOCK_REALTIME, &listing.listedAt);
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return;
    // This process's own entries begin with "w<pid>-".
    std::string own = EntryName(getpid(), 0);
    // "w1234-0" loses its last digit and becomes "w1234-". The dash stays, so process 123 does not
    // take the files of process 1234 for its own.
    own.pop_back();
    while (dirent const* item = readdir(directory)) {
        std::string const name = item->d_name;
        // The test for 'w' also passes over ".", ".." and the temporary files of Publish, whose
        // names begin with a dot.
        if (name.size() < 2 || name[0] != 'w' || name.compare(0, own.size(), own) == 0)
            continue;
        if (auto entry = ReadEntry(folder, name))
            listing.entries.push_back(std::move(*entry));
    }
    closedir(directory);
}

// True when the entry's process lives; a stale entry is removed.
bool IsLive(std::string const& folder, WindowEntry const& entry)
{
    if (IsSameProcess(entry.pid, entry.startTime))
        return true;
    // The removal changes the folder's time, so the next search reads the folder again.
    unlink((folder + "/" + EntryName(entry.pid, entry.window)).c_str());
    return false;
}

}

// One key=value line per field after the first line. The closing newline is required, as
// ParseEntry refuses a last line without one.
std::string FormatEntry(WindowEntry const& entry)
{
    std::string text(kFirstLine);
    auto const field = [&text](char const* key, std::string const& value) {
        text.append("\n").append(key).append("=").append(value);
    };
    field("pid", std::to_string(entry.pid));
    field("start", std::to_string(entry.startTime));
    field("window", std::to_string(entry.window));
    field("class", Escape(entry.className));
    field("title", Escape(entry.title));
    field("visible", entry.visible ? "1" : "0");
    field("enabled", entry.enabled ? "1" : "0");
    return text.append("\n");
}

// Accepts the fields in any order, but each exactly once and no others.
std::optional<WindowEntry> ParseEntry(std::string_view text)
{
    WindowEntry entry;
    std::set<std::string_view> fields;
    bool first = true;
    while (!text.empty()) {
        auto const end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        auto const line = text.substr(0, end);
        text = text.substr(end + 1);
        if (first) {
            if (line != kFirstLine)
                return std::nullopt;
            first = false;
            continue;
        }
        // Split at the first '=', so a title may hold more of them.
        auto const equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        auto const key = line.substr(0, equals);
        auto const value = line.substr(equals + 1);
        // Stays false for an unknown key, which makes the whole text invalid.
        bool good = false;
        if (key == "pid") {
            good = ParseNumber(value, entry.pid) && entry.pid > 0;
        } else if (key == "start") {
            good = ParseNumber(value, entry.startTime);
        } else if (key == "window") {
            good = ParseNumber(value, entry.window) && entry.window != 0;
        } else if (key == "class" || key == "title") {
            auto plain = Unescape(value);
            good = plain.has_value();
            if (good)
                (key == "class" ? entry.className : entry.title) = std::move(*plain);
        } else if (key == "visible" || key == "enabled") {
            good = value == "0" || value == "1";
            (key == "visible" ? entry.visible : entry.enabled) = value == "1";
        }
        if (!good || !fields.insert(key).second)
            return std::nullopt;
    }
    // Unknown and repeated keys were refused above, so seven fields means that none is missing.
    // Empty text never clears the first flag and fails here too.
    if (first || fields.size() != 7)
        return std::nullopt;
    return entry;
}

bool Publish(std::uint32_t window, std::string_view className, std::string_view title, bool visible, bool enabled)
{
    auto& state = State();
    auto const folder = PrivateRuntimeFolder("windows");
    if (!folder)
        return false;
    WindowEntry const entry { state.owner, state.startTime, window, std::string(className), std::string(title), visible, enabled };
    std::string const text = FormatEntry(entry);
    std::string const name = EntryName(state.owner, window);
    std::string const temporary = *folder + "/." + name + ".tmp";
    int const descriptor = CreateNewFile(temporary, ExistingName::Replace);
    // The mode is set explicitly, and a short write counts as a failure, so a partial entry is not
    // renamed into place.
    bool written = descriptor >= 0 && fchmod(descriptor, 0600) == 0
        && write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (descriptor >= 0)
        close(descriptor);
    written = written && rename(temporary.c_str(), (*folder + "/" + name).c_str()) == 0;
    if (!written) {
        std::fprintf(stderr, "platform: the window entry %s cannot be written: %s\n", name.c_str(), std::strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    // Recorded only after the rename, with the folder used, so that Withdraw looks for the file
    // where it was put.
    state.published.insert(window);
    state.folder = *folder;
    return true;
}

void Withdraw(std::uint32_t window)
{
    auto& state = State();
    // A window that this process has not published is ignored, and no file is touched.
    if (state.published.erase(window) != 0)
        unlink((state.folder + "/" + EntryName(state.owner, window)).c_str());
}

void WithdrawAll()
{
    // Going through State first matters in a forked child: its set is emptied there, so its exit
    // removes none of the parent's files.
    auto& state = State();
    for (std::uint32_t const window : state.published)
        unlink((state.folder + "/" + EntryName(state.owner, window)).c_str());
    state.published.clear();
}

std::optional<WindowEntry> FindOtherEntry(std::function<bool(WindowEntry const&)> const& accept)
{
    auto const folder = PrivateRuntimeFolder("windows");
    if (!folder)
        return std::nullopt;
    // Only an entry that is wanted is checked for its process; a stale one leaves the
    // listing with its file.
    ListOtherEntries(*folder);
    auto& entries = TheListing().entries;
    // Erasing moves the next entry to index i, so i advances only past an entry that was not
    // wanted.
    for (std::size_t i = 0; i < entries.size();) {
        if (!accept(entries[i])) {
            ++i;
        } else if (IsLive(*folder, entries[i])) {
            return entries[i];
        } else {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return std::nullopt;
}

std::optional<WindowEntry> FindEntry(pid_t pid, std::uint32_t window)
{
    // This process's own windows are not found, as the listing leaves them out.
    return FindOtherEntry([&](WindowEntry const& entry) { return entry.pid == pid && entry.window == window; });
}

}

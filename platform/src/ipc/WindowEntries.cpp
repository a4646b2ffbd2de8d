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
#include <set>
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
    pid_t owner = 0;
    std::uint64_t startTime = 0;
};

EntriesState& State()
{
    static EntriesState state;
    static bool const registered = [] {
        RegisterReset(WithdrawAll);
        std::atexit(WithdrawAll);
        return true;
    }();
    (void)registered;
    // A child made by fork has none of its parent's windows.
    if (state.owner != getpid()) {
        state.published.clear();
        state.owner = getpid();
        state.startTime = StartTimeOf(state.owner).value_or(0);
    }
    return state;
}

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

std::optional<std::string> Unescape(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return std::nullopt;
        auto const [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
        if (error != std::errc {} || end != text.data() + i + 4)
            return std::nullopt;
        plain += static_cast<char>(value);
        i += 3;
    }
    return plain;
}

template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10)
{
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc {} && end == text.data() + text.size();
}

std::optional<std::string> ReadSmallFile(std::string const& path)
{
    int const descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<std::string> text;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxEntryBytes) {
        std::string content(static_cast<std::size_t>(status.st_size), '\0');
        if (read(descriptor, content.data(), content.size()) == static_cast<ssize_t>(content.size()))
            text = std::move(content);
    }
    close(descriptor);
    return text;
}

// The entry of a file when its process lives; a stale entry is removed.
std::optional<WindowEntry> LiveEntry(std::string const& folder, std::string const& name)
{
    std::string const path = folder + "/" + name;
    auto const text = ReadSmallFile(path);
    if (!text)
        return std::nullopt;
    auto entry = ParseEntry(*text);
    if (!entry || EntryName(entry->pid, entry->window) != name)
        return std::nullopt;
    if (!IsSameProcess(entry->pid, entry->startTime)) {
        unlink(path.c_str());
        return std::nullopt;
    }
    return entry;
}

}

std::string FormatEntry(WindowEntry const& entry)
{
    return std::string(kFirstLine) + "\npid=" + std::to_string(entry.pid) + "\nstart=" + std::to_string(entry.startTime)
        + "\nwindow=" + std::to_string(entry.window) + "\nclass=" + Escape(entry.className)
        + "\ntitle=" + Escape(entry.title) + "\nvisible=" + (entry.visible ? "1" : "0")
        + "\nenabled=" + (entry.enabled ? "1" : "0") + "\n";
}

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
        auto const equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        auto const key = line.substr(0, equals);
        auto const value = line.substr(equals + 1);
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
    state.published.insert(window);
    state.folder = *folder;
    return true;
}

void Withdraw(std::uint32_t window)
{
    auto& state = State();
    if (state.published.erase(window) != 0)
        unlink((state.folder + "/" + EntryName(state.owner, window)).c_str());
}

void WithdrawAll()
{
    auto& state = State();
    for (std::uint32_t const window : state.published)
        unlink((state.folder + "/" + EntryName(state.owner, window)).c_str());
    state.published.clear();
}

std::vector<WindowEntry> OtherEntries()
{
    std::vector<WindowEntry> entries;
    auto const folder = PrivateRuntimeFolder("windows");
    if (!folder)
        return entries;
    DIR* directory = opendir(folder->c_str());
    if (directory == nullptr)
        return entries;
    std::string own = "w";
    own += std::to_string(getpid());
    own += '-';
    while (dirent const* item = readdir(directory)) {
        std::string const name = item->d_name;
        if (name.size() < 2 || name[0] != 'w' || name.compare(0, own.size(), own) == 0)
            continue;
        if (auto entry = LiveEntry(*folder, name))
            entries.push_back(std::move(*entry));
    }
    closedir(directory);
    return entries;
}

std::optional<WindowEntry> FindEntry(pid_t pid, std::uint32_t window)
{
    auto const folder = PrivateRuntimeFolder("windows");
    if (!folder)
        return std::nullopt;
    return LiveEntry(*folder, EntryName(pid, window));
}

}

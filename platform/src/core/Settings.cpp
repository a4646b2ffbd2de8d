/*
 * Parses ini-style text into a list of groups and answers lookups from it, and also holds the
 * runtime folder rules, the test flag and the list of module reset functions. Load or
 * LoadFromEnvironment fills the one shared Settings object; Get scans its groups, and GetNumber
 * and GetFlag convert what Get returns. The runtime folder's path depends on both the settings and
 * the test flag, so these must be in place before MakeRuntimeFolder runs.
 */
#include "core/Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view text)
{
    auto const blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The list is a local static so that it exists on first use: modules register during static
// initialization, when the order between source files is not fixed.
std::vector<void (*)()>& ResetFunctions()
{
    static std::vector<void (*)()> functions;
    return functions;
}

}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

Settings& Settings::Current()
{
    // Never destroyed (core/Process.h).
    static Settings& settings = *new Settings;
    return settings;
}

bool Settings::Load(std::string_view text)
{
    m_groups.clear();
    // An unnamed group comes first, so entries ahead of any header have a home and m_groups.back()
    // is valid from the start.
    m_groups.push_back({ {}, {} });
    bool clean = true;
    while (!text.empty()) {
        auto const end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);

        // The cut is made wherever the character stands, so a value cannot contain ';' or '#': "a
        // = b#c" stores "b".
        if (auto const comment = line.find_first_of(";#"); comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = Trim(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                clean = false;
                continue;
            }
            // The front is '[' and the back is ']', so the line has at least two characters and
            // size() - 2 cannot wrap; "[]" gives an empty name.
            m_groups.push_back({ std::string(Trim(line.substr(1, line.size() - 2))), {} });
            continue;
        }
        auto const equals = line.find('=');
        if (equals == std::string_view::npos) {
            clean = false;
            continue;
        }
        // Only the first '=' splits the line: "a = b = c" gives the key "a" and the value "b = c".
        m_groups.back().entries.emplace_back(std::string(Trim(line.substr(0, equals))),
            std::string(Trim(line.substr(equals + 1))));
    }
    return clean;
}

bool Settings::LoadFromEnvironment()
{
    char const* file = std::getenv("VORLUND_PLATFORM");
    if (file == nullptr || *file == '\0') {
        // Loading empty text drops values from an earlier load, so lookups return their fallbacks.
        Load({});
        return true;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "platform: cannot read the settings file %s\n", file);
        Load({});
        return false;
    }
    std::stringstream content;
    content << stream.rdbuf();
    // Malformed lines only cause a warning; the result is still true because the file was read.
    if (!Load(content.str()))
        std::fprintf(stderr, "platform: malformed lines skipped in %s\n", file);
    return true;
}

std::string Settings::Get(std::string_view section, std::string_view key, std::string_view fallback) const
{
    // A later entry overrides an earlier one.
    std::string const* found = nullptr;
    for (auto const& group : m_groups) {
        if (!EqualNoCase(group.name, section))
            continue;
        for (auto const& [name, value] : group.entries) {
            if (EqualNoCase(name, key))
                found = &value;
        }
    }
    // A key that is present with an empty value returns the empty string, not the fallback.
    return found ? *found : std::string(fallback);
}

long Settings::GetNumber(std::string_view section, std::string_view key, long fallback) const
{
    auto const text = Get(section, key);
    // A missing key and an empty value look the same here, and both give the fallback.
    if (text.empty())
        return fallback;
    char* end = nullptr;
    // Base 0 lets the prefix choose the radix: "0x10" is 16 and "010" is 8. Trailing characters,
    // as in "12ab", give the fallback, while a number too large for long comes back clamped by
    // strtol.
    long const value = std::strtol(text.c_str(), &end, 0);
    return *end == '\0' ? value : fallback;
}

bool Settings::GetFlag(std::string_view section, std::string_view key, bool fallback) const
{
    auto const text = Get(section, key);
    if (EqualNoCase(text, "true") || EqualNoCase(text, "yes") || text == "1" || EqualNoCase(text, "on"))
        return true;
    if (EqualNoCase(text, "false") || EqualNoCase(text, "no") || text == "0" || EqualNoCase(text, "off"))
        return false;
    return fallback;
}

Settings::Entries Settings::Section(std::string_view section) const
{
    Entries entries;
    for (auto const& group : m_groups) {
        // Sections that share a name are joined, and repeated keys all stay in the result; unlike
        // Get, this does not let the last one win.
        if (EqualNoCase(group.name, section))
            entries.insert(entries.end(), group.entries.begin(), group.entries.end());
    }
    return entries;
}

namespace {

bool s_testRun = false;

}

bool TestRun()
{
    return s_testRun;
}

void SetTestRun()
{
    // Nothing sets the flag back, so a process stays a test run until it ends.
    s_testRun = true;
}

namespace {

std::string SharedRuntimeFolder()
{
    char const* temporary = std::getenv("TMPDIR");
    std::string const folder = (temporary != nullptr && *temporary != '\0') ? temporary : "/tmp";
    return folder + "/vorlund-" + std::to_string(getuid());
}

// The folder of this test process, made by it and removed when it ends.
std::string s_testFolder;
pid_t s_testFolderOwner = 0;

void RemoveTestFolder()
{
    // A forked child inherits both the path and the exit handler; the process id check keeps its
    // exit from deleting the parent's folder.
    if (s_testFolderOwner != getpid() || s_testFolder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(s_testFolder, ignored);
}

}

std::string RuntimeFolder()
{
    auto folder = Settings::Current().Get("runtime", "dir");
    if (!folder.empty())
        return folder;
    if (!TestRun())
        return SharedRuntimeFolder();
    // Under test each process has a runtime folder of its own, so that tests running side
    // by side never find each other's windows, mutexes or registry.
    return SharedRuntimeFolder() + "/test-" + std::to_string(getpid());
}

bool MakeRuntimeFolder()
{
    std::string const folder = RuntimeFolder();
    // A configured folder is used as it is, even under test, and is not recorded for removal at
    // exit.
    if (!Settings::Current().Get("runtime", "dir").empty() || !TestRun())
        return MakePrivateFolder(folder);
    // mkdir creates one level only, so the shared parent has to come before the test's own folder.
    if (!MakePrivateFolder(SharedRuntimeFolder()) || !MakePrivateFolder(folder))
        return false;
    if (s_testFolderOwner != getpid()) {
        // The static registers the handler once per process; a forked child inherits it and only
        // needs to record its own folder and id.
        static bool const registered = (std::atexit(RemoveTestFolder), true);
        (void)registered;
        s_testFolder = folder;
        s_testFolderOwner = getpid();
    }
    return true;
}

bool MakePrivateFolder(std::string const& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // The checks and the mode change go through one descriptor, so they all concern the same
    // folder even if the path is replaced meanwhile.
    int const descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status {};
    bool const mine = fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
    // A folder that others could write may already hold what they put there.
    bool const keptToItself = mine && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    // Mode 0755 has no foreign write bits and is narrowed to 0700; mode 0775 has already failed on
    // the group write bit.
    bool const private_ = keptToItself && ((status.st_mode & 077) == 0 || fchmod(descriptor, 0700) == 0);
    close(descriptor);
    return private_;
}

void RegisterReset(void (*reset)())
{
    ResetFunctions().push_back(reset);
}

void ResetAllModules()
{
    // Functions run in the order of registration. None may register another from here, since
    // growing the vector would invalidate this loop.
    for (auto* reset : ResetFunctions())
        reset();
}

}

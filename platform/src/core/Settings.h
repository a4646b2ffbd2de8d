#pragma once
// The layer's settings: one ini-style file named by the environment variable
// VORLUND_PLATFORM, with built-in defaults for every value (see the README).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class Settings {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    static Settings& Current();

    // Replaces every value by those of the text; lines "[section]", "key = value",
    // and comments from ';' or '#'. Returns false (keeping what parsed) on a bad line.
    bool Load(std::string_view text);
    // Loads the file named by VORLUND_PLATFORM, when set; false when it cannot be read.
    bool LoadFromEnvironment();

    // The value of a key, sections and keys compared without regard to case.
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    long GetNumber(std::string_view section, std::string_view key, long fallback) const;
    bool GetFlag(std::string_view section, std::string_view key, bool fallback) const;
    // Every key of a section in file order.
    Entries Section(std::string_view section) const;

private:
    struct Group {
        std::string name;
        Entries entries;
    };
    std::vector<Group> m_groups;
};

// The folder for the layer's runtime files: "[runtime] dir", else $TMPDIR/vorlund-<uid>
// (TMPDIR defaulting to /tmp), under test its sub-folder test-<pid>. Not created here.
std::string RuntimeFolder();
// Makes the runtime folder private (MakePrivateFolder, the shared one first for a test's
// own folder, which goes when the process ends); false when it is not this user's alone.
bool MakeRuntimeFolder();
// Makes the folder (mode 0700) unless it exists, then checks that it is private: a real
// folder, not a link, owned by this user, that neither its group nor others may write;
// their other rights are taken away. False when it is not, or cannot be made.
bool MakePrivateFolder(std::string const& folder);

// Every module of the layer that keeps state registers a reset function, which
// plat::test::Reset runs after loading new settings.
void RegisterReset(void (*reset)());
void ResetAllModules();

// True once a test has reset the layer: defaults that would need a display then
// choose the headless backend.
bool TestRun();
void SetTestRun();

// ASCII-only case folding, independent of the process locale.
bool EqualNoCase(std::string_view a, std::string_view b);

}

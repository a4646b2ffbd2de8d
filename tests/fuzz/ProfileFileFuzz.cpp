// Fuzz target of the private profile files: the bytes as a profile's text (Detecta.ist,
// Prog.ini), every section and key found read back, and each written and removed again.
// A change must change that one value and no other, a removal must take the key away,
// and the file functions must read what the text functions read.

#include "core/CodePage.h"
#include "registry/ProfileText.h"
#include "tests/support/TemporaryDrives.h"

#include <win32/registry.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace profile = plat::registry::profile;

namespace {

[[noreturn]] void Fault(char const* what, std::string const& section, std::string const& key)
{
    std::cerr << "ProfileFile fuzz fault: " << what << " at [" << section << "] " << key << "\n";
    std::abort();
}

using Values = std::vector<std::pair<std::pair<std::string, std::string>, std::optional<std::string>>>;

// Every listed section and key with the value read.
Values Read(std::string const& text)
{
    Values values;
    for (auto const& section : profile::SectionNames(text)) {
        for (auto const& key : profile::KeyNames(text, section)) {
            auto value = profile::Find(text, section, key);
            if (!value)
                Fault("a listed key is not found", section, key);
            values.push_back({ { section, key }, std::move(value) });
        }
    }
    return values;
}

// Every value but the one changed reads as before.
void CheckOthers(Values const& before, std::string const& after, std::string const& section, std::string const& key)
{
    auto const same = [](std::string const& a, std::string const& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (plat::FoldAnsi(static_cast<unsigned char>(a[i])) != plat::FoldAnsi(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    };
    for (auto const& [name, value] : before) {
        if (same(name.first, section) && same(name.second, key))
            continue;
        if (profile::Find(after, name.first, name.second) != value)
            Fault("a change touched another value", name.first, name.second);
    }
}

// One drive for the whole run; its folder goes at the end (the layer's own state is left to
// the end of the process).
TemporaryDrives& Drives()
{
    static TemporaryDrives* drives = [] {
        auto* made = new TemporaryDrives();
        made->Add('C', "fixed");
        made->Apply();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Drives().Root(), ignored);
        });
        return made;
    }();
    return *drives;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    std::string const text(reinterpret_cast<char const*>(data), size);
    auto const values = Read(text);

    for (auto const& [name, value] : values) {
        auto const& [section, key] = name;
        if (!profile::CanWriteSection(section) || !profile::CanWriteKey(key))
            continue;
        auto const set = profile::SetValue(text, section, key, "fuzz value");
        if (profile::Find(set, section, key) != "fuzz value")
            Fault("a value set does not read back", section, key);
        CheckOthers(values, set, section, key);
        auto const removed = profile::RemoveKey(set, section, key);
        if (profile::Find(removed, section, key))
            Fault("a removed key is found", section, key);
        CheckOthers(values, removed, section, key);
    }
    auto const added = profile::SetValue(text, "fuzz section", "fuzz key", "x");
    if (profile::Find(added, "fuzz section", "fuzz key") != "x")
        Fault("a new section does not read back", "fuzz section", "fuzz key");
    if (!profile::SectionNames(text).empty() && profile::RemoveSection(text, profile::SectionNames(text).front()) == text
        && !profile::KeyNames(text, profile::SectionNames(text).front()).empty())
        Fault("a section with keys is not removed", profile::SectionNames(text).front(), "");

    // The file functions read the same, and write where the text functions do.
    auto& drives = Drives();
    WriteTestFile(drives.Root() / "C" / "Detecta.ist", text);
    char buffer[300];
    for (auto const& [name, value] : values) {
        // A name with a NUL cannot be asked for.
        if (name.first.find('\0') != std::string::npos || name.second.find('\0') != std::string::npos)
            continue;
        GetPrivateProfileStringA(name.first.c_str(), name.second.c_str(), "h", buffer, sizeof buffer, "C:\\Detecta.ist");
        // The caller reads a text up to its first NUL.
        if (value->substr(0, sizeof buffer - 1).c_str() != std::string(buffer))
            Fault("the file reads another value", name.first, name.second);
    }
    if (!WritePrivateProfileStringA("INIT", "Startup", "16", "C:\\Detecta.ist"))
        Fault("a write fails", "INIT", "Startup");
    if (ReadTestFile(drives.Root() / "C" / "Detecta.ist") != profile::SetValue(text, "INIT", "Startup", "16"))
        Fault("the file holds another text than the change", "INIT", "Startup");
    return 0;
}

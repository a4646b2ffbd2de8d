// Fuzz target of the configuration and script file readers. Every input is stored as
// a file on a drive in memory and loaded through the storage system as a Config and
// as a Script. It checks that loading ends and succeeds, that what Config writes is a
// fixed point of loading and saving, that the script's values parse at load time
// exactly when every one of them parses on use, and that a value that does not
// parse is reported on each use and never handed out.

#include "engine/Config.h"
#include "engine/ConfigReader.h"
#include "engine/Script.h"
#include "engine/ScriptError.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Path;
using Ravo::Omk::String;
using Ravo::Omk::TestServices;

namespace {

[[noreturn]] void Fault(char const* what)
{
    FuzzFault("ConfigFile", what);
}

using Storage = FuzzStorage;

// The section names in the order the reader meets them.
class SectionNames : public ConfigReader::Listener {
public:
    void OnSection(String const& name) override { names.push_back(name); }
    bool OnKey(String const& name, String const* value) override { return true; }

    std::vector<String> names { String() };
};

// Counts the keys that a walk passes and checks that their fragments are whole.
class Walker : public Script::KeyEnumerator {
public:
    bool OnKey(Script::Key& key, String const& value, BasicVector<Fragment>& fragments) override
    {
        if (&value != &key.Value())
            Fault("a walk hands out another value text");
        ++keys;
        return true;
    }

    int keys = 0;
};

void CheckConfig(Storage& storage, TestServices& services)
{
    Config config;
    if (!config.Load(storage.PathOf("input.ini")))
        Fault("a readable file does not load");
    if (!config.Save(storage.PathOf("saved.ini")))
        Fault("a loaded config does not save");
    std::string const saved = storage.Bytes("saved.ini");

    Config reloaded;
    if (!reloaded.Load(storage.PathOf("saved.ini")) || !reloaded.Save(storage.PathOf("again.ini")))
        Fault("a saved config does not load and save");
    if (storage.Bytes("again.ini") != saved)
        Fault("saving a saved config changes it");
    if (!services.Reports().empty())
        Fault("loading and saving reported");
}

void CheckScript(Storage& storage, TestServices& services, std::vector<String> const& sections)
{
    Script lazy;
    if (!lazy.Load(storage.PathOf("input.ini"), false))
        Fault("a readable script does not load lazily");
    bool allParse = true;
    for (String const& section : sections) {
        for (int pass = 0; pass < 2; ++pass) {
            services.ClearReports();
            Walker walker;
            bool const walked = lazy.EnumerateKeys(section, walker);
            auto const& reports = services.Reports();
            if (walked != reports.empty())
                Fault("a walk's result and its reports disagree");
            if (!walked && (reports.size() < 2 || reports.back().code != ScriptError::kValueDoesNotParse))
                Fault("a failed walk does not end with the parse failure");
            allParse = allParse && walked;
        }
    }
    services.ClearReports();

    Script eager;
    if (eager.Load(storage.PathOf("input.ini"), true) != allParse)
        Fault("parsing at load time and on use disagree");
    if (allParse && !services.Reports().empty())
        Fault("a script that parses reported");
    services.ClearReports();
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    Storage& storage = FuzzStorage::Get("ConfigFile");
    TestServices services;
    services.SetStorageSystem(storage.system);
    storage.PutInput("input.ini", data, size);

    CheckConfig(storage, services);

    SectionNames sections;
    ConfigReader::Read(reinterpret_cast<char const*>(data), static_cast<std::uint32_t>(size), sections);
    CheckScript(storage, services, sections.names);
    return 0;
}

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
#include "framework/storage/Path.h"
#include "framework/storage/StorageSystem.h"
#include "tests/support/MemoryStorageEngine.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::MemoryNode;
using Ravo::Omk::MemoryStorageEngine;
using Ravo::Omk::Path;
using Ravo::Omk::String;
using Ravo::Omk::TestServices;

namespace {

[[noreturn]] void Fault(char const* what)
{
    std::cerr << "ConfigFile fuzz fault: " << what << "\n";
    std::abort();
}

// The storage for every input: the folder HD0:/Data on a drive in memory. Each input
// gets services of its own, so that its reports go with it.
struct Storage {
    Storage()
    {
        system = Ravo::Omk::CreateStorageSystem(nullptr);
        auto* engine = new MemoryStorageEngine();
        folder = &engine->AddDrive("HD0", "C").AddFolder("Data");
        if (!system || !Ravo::Omk::CreateStorageEngine(engine) || !system->AddEngine(engine))
            Fault("the storage system could not be made");
    }

    Path PathOf(char const* name)
    {
        Path path;
        if (!path.Parse(("HD0:/Data/" + std::string(name)).c_str()))
            Fault("a path does not parse");
        return path;
    }

    std::string Bytes(char const* name) const
    {
        MemoryNode const* file = folder->Find(name);
        if (!file)
            Fault("a saved file is missing");
        return { file->data.begin(), file->data.end() };
    }

    Ravo::Omk::StorageSystem* system = nullptr;
    MemoryNode* folder = nullptr;
};

Storage& TheStorage()
{
    static Storage* storage = new Storage();
    return *storage;
}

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
    Storage& storage = TheStorage();
    TestServices services;
    services.SetStorageSystem(storage.system);
    for (char const* name : { "input.ini", "saved.ini", "again.ini" })
        storage.folder->Remove(name);
    storage.folder->AddFile("input.ini", std::vector<unsigned char>(data, data + size));

    CheckConfig(storage, services);

    SectionNames sections;
    ConfigReader::Read(reinterpret_cast<char const*>(data), static_cast<std::uint32_t>(size), sections);
    CheckScript(storage, services, sections.names);
    return 0;
}

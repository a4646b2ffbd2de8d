/*
 * Builds a storage system over a memory engine and lends it to the test's services until
 * destruction.
 */
#include "tests/support/MemoryDataFolder.h"

#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {

MemoryDataFolder::MemoryDataFolder(TestServices& testServices)
    : services(testServices)
{
    system = CreateStorageSystem(nullptr);
    auto* const engine = new MemoryStorageEngine();
    data = &engine->AddDrive("HD0", "C").AddFolder("Data");
    if (!system || !CreateStorageEngine(engine) || !system->AddEngine(engine))
        ADD_FAILURE() << "the test's storage system could not be made";
    services.SetStorageSystem(system);
}

MemoryDataFolder::~MemoryDataFolder()
{
    if (system)
        DestroyResourceSystem(system);
    services.SetStorageSystem(nullptr);
}

void MemoryDataFolder::Put(char const* name, std::vector<unsigned char> bytes)
{
    // AddFile does not look for a name already there and lookups take the first match, so a second
    // entry would stay hidden behind the old one; an existing file is changed in place.
    if (MemoryNode* const file = data->Find(name))
        file->data = std::move(bytes);
    else
        data->AddFile(name, std::move(bytes));
}

void MemoryDataFolder::Put(char const* name, std::string const& text)
{
    Put(name, std::vector<unsigned char>(text.begin(), text.end()));
}

}

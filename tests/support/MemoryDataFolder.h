#pragma once

#include "framework/storage/StorageSystem.h"
#include "tests/support/MemoryStorageEngine.h"

#include <string>
#include <vector>

namespace Ravo::Omk {

class TestServices;

// A storage system over one drive in memory, HD0 (native C), holding the folder HD0:/Data,
// installed in the test's services while it exists.
class MemoryDataFolder {
public:
    explicit MemoryDataFolder(TestServices& services);
    // Destroys the storage system, closing what is left open.
    ~MemoryDataFolder();
    MemoryDataFolder(MemoryDataFolder const&) = delete;
    MemoryDataFolder& operator=(MemoryDataFolder const&) = delete;

    // Makes HD0:/Data/<name> hold the bytes, or the text.
    void Put(char const* name, std::vector<unsigned char> bytes);
    void Put(char const* name, std::string const& text);

    // The folder's path text, "HD0:/Data".
    static constexpr char kFolder[] = "HD0:/Data";

    TestServices& services;
    StorageSystem* system = nullptr;
    MemoryNode* data = nullptr;
};

}

#pragma once
// The storage of the fuzz targets that read files: the folder HD0:/Data on a drive in
// memory, made once for the whole run.

#include "framework/storage/Path.h"
#include "framework/storage/StorageSystem.h"
#include "tests/support/MemoryStorageEngine.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

// Removes a folder, with what it holds, at the end of the run.
struct RemoveAtExit {
    ~RemoveAtExit()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

// Ends the run with the target's name and what went wrong.
[[noreturn]] inline void FuzzFault(char const* target, char const* what)
{
    std::cerr << target << " fuzz fault: " << what << "\n";
    std::abort();
}

struct FuzzStorage {
    explicit FuzzStorage(char const* target)
        : target(target)
    {
        system = Ravo::Omk::CreateStorageSystem(nullptr);
        auto* engine = new Ravo::Omk::MemoryStorageEngine();
        folder = &engine->AddDrive("HD0", "C").AddFolder("Data");
        if (!system || !Ravo::Omk::CreateStorageEngine(engine) || !system->AddEngine(engine))
            FuzzFault(target, "the storage system could not be made");
    }

    // The one storage of the run; the first call names the target.
    static FuzzStorage& Get(char const* target)
    {
        static FuzzStorage* storage = new FuzzStorage(target);
        return *storage;
    }

    Ravo::Omk::Path PathOf(char const* name) const
    {
        Ravo::Omk::Path path;
        if (!path.Parse(("HD0:/Data/" + std::string(name)).c_str()))
            FuzzFault(target, "a path does not parse");
        return path;
    }

    std::string Bytes(char const* name) const
    {
        Ravo::Omk::MemoryNode const* file = folder->Find(name);
        if (!file)
            FuzzFault(target, "a saved file is missing");
        return { file->data.begin(), file->data.end() };
    }

    // Empties the folder and stores the input as the file of that name.
    void PutInput(char const* name, unsigned char const* data, std::size_t size)
    {
        folder->entries.clear();
        folder->AddFile(name, std::vector<unsigned char>(data, data + size));
    }

    char const* target;
    Ravo::Omk::StorageSystem* system = nullptr;
    Ravo::Omk::MemoryNode* folder = nullptr;
};

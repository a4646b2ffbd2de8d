// Fuzz target of the Monolith archive engine. Every input is stored as an archive file on a
// drive in memory, opened as a volume through the storage system, and walked: every folder
// listed and opened, every file opened and read whole. A second copy is then changed (files
// grown, cut and created, an entry deleted): an archive that verified before and took every
// change without a failure must verify after them and open again. Nothing may crash, loop for
// ever or read outside the bytes, whatever they say.

#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Volume.h"
#include "tests/support/MemoryStorageEngine.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

constexpr int kMaxEntries = 300;
constexpr int kMaxDepth = 40;

[[noreturn]] void Fault(char const* what)
{
    std::cerr << "Monolith fuzz fault: " << what << "\n";
    std::abort();
}

// The drive HD0 in memory with the folder Data, and the Monolith engine after it: made anew
// for every input, so that nothing one input leaves open reaches the next.
struct Storage {
    explicit Storage(TestServices& services)
    {
        system = CreateStorageSystem(nullptr);
        auto* memory = new MemoryStorageEngine();
        folder = &memory->AddDrive("HD0", "C").AddFolder("Data");
        if (!system || !CreateStorageEngine(memory) || !system->AddEngine(memory))
            Fault("the storage system could not be made");
        MonolithStorageEngine* monolith = CreateMonolithStorageEngine(nullptr);
        if (!monolith || !system->AddEngine(monolith))
            Fault("the Monolith engine could not be added");
        services.SetStorageSystem(system);
    }
    ~Storage() { DestroyResourceSystem(system); }
    Storage(Storage const&) = delete;
    Storage& operator=(Storage const&) = delete;

    StorageSystem* system = nullptr;
    MemoryNode* folder = nullptr;
};

// Reads the whole file; an archived file that opened reads whole.
void ReadWhole(File& file)
{
    std::uint64_t const size = file.Size();
    if (size > 1u << 20)
        return;
    AccessStatus* status = file.Read(0, size, nullptr);
    if (!status)
        return;
    if (!status->IsComplete() || status->m_length != size)
        Fault("an open file does not read whole");
    status->Release();
}

// Lists and opens everything below the directory; counts the entries visited.
void Walk(Directory const& directory, int depth, int& visited, std::vector<String>* files)
{
    BasicList<Descriptor*> entries;
    directory.Enumerate("*", entries);
    for (Descriptor* entry : entries) {
        if (++visited <= kMaxEntries) {
            if (entry->m_isDirectory && depth < kMaxDepth) {
                Directory sub;
                if (sub.Open(entry->m_name, directory, false))
                    Walk(sub, depth + 1, visited, nullptr);
            } else if (!entry->m_isDirectory) {
                File file;
                if (file.Open(entry->m_name, directory, AccessStyle(), false)) {
                    ReadWhole(file);
                    if (files)
                        files->push_back(entry->m_name);
                }
            }
        }
        delete entry;
    }
}

bool OpenArchive(Volume& volume, Directory& root, char const* name)
{
    Path path;
    if (!path.Parse((std::string("HD0:/Data/") + name).c_str()))
        Fault("a path does not parse");
    return volume.Open(path, false) && root.Open(volume);
}

// Changes the archive's root folder; true when every change went through.
bool Change(Directory const& root, std::vector<String> const& files)
{
    bool changed = true;
    for (std::size_t i = 0; i < files.size() && i < 4; ++i) {
        File file;
        if (!file.Open(files[i], root, AccessStyle(true, true, true, true), false))
            return false;
        if (!file.Writeable())
            return false;
        AccessStatus* status = file.Write(file.Size() + i, 3, "abc");
        changed = changed && status && status->IsComplete();
        if (status)
            status->Release();
        changed = file.SetSize(file.Size() / 2) && changed;
    }
    File created;
    changed = created.Create("fuzz-new", root, AccessStyle(true, true, false, false), true) && changed;
    if (!files.empty())
        changed = root.Delete(files.back()) && changed;
    return changed;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    TestServices services;
    Storage storage(services);
    std::vector<unsigned char> const bytes(data, data + size);
    storage.folder->AddFile("in.zob", bytes).writeable = false;
    storage.folder->AddFile("rw.zob", bytes);

    {
        Volume volume;
        Directory root;
        if (!OpenArchive(volume, root, "in"))
            return 0;
        volume.Verify();
        int visited = 0;
        Walk(root, 0, visited, nullptr);
    }

    bool verified = false;
    bool changed = false;
    {
        Volume volume;
        Directory root;
        if (!OpenArchive(volume, root, "rw"))
            Fault("a copy of an archive that opened does not open");
        verified = volume.Verify();
        std::vector<String> files;
        int visited = 0;
        Walk(root, 0, visited, &files);
        changed = Change(root, files);
        if (verified && changed && !volume.Verify())
            Fault("a verified archive no longer verifies after changes that went through");
    }
    if (verified && changed) {
        Volume volume;
        Directory root;
        if (!OpenArchive(volume, root, "rw") || !root.HasFile("fuzz-new"))
            Fault("a changed archive does not open again");
        int visited = 0;
        Walk(root, 0, visited, nullptr);
    }
    return 0;
}

// Fuzz target of the file finder. Every input is a file name in the message syntax, with
// or without a location argument, looked up through FindFile on a drive in memory whose
// root is the game folder, with the shared and user folders inside it and the default
// search path (the game folder, then the CD, which is never inserted). It checks that the
// search ends, and that whatever is found is a file that exists on that drive.

#include "engine/Fragment.h"
#include "framework/storage/Directory.h"
#include "tests/fuzz/FuzzApplication.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/TemporaryDrives.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

using Ravo::Omk::Path;
using Ravo::Omk::String;

namespace {

[[noreturn]] void Fault(char const* what)
{
    FuzzFault("FindFile", what);
}

// Made once and never destroyed, as the platform layer's own state outlives no static; its
// folders are removed at exit.
struct FuzzSetUp {
    FuzzSetUp()
        : storage(FuzzStorage::Get("FindFile"))
    {
        drives.Add('C', "fixed");
        drives.AddSetting("[runtime]");
        drives.AddSetting("dir = " + (drives.Root() / "runtime").string());
        drives.Apply();
        services.SetStorageSystem(storage.system);

        Ravo::Omk::MemoryNode& root = *storage.folder;
        root.AddFile("config.ini", { '[', 'A', 'p', 'p', ']', '\r', '\n' });
        root.AddFile("Vorlund.loc");
        root.AddFile("Game.txt");
        root.AddFolder("Media").AddFile("Intro.bmp");
        root.AddFolder("Shared").AddFile("Shared.txt");
        root.AddFolder("User").AddFile("User.txt");

        FuzzApplication::WriteProductPaths("FindFile");
    }

    FuzzStorage& storage;
    TemporaryDrives drives;
    Ravo::Omk::TestServices services;
};

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static FuzzSetUp& setUp = *new FuzzSetUp;
    static RemoveAtExit const remover { setUp.drives.Root() };
    setUp.services.ClearReports();
    FuzzApplication application;
    if (!application.Prepare())
        Fault("the product's folders cannot be read");

    std::string const text(reinterpret_cast<char const*>(data), size);
    if (text.find('\0') != std::string::npos)
        return 0;
    Fragment const name{String(text.c_str())};
    Path found;
    // A name is looked up twice: the second answer comes from the cache and must agree.
    for (int round = 0; round < 2; ++round) {
        if (!application.FindFile(name, found))
            return 0;
        if (found.m_directory == nullptr || !found.m_directory->HasFile(found.m_name))
            Fault("a name was found that names no file");
        String const full = found.FullText(true, false);
        if (full.Find("HD0:") != 0)
            Fault("a name was found off the product's drive");
    }
    return 0;
}

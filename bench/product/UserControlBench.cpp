// Listing the user accounts against reading the same files by hand: a user folder of 500
// account files, each with a few settings, on a real drive through the Win32 storage
// engine. The anchor lists the folder's "*.ini" files and loads each as a Config, reading
// its "User"; the subject is "ListUsersVar", which does the same and writes each name into
// a variable and sends "User" to its parent. The counter "ratio" is the listing's time over
// the anchor's, measured in the same iterations.

#include "bench/support/BenchDrive.h"
#include "bench/support/BenchServices.h"
#include "bench/support/Ratio.h"
#include "engine/Config.h"
#include "engine/MessengerApplication.h"
#include "engine/Script.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"
#include "framework/storage/Win32StorageEngine.h"
#include "product/UserControl.h"
#include "tests/product/FolderUserControl.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Ravo::Omk;

namespace {

constexpr int kAccounts = 500;

class BenchApplication : public MessengerApplication {
public:
    BenchApplication()
        : MessengerApplication(String("Title"))
    {
    }
    bool FindFile(Fragment const&, Path&) override { return false; }
};

// The names of the accounts in the folder, as the anchor reads them: their number.
int ReadAccounts(Path const& folder)
{
    Directory directory;
    if (!directory.Open(folder, false))
        return -1;
    BasicList<Descriptor*> listed;
    directory.Enumerate(String("*.ini"), listed);
    int accounts = 0;
    for (Descriptor* entry : listed) {
        std::unique_ptr<Descriptor> const owned(entry);
        Config settings;
        String name;
        if (!entry->m_isDirectory && settings.Load(Path(&entry->m_name, &directory))
            && settings.GetValue(String(), String("User"), name))
            ++accounts;
    }
    return accounts;
}

void ListAccounts(benchmark::State& state)
{
    BenchDrive drive;
    BenchServices services({ CreateWin32StorageEngine(nullptr) });
    auto const users = drive.File().parent_path() / "Users";
    std::filesystem::create_directories(users);
    for (int i = 0; i < kAccounts; ++i) {
        std::ofstream(users / (std::to_string(i) + ".ini"), std::ios::binary)
            << "User=Player " << i << "\r\n\r\n[Game]\r\nLevel=" << i % 12 << "\r\nScore=" << i * 37
            << "\r\n\r\n[Options]\r\nSound=1\r\nMusic=0\r\n\r\n";
    }
    Path folder;
    if (!folder.Parse(String("HD0:/Alpha/Bravo/Charlie/Delta/Users")) || ReadAccounts(folder) != kAccounts) {
        state.SkipWithError("the user folder does not read");
        return;
    }
    BenchApplication application;
    Script script;
    Messenger* screen = new Messenger(String("Screen"), &application, nullptr);
    auto* const control = new FolderUserControl(screen, &script, &folder);
    if (!screen->Init() || !control->Init() || !control->ListUsers(String("List"), String("Name"))) {
        state.SkipWithError("the accounts do not list");
        return;
    }
    MeasureRatio(
        state, [&] { benchmark::DoNotOptimize(ReadAccounts(folder)); },
        [&] { benchmark::DoNotOptimize(control->ListUsers(String("List"), String("Name"))); });
}

}

BENCHMARK(ListAccounts)->Unit(benchmark::kMillisecond);

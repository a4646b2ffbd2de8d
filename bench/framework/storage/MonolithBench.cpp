// Reading every file of an archive of a thousand files against reading the same files from a
// folder on the drive, both through the storage system, as a ratio measured in the same run.
// The files (1 to 8 KiB) are written to a temporary drive and packed into the archive by a copy
// before the measurement; each side keeps its folder open and opens, reads and closes every file.

#include "bench/support/BenchServices.h"
#include "bench/support/Ratio.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"
#include "framework/storage/Win32StorageEngine.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Ravo::Omk;
namespace fs = std::filesystem;

constexpr int kFiles = 1000;

// Drive C: over a fresh temporary folder holding Files/ with the thousand files.
class FilesDrive {
public:
    FilesDrive()
    {
        std::random_device device;
        m_root = fs::temp_directory_path() / ("vorlund-bench-" + std::to_string(device()));
        fs::create_directories(m_root / "Files");
        std::mt19937 random(7);
        for (int i = 0; i < kFiles; ++i) {
            std::string const name = "file" + std::to_string(i) + ".dat";
            std::string bytes(1024 + random() % 7168, '\0');
            for (char& byte : bytes)
                byte = char(random());
            std::ofstream(m_root / "Files" / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            m_names.push_back(String(name.c_str()));
        }
        plat::test::Reset("[drives]\nC = fixed " + m_root.string() + "\n");
    }
    ~FilesDrive()
    {
        plat::test::Reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    FilesDrive(FilesDrive const&) = delete;
    FilesDrive& operator=(FilesDrive const&) = delete;

    std::vector<String> const& Names() const { return m_names; }

private:
    fs::path m_root;
    std::vector<String> m_names;
};

// Opens, reads whole and closes every file of the folder; returns the bytes read.
std::uint64_t ReadEvery(Directory const& folder, std::vector<String> const& names, std::vector<char>& buffer)
{
    std::uint64_t total = 0;
    for (String const& name : names) {
        File file;
        if (!file.Open(name, folder, AccessStyle(), false))
            return 0;
        AccessStatus* status = file.Read(0, buffer.size(), buffer.data());
        if (!status)
            return 0;
        total += status->m_length;
        status->Release();
    }
    return total;
}

void ReadArchivedFilesAgainstFolder(benchmark::State& state)
{
    FilesDrive drive;
    BenchServices services({CreateWin32StorageEngine(nullptr), CreateMonolithStorageEngine(nullptr)});
    Path source;
    Directory folder;
    Volume archive;
    Directory archiveRoot;
    Directory archived;
    if (!source.Parse("HD0:/Files") || !folder.Open(source, false)) {
        state.SkipWithError("the folder does not open");
        return;
    }
    Path archivePath;
    if (!archivePath.Parse("HD0:/Pack") || !archive.Open(archivePath, true) || !archiveRoot.Open(archive) ||
        !archiveRoot.Copy(source, false, false) || !archived.Open("Files", archiveRoot, false)) {
        state.SkipWithError("the archive cannot be packed");
        return;
    }
    std::vector<char> buffer(8192);
    std::uint64_t const total = ReadEvery(folder, drive.Names(), buffer);
    if (total == 0 || ReadEvery(archived, drive.Names(), buffer) != total) {
        state.SkipWithError("the files do not read alike");
        return;
    }
    MeasureRatio(
        state, [&] { benchmark::DoNotOptimize(ReadEvery(folder, drive.Names(), buffer)); },
        [&] { benchmark::DoNotOptimize(ReadEvery(archived, drive.Names(), buffer)); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

BENCHMARK(ReadArchivedFilesAgainstFolder)->Unit(benchmark::kMillisecond);

}

// The Win32 storage engine against the bare file system, as ratios measured in the same run:
// resolving a path of five components through the storage system (the exact names, and the
// same path in another case) against a stat of the same file, and reading a 64 MiB file
// through a File against reading it with a plain stream.

#include "framework/core/ApplicationServices.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Win32StorageEngine.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Ravo::Omk;
namespace fs = std::filesystem;

constexpr int kResolvesPerRound = 200;
constexpr std::size_t kLargeFileSize = std::size_t(64) << 20;
constexpr std::size_t kChunk = std::size_t(1) << 20;

// The storage system with the Win32 engine, reached as the application's; no error system,
// so nothing is reported.
class BenchServices : public ApplicationServices {
public:
    BenchServices()
    {
        m_system = CreateStorageSystem(nullptr);
        Win32StorageEngine* engine = CreateWin32StorageEngine(nullptr);
        if (m_system && engine)
            m_system->AddEngine(engine);
        m_previous = Install(this);
    }
    ~BenchServices() override
    {
        Install(m_previous);
        if (m_system)
            DestroyResourceSystem(m_system);
    }
    ErrorSystem* GetErrorSystem() override { return nullptr; }
    StorageSystem* GetStorageSystem() override { return m_system; }
    TimerSystem* GetTimerSystem() override { return nullptr; }

private:
    StorageSystem* m_system = nullptr;
    ApplicationServices* m_previous = nullptr;
};

// Drive C: over a fresh temporary folder holding Alpha/Bravo/Charlie/Delta/Echo.dat, with
// neighbours so that the listings are not trivially short.
class BenchDrive {
public:
    explicit BenchDrive(std::size_t echoSize = 4)
    {
        std::random_device random;
        m_root = fs::temp_directory_path() / ("vorlund-storage-bench-" + std::to_string(random()));
        fs::path const folder = m_root / "Alpha" / "Bravo" / "Charlie" / "Delta";
        fs::create_directories(folder);
        for (int i = 0; i < 50; ++i)
            std::ofstream(folder / ("neighbour" + std::to_string(i) + ".dat"));
        m_file = folder / "Echo.dat";
        std::ofstream out(m_file, std::ios::binary);
        std::vector<char> const bytes(kChunk, 'e');
        for (std::size_t written = 0; written < echoSize; written += kChunk)
            out.write(bytes.data(), static_cast<std::streamsize>(std::min(kChunk, echoSize - written)));
        out.close();
        plat::test::Reset("[drives]\nC = fixed " + m_root.string() + "\n");
    }
    ~BenchDrive()
    {
        plat::test::Reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path const& File() const { return m_file; }

private:
    fs::path m_root;
    fs::path m_file;
};

template <typename Call>
double Seconds(Call&& call)
{
    auto const start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Parses the path and asks its folder for the pending file: every folder opened, one by one.
bool Resolve(char const* text)
{
    Path path;
    return path.Parse(text) && path.m_directory->HasFile(path.m_name);
}

void ResolveAgainstStat(benchmark::State& state, char const* text)
{
    BenchDrive drive;
    BenchServices services;
    if (!Resolve(text)) {
        state.SkipWithError("the path does not resolve");
        return;
    }
    double anchor = 0;
    double subject = 0;
    for (auto _ : state) {
        anchor += Seconds([&] {
            for (int i = 0; i < kResolvesPerRound; ++i)
                benchmark::DoNotOptimize(fs::status(drive.File()));
        });
        subject += Seconds([&] {
            for (int i = 0; i < kResolvesPerRound; ++i)
                benchmark::DoNotOptimize(Resolve(text));
        });
    }
    state.counters["ratio"] = subject / anchor;
}

void ResolveExactNames(benchmark::State& state)
{
    ResolveAgainstStat(state, "HD0:/Alpha/Bravo/Charlie/Delta/Echo.dat");
}

void ResolveOtherCase(benchmark::State& state)
{
    ResolveAgainstStat(state, "HD0:/ALPHA/bravo/CHARLIE/delta/ECHO.DAT");
}

void ReadLargeFileAgainstStream(benchmark::State& state)
{
    BenchDrive drive(kLargeFileSize);
    BenchServices services;
    std::vector<char> buffer(kChunk);
    double anchor = 0;
    double subject = 0;
    for (auto _ : state) {
        anchor += Seconds([&] {
            std::ifstream in(drive.File(), std::ios::binary);
            std::size_t total = 0;
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
                total += static_cast<std::size_t>(in.gcount());
            benchmark::DoNotOptimize(total);
        });
        subject += Seconds([&] {
            Path path;
            File file;
            if (!path.Parse("HD0:/Alpha/Bravo/Charlie/Delta/Echo.dat") || !file.Open(path, AccessStyle(), false)) {
                state.SkipWithError("the file does not open");
                return;
            }
            std::uint64_t total = 0;
            for (;;) {
                AccessStatus* status = file.Read(buffer.size(), buffer.data());
                if (!status)
                    break;
                std::uint32_t const moved = status->m_length;
                status->Release();
                total += moved;
                if (moved < buffer.size())
                    break;
            }
            benchmark::DoNotOptimize(total);
        });
    }
    state.counters["ratio"] = subject / anchor;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeFileSize));
}

BENCHMARK(ResolveExactNames);
BENCHMARK(ResolveOtherCase);
BENCHMARK(ReadLargeFileAgainstStream)->Unit(benchmark::kMillisecond);

}

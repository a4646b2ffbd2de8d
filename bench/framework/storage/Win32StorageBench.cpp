// The Win32 storage engine against the bare file system, as ratios measured in the same run:
// resolving a path of five components through the storage system (the exact names, and the
// same path in another case) against a stat of the same file, and reading a 64 MiB file
// through a File against reading it with a plain stream.

#include "bench/support/BenchDrive.h"
#include "bench/support/BenchServices.h"
#include "bench/support/Ratio.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Win32StorageEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace Ravo::Omk;
namespace fs = std::filesystem;

constexpr int kResolvesPerRound = 200;
constexpr std::size_t kLargeFileSize = std::size_t(64) << 20;
constexpr std::size_t kChunk = std::size_t(1) << 20;

// Parses the path and asks its folder for the pending file: every folder opened, one by one.
bool Resolve(char const* text)
{
    Path path;
    return path.Parse(text) && path.m_directory->HasFile(path.m_name);
}

void ResolveAgainstStat(benchmark::State& state, char const* text)
{
    BenchDrive drive;
    BenchServices services({CreateWin32StorageEngine(nullptr)});
    if (!Resolve(text)) {
        state.SkipWithError("the path does not resolve");
        return;
    }
    MeasureRatio(
        state,
        [&] {
            for (int i = 0; i < kResolvesPerRound; ++i)
                benchmark::DoNotOptimize(fs::status(drive.File()));
        },
        [&] {
            for (int i = 0; i < kResolvesPerRound; ++i)
                benchmark::DoNotOptimize(Resolve(text));
        });
}

void ResolveExactNames(benchmark::State& state)
{
    ResolveAgainstStat(state, "HD0:/Alpha/Bravo/Charlie/Delta/Echo.dat");
}

void ResolveOtherCase(benchmark::State& state)
{
    ResolveAgainstStat(state, "HD0:/ALPHA/bravo/CHARLIE/delta/ECHO.DAT");
}

// Reads the whole file in chunks of the buffer's size and returns the bytes read.
std::uint64_t ReadThroughFile(char const* text, std::vector<char>& buffer)
{
    Path path;
    File file;
    if (!path.Parse(text) || !file.Open(path, AccessStyle(), false))
        return 0;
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
    return total;
}

void ReadLargeFileAgainstStream(benchmark::State& state)
{
    char const* const text = "HD0:/Alpha/Bravo/Charlie/Delta/Echo.dat";
    BenchDrive drive(kLargeFileSize);
    BenchServices services({CreateWin32StorageEngine(nullptr)});
    std::vector<char> buffer(kChunk);
    if (ReadThroughFile(text, buffer) != kLargeFileSize) {
        state.SkipWithError("the file does not read");
        return;
    }
    MeasureRatio(
        state,
        [&] {
            std::ifstream in(drive.File(), std::ios::binary);
            std::size_t total = 0;
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
                total += static_cast<std::size_t>(in.gcount());
            benchmark::DoNotOptimize(total);
        },
        [&] { benchmark::DoNotOptimize(ReadThroughFile(text, buffer)); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeFileSize));
}

BENCHMARK(ResolveExactNames);
BENCHMARK(ResolveOtherCase);
BENCHMARK(ReadLargeFileAgainstStream)->Unit(benchmark::kMillisecond);

}

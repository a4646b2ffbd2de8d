// The cost of resolving a Windows path through the drive table, as a ratio to a
// bare stat of the same Linux file: with the exact names (one lookup per name),
// and in another case (names found in the cached folder listings).

#include "bench/support/BenchDrive.h"
#include "bench/support/Ratio.h"

#include <win32/kernel.h>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

constexpr int kCallsPerRound = 1000;

void ResolveAgainstStat(benchmark::State& state, char const* windowsPath)
{
    BenchDrive drive;
    if (GetFileAttributesA(windowsPath) == INVALID_FILE_ATTRIBUTES) {
        state.SkipWithError("the path does not resolve");
        return;
    }
    MeasureRatio(
        state,
        [&] {
            for (int i = 0; i < kCallsPerRound; ++i) {
                struct stat status {};
                benchmark::DoNotOptimize(stat(drive.File().c_str(), &status));
            }
        },
        [&] {
            for (int i = 0; i < kCallsPerRound; ++i)
                benchmark::DoNotOptimize(GetFileAttributesA(windowsPath));
        });
}

void ExactNames(benchmark::State& state)
{
    ResolveAgainstStat(state, "C:\\Alpha\\Bravo\\Charlie\\Delta\\Echo.dat");
}

void OtherCase(benchmark::State& state)
{
    ResolveAgainstStat(state, "C:\\ALPHA\\bravo\\CHARLIE\\delta\\ECHO.DAT");
}

BENCHMARK(ExactNames);
BENCHMARK(OtherCase);

}

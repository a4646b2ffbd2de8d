// The cost of resolving a Windows path through the drive table, as a ratio to a
// bare stat of the same Linux file: with the exact names (one lookup per name),
// and in another case (names found in the cached folder listings).

#include <plat/test.h>
#include <win32/kernel.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr int kCallsPerRound = 1000;

class DriveFolder {
public:
    DriveFolder()
    {
        auto pattern = (fs::temp_directory_path() / "vorlund-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_root = pattern;
        auto const folder = m_root / "Alpha" / "Bravo" / "Charlie" / "Delta";
        fs::create_directories(folder);
        // Neighbours, so that the listings are not trivially short.
        for (int i = 0; i < 50; ++i)
            std::ofstream(folder / ("neighbour" + std::to_string(i) + ".dat"));
        std::ofstream(folder / "Echo.dat") << "echo";
        m_file = (folder / "Echo.dat").string();
        plat::test::Reset("[drives]\nC = fixed " + m_root.string() + "\n");
    }
    ~DriveFolder()
    {
        plat::test::Reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string const& File() const { return m_file; }

private:
    fs::path m_root;
    std::string m_file;
};

template<typename Call>
double Seconds(Call&& call)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCallsPerRound; ++i)
        call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ResolveAgainstStat(benchmark::State& state, char const* windowsPath)
{
    DriveFolder drive;
    if (GetFileAttributesA(windowsPath) == INVALID_FILE_ATTRIBUTES) {
        state.SkipWithError("the path does not resolve");
        return;
    }
    double anchor = 0;
    double subject = 0;
    for (auto _ : state) {
        anchor += Seconds([&] {
            struct stat status {};
            benchmark::DoNotOptimize(stat(drive.File().c_str(), &status));
        });
        subject += Seconds([&] { benchmark::DoNotOptimize(GetFileAttributesA(windowsPath)); });
    }
    state.counters["ratio"] = subject / anchor;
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

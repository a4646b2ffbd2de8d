// The container tool against tar on the same trees, both run as commands, as a ratio measured
// in the same run: packing 4,000 and 64,000 empty files in one folder, extracting them, and
// packing one 200 MiB file; and the tool's time per file at 64,000 files against its time
// per file at 4,000 (16 runs of 4,000 against one of 64,000), which stays near 1 when a
// change of a large folder costs what it costs in a small one. The trees are made once in a
// temporary folder; every run writes a new archive or folder.

#include "bench/support/Ratio.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFewFiles = 4000;
constexpr int kManyFiles = 64000;
constexpr std::size_t kLargeFileBytes = std::size_t(200) << 20;

// Runs the program with the arguments in the folder, without a shell; false unless it ends
// with 0.
bool RunCommand(fs::path const& folder, std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int const spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A temporary folder with the trees "files<count>" (that many empty files in one folder) and
// "large" (one file of 200 MiB), the archive and tar file of each "files<count>", and a
// counter for fresh output names.
class Trees {
public:
    static Trees& Current()
    {
        static Trees trees;
        return trees;
    }
    fs::path const& Root() const { return m_root; }
    std::string Fresh(std::string const& base) { return base + std::to_string(++m_outputs); }
    // The name of the tree of that many empty files.
    static std::string Files(int count) { return "files" + std::to_string(count); }
    ~Trees()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

private:
    Trees()
    {
        std::random_device random;
        m_root = fs::temp_directory_path() / ("vorlund-bench-" + std::to_string(random()));
        setenv("VORLUND_PLATFORM", VORLUND_ZOBRTOOL_PLATFORM, 1);
        for (int const count : { kFewFiles, kManyFiles }) {
            std::string const tree = Files(count);
            fs::create_directories(m_root / tree);
            for (int i = 0; i < count; ++i)
                std::ofstream(m_root / tree / ("file" + std::to_string(i) + ".dat"));
            RunCommand(m_root, { VORLUND_ZOBRTOOL, "pack", tree, tree + ".zob" });
            RunCommand(m_root, { "tar", "cf", tree + ".tar", tree });
        }
        fs::create_directories(m_root / "large");
        std::ofstream out(m_root / "large" / "movie.bin", std::ios::binary);
        std::mt19937 bytes(7);
        std::vector<char> block(std::size_t(1) << 20);
        for (std::size_t written = 0; written < kLargeFileBytes; written += block.size()) {
            for (char& byte : block)
                byte = static_cast<char>(bytes());
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        out.close();
    }

    fs::path m_root;
    int m_outputs = 0;
};

// Runs tar and the tool by turns; each makes a new output, named by make.
template <class Make>
void CompareWithTar(benchmark::State& state, Make&& make)
{
    Trees& trees = Trees::Current();
    bool succeeded = true;
    MeasureRatio(state, [&] { succeeded = RunCommand(trees.Root(), make(true)) && succeeded; },
                 [&] { succeeded = RunCommand(trees.Root(), make(false)) && succeeded; });
    if (!succeeded)
        state.SkipWithError("a command failed");
}

// The command that packs the tree of that many files into a new archive, with tar or the tool.
std::vector<std::string> PackFiles(int count, bool tar)
{
    std::string const output = Trees::Current().Fresh("packed");
    if (tar)
        return { "tar", "cf", output + ".tar", Trees::Files(count) };
    return { VORLUND_ZOBRTOOL, "pack", Trees::Files(count), output + ".zob" };
}

// The command that extracts the archive of that many files into a new folder.
std::vector<std::string> ExtractFiles(int count, bool tar)
{
    std::string const output = Trees::Current().Fresh("extracted");
    fs::create_directories(Trees::Current().Root() / output);
    std::string const tree = Trees::Files(count);
    if (tar)
        return { "tar", "xf", tree + ".tar", "-C", output };
    return { VORLUND_ZOBRTOOL, "extract", tree + ".zob", output };
}

void PackEmptyFilesAgainstTar(benchmark::State& state)
{
    int const count = static_cast<int>(state.range(0));
    CompareWithTar(state, [count](bool tar) { return PackFiles(count, tar); });
}
BENCHMARK(PackEmptyFilesAgainstTar)->Arg(kFewFiles)->Arg(kManyFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

void ExtractEmptyFilesAgainstTar(benchmark::State& state)
{
    int const count = static_cast<int>(state.range(0));
    CompareWithTar(state, [count](bool tar) { return ExtractFiles(count, tar); });
}
BENCHMARK(ExtractEmptyFilesAgainstTar)->Arg(kFewFiles)->Arg(kManyFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

// The tool alone: 16 runs on 4,000 files (the anchor) against one on 64,000.
template <class Command>
void PerFileAtManyAgainstFew(benchmark::State& state, Command&& command)
{
    Trees& trees = Trees::Current();
    bool succeeded = true;
    MeasureRatio(state,
        [&] {
            for (int run = 0; run < kManyFiles / kFewFiles; ++run)
                succeeded = RunCommand(trees.Root(), command(kFewFiles)) && succeeded;
        },
        [&] { succeeded = RunCommand(trees.Root(), command(kManyFiles)) && succeeded; });
    if (!succeeded)
        state.SkipWithError("a command failed");
}

void PackPerFileAtManyFilesAgainstFew(benchmark::State& state)
{
    PerFileAtManyAgainstFew(state, [](int count) { return PackFiles(count, false); });
}
BENCHMARK(PackPerFileAtManyFilesAgainstFew)->Unit(benchmark::kMillisecond)->Iterations(2);

void ExtractPerFileAtManyFilesAgainstFew(benchmark::State& state)
{
    PerFileAtManyAgainstFew(state, [](int count) { return ExtractFiles(count, false); });
}
BENCHMARK(ExtractPerFileAtManyFilesAgainstFew)->Unit(benchmark::kMillisecond)->Iterations(2);

void PackLargeFileAgainstTar(benchmark::State& state)
{
    CompareWithTar(state, [](bool tar) -> std::vector<std::string> {
        std::string const output = Trees::Current().Fresh("large");
        if (tar)
            return { "tar", "cf", output + ".tar", "large" };
        return { VORLUND_ZOBRTOOL, "pack", "large", output + ".zob" };
    });
}
BENCHMARK(PackLargeFileAgainstTar)->Unit(benchmark::kMillisecond)->Iterations(3);

}

// Starting a program through the layer, up to its exit code: CreateProcessA of the recording
// stand-in on a drive, and GetExitCodeProcess once it has ended, as a ratio to posix_spawn
// and waitpid of the same file with the same arguments and what the layer tells it.

#include "bench/support/BenchDrive.h"
#include "bench/support/Ratio.h"

#include <win32/shell.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

std::string ReadRecord(std::filesystem::path const& program)
{
    std::ifstream stream(program.string() + ".record");
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

void StartToExitCode(benchmark::State& state)
{
    BenchDrive drive;
    auto const program = drive.CopyIn(VORLUND_STANDIN_RECORD, "Cogsuite.exe");
    if (program.empty()) {
        state.SkipWithError("the stand-in cannot be copied");
        return;
    }
    // Both children find the drive, read their options and write their record.
    auto const root = program.parent_path().parent_path().parent_path().parent_path().parent_path();
    auto const settings = root / "platform.ini";
    std::ofstream(settings) << "[drives]\nC = fixed " << root.string() << "\n[display]\nbackend = headless\n";
    setenv("VORLUND_PLATFORM", settings.c_str(), 1);
    std::string const path = program.string();
    std::string const windowsPath = "C:\\Alpha\\Bravo\\Charlie\\Delta\\Cogsuite.exe";
    std::string line = windowsPath + " program=\"C:\\Program\\Robo 1.cgp\" username=\"Anna\"";
    // The anchor's child learns what the layer would tell it.
    std::vector<std::string> variables = { "PLAT_COMMAND_LINE=" + line, "PLAT_MODULE_PATH=" + windowsPath };
    for (char** entry = environ; *entry != nullptr; ++entry)
        variables.emplace_back(*entry);
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    MeasureRatio(
        state,
        [&] {
            char const* arguments[] = { windowsPath.c_str(), "program=C:\\Program\\Robo 1.cgp", "username=Anna", nullptr };
            pid_t pid = 0;
            if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, const_cast<char**>(arguments), environment.data()) != 0) {
                state.SkipWithError("posix_spawn failed");
                return;
            }
            int status = 0;
            waitpid(pid, &status, 0);
            benchmark::DoNotOptimize(status);
        },
        [&] {
            STARTUPINFOA startup {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started {};
            if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                    &started)) {
                state.SkipWithError("CreateProcessA failed");
                return;
            }
            // The end is awaited as the anchor awaits it, leaving the child to the layer; the
            // caller's polls are not measured.
            siginfo_t ended {};
            waitid(P_PID, static_cast<id_t>(started.dwProcessId), &ended, WEXITED | WNOWAIT);
            DWORD code = STILL_ACTIVE;
            GetExitCodeProcess(started.hProcess, &code);
            benchmark::DoNotOptimize(code);
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
        });
    unsetenv("VORLUND_PLATFORM");
    if (ReadRecord(program).find(line) == std::string::npos)
        state.SkipWithError("the stand-in did not write down its command line");
}

BENCHMARK(StartToExitCode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}

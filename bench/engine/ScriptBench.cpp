// Loading a script against reading the same file into memory: a 4 MiB script of
// ten thousand sections, stored on a drive in memory and reached through the
// storage system. The anchor opens the file and reads it whole into a buffer; the
// subject loads it as a Script, once with the values left for first use and once
// parsed at load time. Each result is the counter "ratio": the load's time over
// the read's, measured in the same iterations.

#include "bench/support/BenchServices.h"
#include "bench/support/Ratio.h"
#include "engine/Script.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "tests/support/MemoryStorageEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using Ravo::Omk::AccessStatus;
using Ravo::Omk::AccessStyle;
using Ravo::Omk::File;
using Ravo::Omk::MemoryStorageEngine;
using Ravo::Omk::Path;

namespace {

constexpr int kSections = 10000;
constexpr std::size_t kScriptSize = 4u << 20;

// Sections of screen objects with repeated keys and comments, padded with actions
// to the size.
std::vector<unsigned char> MakeScript()
{
    std::size_t const perSection = kScriptSize / kSections;
    std::string text;
    char header[64];
    for (int i = 0; i < kSections; ++i) {
        std::size_t const start = text.size();
        std::snprintf(header, sizeof header, "[Button%05d]\r\n", i);
        text += header;
        text += "; a button of the main menu\r\n"
                "Class = ButtonControl\r\n"
                "Position = 120, 48\r\n"
                "Image = \"buttons/start.bmp\"\r\n"
                "OnMessage = Pressed(1), Message(Parent(Start)) /* start */\r\n";
        while (text.size() - start + 40 < perSection)
            text += "Action = Idle, 1, Rollover(Show, Enable(true))\r\n";
        text.append(perSection - (text.size() - start) - 2, ' ');
        text += "\r\n";
    }
    return { text.begin(), text.end() };
}

Path ScriptPath()
{
    Path path;
    path.Parse("HD0:/Scripts/menu.txt");
    return path;
}

void ReadIntoMemory(Path const& path, std::vector<char>& buffer)
{
    File file;
    file.Open(path, AccessStyle(), false);
    buffer.resize(file.Size());
    AccessStatus* status = file.Read(0, buffer.size(), buffer.data());
    benchmark::DoNotOptimize(status->IsComplete());
    status->Release();
}

void LoadScript(benchmark::State& state, bool parseNow)
{
    auto* engine = new MemoryStorageEngine();
    Ravo::Omk::MemoryNode& drive = engine->AddDrive("HD0", "C");
    BenchServices services({Ravo::Omk::CreateStorageEngine(engine)});
    drive.AddFolder("Scripts").AddFile("menu.txt", MakeScript());
    Path const path = ScriptPath();
    std::vector<char> buffer;
    MeasureRatio(
        state, [&] { ReadIntoMemory(path, buffer); },
        [&] {
            Script script;
            benchmark::DoNotOptimize(script.Load(path, parseNow));
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kScriptSize));
}

void BM_LoadScriptAgainstReadingIt(benchmark::State& state)
{
    LoadScript(state, false);
}
BENCHMARK(BM_LoadScriptAgainstReadingIt)->Unit(benchmark::kMillisecond);

void BM_LoadAndParseScriptAgainstReadingIt(benchmark::State& state)
{
    LoadScript(state, true);
}
BENCHMARK(BM_LoadAndParseScriptAgainstReadingIt)->Unit(benchmark::kMillisecond);

}

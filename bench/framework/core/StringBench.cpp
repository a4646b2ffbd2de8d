// String against std::string doing the same work. The counter "ratio" is String's time over
// std::string's, both measured in the same iterations.
#include "framework/core/BasicMap.h"
#include "framework/core/String.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

using Clock = std::chrono::steady_clock;

template <class Work, class Anchor>
void AgainstAnchor(benchmark::State& state, Work work, Anchor anchor)
{
    Clock::duration workTime{};
    Clock::duration anchorTime{};
    for (auto _ : state) {
        Clock::time_point const start = Clock::now();
        anchor();
        Clock::time_point const middle = Clock::now();
        work();
        workTime += Clock::now() - middle;
        anchorTime += middle - start;
    }
    state.counters["ratio"] = double(workTime.count()) / double(anchorTime.count());
}

constexpr char kChunk[] = "0123456789abcdef";
constexpr int kChunks = 256;

void Append(benchmark::State& state)
{
    AgainstAnchor(
        state,
        [] {
            String text;
            for (int i = 0; i < kChunks; ++i)
                text.Append(kChunk, 16);
            benchmark::DoNotOptimize(text.CStr());
        },
        [] {
            std::string text;
            for (int i = 0; i < kChunks; ++i)
                text.append(kChunk, 16);
            benchmark::DoNotOptimize(text.data());
        });
}
BENCHMARK(Append);

void Copy(benchmark::State& state)
{
    String const text("a name that is longer than any small-string buffer holds");
    std::string const anchorText(text.CStr());
    std::vector<String> copies;
    std::vector<std::string> anchorCopies;
    int const count = int(state.range(0));
    copies.reserve(count);
    anchorCopies.reserve(count);
    AgainstAnchor(
        state,
        [&] {
            copies.clear();
            for (int i = 0; i < count; ++i)
                copies.push_back(text);
            benchmark::DoNotOptimize(copies.data());
        },
        [&] {
            anchorCopies.clear();
            for (int i = 0; i < count; ++i)
                anchorCopies.push_back(anchorText);
            benchmark::DoNotOptimize(anchorCopies.data());
        });
}
// Up to 256 strings share a buffer; further copies allocate.
BENCHMARK(Copy)->Arg(200)->Arg(1000);

void Find(benchmark::State& state)
{
    String text;
    for (int i = 0; i < kChunks; ++i)
        text.Append(kChunk, 16);
    text.Append("needle", 6);
    std::string const anchorText(text.CStr());
    AgainstAnchor(
        state,
        [&] { benchmark::DoNotOptimize(text.Find("needle")); },
        [&] { benchmark::DoNotOptimize(anchorText.find("needle")); });
}
BENCHMARK(Find);

void MapLookup(benchmark::State& state)
{
    BasicMap<String, int> map;
    std::map<std::string, int> anchorMap;
    std::vector<String> keys;
    std::vector<std::string> anchorKeys;
    for (int i = 0; i < 500; ++i) {
        std::string const key = "Section" + std::to_string(i * 7919 % 500);
        map[key.c_str()] = i;
        anchorMap[key] = i;
        keys.emplace_back(key.c_str());
        anchorKeys.push_back(key);
    }
    AgainstAnchor(
        state,
        [&] {
            for (String const& key : keys)
                benchmark::DoNotOptimize(map.find(key));
        },
        [&] {
            for (std::string const& key : anchorKeys)
                benchmark::DoNotOptimize(anchorMap.find(key));
        });
}
BENCHMARK(MapLookup);

}

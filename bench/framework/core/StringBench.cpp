// String against std::string doing the same work. The counter "ratio" is String's time over
// std::string's, both measured in the same iterations.
#include "bench/support/Ratio.h"
#include "framework/core/BasicMap.h"
#include "framework/core/String.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// Sixteen characters and a terminator; the appends pass 16 as the length, so the terminator stays
// out of the text.
constexpr char kChunk[] = "0123456789abcdef";
constexpr int kChunks = 256;

// Each timed call grows an empty string to 256 * 16 = 4096 characters, so regrowing the buffer and
// releasing it count on both sides.
void Append(benchmark::State& state)
{
    MeasureRatio(
        state,
        [] {
            std::string text;
            for (int i = 0; i < kChunks; ++i)
                text.append(kChunk, 16);
            benchmark::DoNotOptimize(text.data());
        },
        [] {
            String text;
            for (int i = 0; i < kChunks; ++i)
                text.Append(kChunk, 16);
            benchmark::DoNotOptimize(text.CStr());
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
    // Room for count elements is taken up front, so push_back never reallocates the vector in the
    // timed work.
    copies.reserve(count);
    anchorCopies.reserve(count);
    MeasureRatio(
        state,
        [&] {
            // Clearing keeps the capacity but destroys the previous round's copies, so their
            // release is timed too.
            anchorCopies.clear();
            for (int i = 0; i < count; ++i)
                anchorCopies.push_back(anchorText);
            benchmark::DoNotOptimize(anchorCopies.data());
        },
        [&] {
            copies.clear();
            for (int i = 0; i < count; ++i)
                copies.push_back(text);
            benchmark::DoNotOptimize(copies.data());
        });
}
// Up to 256 strings share a buffer; further copies allocate.
BENCHMARK(Copy)->Arg(200)->Arg(1000);

void Find(benchmark::State& state)
{
    String text;
    for (int i = 0; i < kChunks; ++i)
        text.Append(kChunk, 16);
    // The only match lies at index 4096, and no chunk contains an n, so a search has to pass all
    // the chunks first.
    text.Append("needle", 6);
    std::string const anchorText(text.CStr());
    MeasureRatio(
        state, 100, [&] { benchmark::DoNotOptimize(anchorText.find("needle")); },
        [&] { benchmark::DoNotOptimize(text.Find("needle")); });
}
BENCHMARK(Find);

void MapLookup(benchmark::State& state)
{
    BasicMap<String, int> map;
    std::map<std::string, int> anchorMap;
    std::vector<String> keys;
    std::vector<std::string> anchorKeys;
    for (int i = 0; i < 500; ++i) {
        // 7919 shares no factor with 500, so the numbers 0 to 499 each come up once, in scattered
        // order: 0, 419, 338 and so on.
        std::string const key = "Section" + std::to_string(i * 7919 % 500);
        map[key.c_str()] = i;
        anchorMap[key] = i;
        keys.emplace_back(key.c_str());
        anchorKeys.push_back(key);
    }
    MeasureRatio(
        state,
        [&] {
            for (std::string const& key : anchorKeys)
                benchmark::DoNotOptimize(anchorMap.find(key));
        },
        [&] {
            // Every lookup hits, and the keys come in the order of insertion, as in the anchor.
            for (String const& key : keys)
                benchmark::DoNotOptimize(map.find(key));
        });
}
BENCHMARK(MapLookup);

}

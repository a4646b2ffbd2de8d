// The message-syntax parser against the cheapest pass over the same bytes: a
// script value against copying it into a std::string, and a 1 MiB value against
// memchr-scanning it for '(' (the floor for one pass over the text). Each result
// is the counter "ratio": the parse's time over the anchor's, measured in the
// same iterations.

#include "bench/support/Ratio.h"
#include "engine/FragmentParser.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

char const kScriptValue[] = "Released(StartButton, 2), Message(Intro(Stop)), Message(\"Main Menu\"(Show, Enable(true))), "
                            "Progress(1) // back to the menu";

void BM_ParseScriptValueAgainstStringCopy(benchmark::State& state)
{
    String const text(kScriptValue);
    MeasureRatio(
        state, 1000,
        [&] {
            std::string copy(text.CStr(), text.Length());
            benchmark::DoNotOptimize(copy.data());
        },
        [&] {
            BasicVector<Fragment> fragments;
            bool const parsed = ParseFragments(text, fragments);
            benchmark::DoNotOptimize(parsed);
        });
}
BENCHMARK(BM_ParseScriptValueAgainstStringCopy);

void BM_ParseOneMebibyteAgainstMemchr(benchmark::State& state)
{
    std::string value;
    while (value.size() < (1u << 20))
        value += std::string(kScriptValue, std::strlen(kScriptValue) - std::strlen(" // back to the menu")) + ", ";
    value.resize(1u << 20);
    value.back() = 'x';
    String const text(value.c_str());
    MeasureRatio(
        state, 1,
        [&] {
            char const* at = text.CStr();
            char const* const end = at + text.Length();
            unsigned count = 0;
            while ((at = static_cast<char const*>(std::memchr(at, '(', end - at))) != nullptr) {
                ++count;
                ++at;
            }
            benchmark::DoNotOptimize(count);
        },
        [&] {
            BasicVector<Fragment> fragments;
            bool const parsed = ParseFragments(text, fragments);
            benchmark::DoNotOptimize(parsed);
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_ParseOneMebibyteAgainstMemchr)->Unit(benchmark::kMillisecond);

}

#pragma once
// A benchmark's result as the ratio of its time to an anchor's, measured by turns in the
// same run.

#include <benchmark/benchmark.h>

#include <chrono>

// Runs the anchor repeat times and then the subject repeat times in every iteration of the
// state and reports the ratio of their total times as the counter "ratio" (below 1: the
// subject is faster). A repeat count above 1 lifts calls that are short against the clock.
template <class Anchor, class Subject>
void MeasureRatio(benchmark::State& state, int repeat, Anchor&& anchor, Subject&& subject)
{
    using Clock = std::chrono::steady_clock;
    auto const time = [repeat](auto& call) {
        auto const start = Clock::now();
        for (int i = 0; i < repeat; ++i)
            call();
        return Clock::now() - start;
    };
    Clock::duration anchorTime {};
    Clock::duration subjectTime {};
    for (auto _ : state) {
        anchorTime += time(anchor);
        subjectTime += time(subject);
    }
    state.counters["ratio"] = std::chrono::duration<double>(subjectTime) / std::chrono::duration<double>(anchorTime);
}

// The same with each called once per iteration.
template <class Anchor, class Subject>
void MeasureRatio(benchmark::State& state, Anchor&& anchor, Subject&& subject)
{
    MeasureRatio(state, 1, anchor, subject);
}

#pragma once
// A benchmark's result as the ratio of its time to an anchor's, measured by turns in the
// same run.

#include <benchmark/benchmark.h>

#include <chrono>

// Runs the anchor and then the subject in every iteration of the state and reports the
// ratio of their total times as the counter "ratio".
template <class Anchor, class Subject>
void MeasureRatio(benchmark::State& state, Anchor&& anchor, Subject&& subject)
{
    auto const seconds = [](auto& call) {
        auto const start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double anchorSeconds = 0;
    double subjectSeconds = 0;
    for (auto _ : state) {
        anchorSeconds += seconds(anchor);
        subjectSeconds += seconds(subject);
    }
    state.counters["ratio"] = subjectSeconds / anchorSeconds;
}

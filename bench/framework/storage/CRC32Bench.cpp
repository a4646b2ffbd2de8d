#include "framework/storage/CRC32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64u << 20;

std::vector<std::uint8_t> const& Source()
{
    static std::vector<std::uint8_t> const bytes = [] {
        std::vector<std::uint8_t> filled(kBufferSize);
        std::mt19937 random(1);
        for (std::uint8_t& byte : filled)
            byte = std::uint8_t(random());
        return filled;
    }();
    return bytes;
}

template <typename Work>
double Seconds(Work&& work)
{
    auto const start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The CRC-32 of 64 MiB, reported as its time over the time of a memcpy of the same bytes
// and over zlib's crc32 of the same bytes (below 1 is faster), all measured in each iteration.
void CRC32Throughput(benchmark::State& state)
{
    std::vector<std::uint8_t> const& source = Source();
    std::vector<std::uint8_t> copy(kBufferSize);
    double crcTime = 0, memcpyTime = 0, zlibTime = 0;
    for (auto _ : state) {
        memcpyTime += Seconds([&] {
            std::memcpy(copy.data(), source.data(), kBufferSize);
            benchmark::ClobberMemory();
        });
        std::uint32_t ours = 0, theirs = 0;
        double const took = Seconds([&] {
            CRC32 crc;
            crc.Update(source.data(), kBufferSize);
            ours = crc.Value();
            benchmark::DoNotOptimize(ours);
        });
        crcTime += took;
        zlibTime += Seconds([&] {
            theirs = std::uint32_t(crc32(0, source.data(), uInt(kBufferSize)));
            benchmark::DoNotOptimize(theirs);
        });
        if (ours != theirs)
            state.SkipWithError("CRC-32 differs from zlib's");
        state.SetIterationTime(took);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBufferSize));
    state.counters["vsMemcpy"] = crcTime / memcpyTime;
    state.counters["vsZlib"] = crcTime / zlibTime;
}

}

BENCHMARK(CRC32Throughput)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The CRC-32 of 64 MiB against a memcpy of the same bytes and against zlib's crc32 of the
// same bytes, each as the counter "ratio" (below 1: ours is faster).

#include "bench/support/Ratio.h"
#include "framework/storage/CRC32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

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

std::uint32_t OurCRC32()
{
    CRC32 crc;
    crc.Update(Source().data(), kBufferSize);
    return crc.Value();
}

std::uint32_t ZlibCRC32()
{
    return std::uint32_t(crc32(0, Source().data(), uInt(kBufferSize)));
}

// Measures ours against the anchor once both CRCs agree.
template <class Anchor>
void CRC32Against(benchmark::State& state, Anchor&& anchor)
{
    if (OurCRC32() != ZlibCRC32()) {
        state.SkipWithError("CRC-32 differs from zlib's");
        return;
    }
    MeasureRatio(state, anchor, [] { benchmark::DoNotOptimize(OurCRC32()); });
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBufferSize));
}

void CRC32AgainstMemcpy(benchmark::State& state)
{
    std::vector<std::uint8_t> copy(kBufferSize);
    CRC32Against(state, [&] {
        std::memcpy(copy.data(), Source().data(), kBufferSize);
        benchmark::ClobberMemory();
    });
}

void CRC32AgainstZlib(benchmark::State& state)
{
    CRC32Against(state, [] { benchmark::DoNotOptimize(ZlibCRC32()); });
}

}

BENCHMARK(CRC32AgainstMemcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CRC32AgainstZlib)->Unit(benchmark::kMillisecond)->MinTime(1.0);

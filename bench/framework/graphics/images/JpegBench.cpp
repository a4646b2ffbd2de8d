// A 640 by 480 JPEG of quality 90 loaded from memory through the image system into a
// 32-bit graphic, against the JPEG library decoding the same file to red, green and blue
// samples in a buffer of its own; JPEGs of 640 by 480 and 1920 by 1080, 4:4:4 and 4:2:0,
// loaded into a 32-bit graphic against the library decoding straight into 32-bit pixels in
// a buffer it keeps (checked to give the same pixels); and a 32-bit graphic encoded at
// quality 100 by the codec, against the library encoding the same picture's samples alone.
// The counter "ratio" is the codec's time over the library's, both measured in the same
// iterations.
#include "bench/support/BenchImageServices.h"
#include "bench/support/JpegAnchor.h"
#include "bench/support/Ratio.h"
#include "framework/graphics/images/RowConverters.h"
#include "tests/framework/graphics/images/JpegReference.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Ravo::Omk;

namespace {

std::vector<std::uint8_t> Samples(std::vector<std::vector<std::uint32_t>> const& rows)
{
    std::vector<std::uint8_t> samples;
    for (auto const& row : rows) {
        for (std::uint32_t p : row) {
            samples.push_back(std::uint8_t(p >> 16));
            samples.push_back(std::uint8_t(p >> 8));
            samples.push_back(std::uint8_t(p));
        }
    }
    return samples;
}

void DecodeAgainstLibrary(benchmark::State& state)
{
    BenchImageServices services;
    std::vector<std::uint8_t> const file
        = test::EncodeWithLibrary(640, 480, Samples(DetailedRows(640, 480)), test::JpegEncoding{90, false, JCS_RGB});
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    MeasureRatio(
        state,
        [&] {
            test::JpegSamples const samples = test::DecodeWithLibrary(file);
            if (!samples.complete)
                std::abort();
            benchmark::DoNotOptimize(samples.samples.data());
        },
        [&] { LoadPicture(file, format, false); });
}

// Arguments: width, height, 1 for 4:4:4 or 0 for 4:2:0.
void DecodeAgainstPixelDecode(benchmark::State& state)
{
    BenchImageServices services;
    std::uint32_t const width = std::uint32_t(state.range(0));
    std::uint32_t const height = std::uint32_t(state.range(1));
    std::vector<std::uint8_t> const file = test::EncodeWithLibrary(width, height,
        Samples(DetailedRows(width, height)), test::JpegEncoding{90, false, JCS_RGB, state.range(2) == 1});
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    DecodeJpegToBgrx(file, pixels);
    // The load clears the filler byte that the library sets.
    std::vector<std::uint32_t> const loaded = LoadedPixels(file, format, false);
    bool same = loaded.size() == std::size_t(width) * height;
    for (std::size_t i = 0; same && i < loaded.size(); ++i)
        same = loaded[i] == (Load32(pixels.data() + i * 4) & 0xFFFFFF);
    if (!same) {
        state.SkipWithError("the library's pixels differ from the load's");
        return;
    }
    MeasureRatio(
        state,
        [&] {
            DecodeJpegToBgrx(file, pixels);
            benchmark::DoNotOptimize(pixels.data());
        },
        [&] { LoadPicture(file, format, false); });
}

void EncodeAgainstLibrary(benchmark::State& state)
{
    BenchImageServices services;
    auto const rows = DetailedRows(640, 480);
    std::vector<std::uint8_t> const samples = Samples(rows);
    std::vector<std::uint8_t> const file
        = test::EncodeWithLibrary(640, 480, samples, test::JpegEncoding{90, false, JCS_RGB});
    // The picture in a 32-bit graphic of a container whose image is the file.
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    Image image;
    ImageContainer container;
    if (!image.Open(file.data(), std::uint32_t(file.size()))
        || !container.Create(image, &format, GraphicSystem::System) || !container.SetImage(image)
        || !container.Reload())
        std::abort();
    MeasureRatio(
        state,
        [&] {
            std::vector<std::uint8_t> const encoded
                = test::EncodeWithLibrary(640, 480, samples, test::JpegEncoding{100, false, JCS_RGB});
            benchmark::DoNotOptimize(encoded.data());
        },
        [&] {
            if (!image.Encode())
                std::abort();
        });
}

}

BENCHMARK(DecodeAgainstLibrary);
BENCHMARK(DecodeAgainstPixelDecode)->Args({640, 480, 1})->Args({640, 480, 0})->Args({1920, 1080, 1})->Args({1920, 1080, 0});
BENCHMARK(EncodeAgainstLibrary);

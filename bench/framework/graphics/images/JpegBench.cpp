// A 640 by 480 JPEG of quality 90 loaded from memory through the image system into a
// 32-bit graphic, against the JPEG library decoding the same file to red, green and blue
// samples in a buffer of its own; and a 32-bit graphic encoded at quality 100 by the
// codec, against the library encoding the same picture's samples alone. The counter
// "ratio" is the codec's time over the library's, both measured in the same iterations.
#include "bench/support/BenchImageServices.h"
#include "bench/support/Ratio.h"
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
BENCHMARK(EncodeAgainstLibrary);

// Loading a 24-bit PCX (three run-length planes) from memory through the image system:
// at 640 by 480 and 1920 by 1080 into a 32-bit graphic against a minimal decode loop
// writing 32-bit pixels (checked to give the same pixels first); at 640 by 480 into a
// 32-bit graphic, and into a 5-6-5 one with error diffusion, against the BMP load of the
// same picture into the same graphic. The counter "ratio" is the PCX load's time over the
// anchor's, both measured in the same iterations.
#include "bench/support/BenchImageServices.h"
#include "bench/support/PcxAnchor.h"
#include "bench/support/Ratio.h"
#include "framework/graphics/images/PcxCodec.h"
#include "tests/support/BmpWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Ravo::Omk;

namespace {

// The picture as a PCX file, each scan line coded by the codec's own run-length coder.
std::vector<std::uint8_t> PcxPicture(std::vector<std::vector<std::uint32_t>> const& rows)
{
    std::uint32_t const width = std::uint32_t(rows[0].size());
    std::uint32_t const height = std::uint32_t(rows.size());
    std::vector<std::uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    file[8] = std::uint8_t(width - 1);
    file[9] = std::uint8_t((width - 1) >> 8);
    file[10] = std::uint8_t(height - 1);
    file[11] = std::uint8_t((height - 1) >> 8);
    file[65] = 3;
    file[66] = std::uint8_t(width);
    file[67] = std::uint8_t(width >> 8);
    std::vector<std::uint8_t> line(std::size_t(width) * 3);
    std::vector<std::uint8_t> codes(line.size() * 2);
    for (auto const& row : rows) {
        for (std::uint32_t x = 0; x < width; ++x) {
            line[x] = std::uint8_t(row[x] >> 16);
            line[width + x] = std::uint8_t(row[x] >> 8);
            line[2 * width + x] = std::uint8_t(row[x]);
        }
        std::uint8_t* end = EncodePcxScanline(line.data(), std::uint32_t(line.size()), codes.data());
        file.insert(file.end(), codes.data(), end);
    }
    return file;
}

void AgainstDecodeLoop(benchmark::State& state)
{
    BenchImageServices services;
    std::uint32_t const width = std::uint32_t(state.range(0));
    std::uint32_t const height = std::uint32_t(state.range(1));
    std::vector<std::uint8_t> const pcx = PcxPicture(DetailedRows(width, height));
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    if (LoadedPixels(pcx, format, false) != DecodePcx24(pcx)) {
        state.SkipWithError("the decode loop's pixels differ from the load's");
        return;
    }
    MeasureRatio(
        state, [&] { benchmark::DoNotOptimize(DecodePcx24(pcx).data()); }, [&] { LoadPicture(pcx, format, false); });
}

void AgainstBmp(benchmark::State& state)
{
    BenchImageServices services;
    auto const rows = DetailedRows(640, 480);
    std::vector<std::uint8_t> const pcx = PcxPicture(rows);
    std::vector<std::uint8_t> const bmp = BmpFile::Stored(24, rows).Bytes();
    bool const diffused = state.range(0) == 1;
    PixelFormat format;
    format.SetFormat(diffused ? PixelFormat::kRGB565 : PixelFormat::kXRGB8888);
    MeasureRatio(state, [&] { LoadPicture(bmp, format, diffused); }, [&] { LoadPicture(pcx, format, diffused); });
}

}

BENCHMARK(AgainstDecodeLoop)->Args({640, 480})->Args({1920, 1080});
// Arguments: 0 a 32-bit graphic, 1 a 5-6-5 graphic with error diffusion.
BENCHMARK(AgainstBmp)->DenseRange(0, 1);

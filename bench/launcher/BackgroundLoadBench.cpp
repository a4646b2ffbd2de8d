// Loading the launcher's 499 by 452 24-bit background from its file through CFile and
// CDib::Read, against SDL's loader reading the same file. The counter "ratio" is the load's
// time over the anchor's, both measured in the same iterations.
#include "bench/support/Ratio.h"
#include "launcher/Dib.h"
#include "tests/support/BmpWriter.h"

#include <plat/test.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

// Builds the BMP in memory as a gradient that differs between neighbouring pixels. The pixel at x
// 1, y 1 is 0x010305 + 0x050301 = 0x060606; larger sums wrap at the 24-bit mask.
std::vector<std::uint8_t> Background()
{
    // A row of 499 three-byte pixels is 1497 bytes, which the BMP format pads to 1500, so both
    // loaders have to deal with row padding.
    std::vector<std::vector<std::uint32_t>> rows(452, std::vector<std::uint32_t>(499));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            rows[y][x] = static_cast<std::uint32_t>((x * 0x010305u + y * 0x050301u) & 0xFFFFFF);
    }
    return Ravo::Omk::BmpFile::Stored(24, rows).Bytes();
}

void AgainstSdl(benchmark::State& state)
{
    std::random_device random;
    auto const folder = std::filesystem::temp_directory_path() / ("vorlund-bench-launcher-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    auto const bytes = Background();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before either loader opens it.
    std::ofstream(folder / "bitmap.bmp", std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    // Drive D maps to the folder, so that CFile's D:\bitmap.bmp and SDL's Linux path name the same
    // file.
    plat::test::Reset("[drives]\nD = cdrom " + folder.string() + "\n");
    std::string const linuxPath = (folder / "bitmap.bmp").string();

    MeasureRatio(
        state,
        [&] {
            SDL_Surface* loaded = SDL_LoadBMP(linuxPath.c_str());
            if (loaded == nullptr)
                std::abort();
            benchmark::DoNotOptimize(loaded->pixels);
            SDL_FreeSurface(loaded);
        },
        [&] {
            // File and bitmap are built inside the measured body, since SDL's loader also opens
            // the file on each call.
            CFile file("D:\\bitmap.bmp", CFile::modeRead | CFile::shareDenyWrite);
            CDib background;
            if (!background.Read(file))
                std::abort();
            benchmark::DoNotOptimize(background.Image().data());
        });
    plat::test::Reset();
    std::filesystem::remove_all(folder);
}

}

BENCHMARK(AgainstSdl)->Unit(benchmark::kMicrosecond);

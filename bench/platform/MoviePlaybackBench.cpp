// Playing a 320x240 clip frame by frame into 16-bit 565 and 32-bit worlds through
// the movie services, as a ratio to libavcodec decoding the same packets into its
// own format. The clip is one of the generated test movies.

#include "bench/support/BenchDrive.h"
#include "bench/support/LibavcodecDecode.h"
#include "bench/support/Ratio.h"

#include <quicktime/qt.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace QT;

constexpr int kFrames = 150;
constexpr short kWidth = 320;
constexpr short kHeight = 240;

// Opens the clip and shows every frame in order into a world of the format.
void PlayAll(std::string const& windowsPath, OSType format, int bytesPerPixel, std::vector<std::uint8_t>& pixels)
{
    FSSpec spec {};
    short file = 0;
    Movie movie = nullptr;
    if (NativePathNameToFSSpec(windowsPath.c_str(), &spec, 0) != noErr || OpenMovieFile(&spec, &file, fsRdPerm) != noErr
        || NewMovieFromFile(&movie, file, nullptr, nullptr, newMovieActive, nullptr) != noErr)
        return;
    CloseMovieFile(file);
    Rect const bounds { 0, 0, kHeight, kWidth };
    GWorldPtr world = nullptr;
    NewGWorldFromPtr(&world, format, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()),
        kWidth * bytesPerPixel);
    SetMovieGWorld(movie, world, nullptr);
    for (int frame = 0; frame < kFrames; ++frame) {
        SetMovieTimeValue(movie, frame * 40);
        MoviesTask(movie, 0);
    }
    benchmark::DoNotOptimize(pixels.data());
    DisposeMovie(movie);
    DisposeGWorld(world);
}

void PlayIntoWorld(benchmark::State& state, OSType format, int bytesPerPixel)
{
    BenchDrive drive;
    auto const clip = drive.CopyIn(std::filesystem::path(VORLUND_MOVIE_MEDIA) / "clip320x240.mov", "clip.mov");
    if (clip.empty()) {
        state.SkipWithError("the generated clip is missing");
        return;
    }
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * bytesPerPixel);
    char const* const path = "C:\\Alpha\\Bravo\\Charlie\\Delta\\clip.mov";
    PlayAll(path, format, bytesPerPixel, pixels);
    if (std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t byte) { return byte == 0; })) {
        state.SkipWithError("the movie drew nothing");
        return;
    }
    MeasureRatio(state, [&] { DecodeAllPictures(clip.string()); }, [&] { PlayAll(path, format, bytesPerPixel, pixels); });
}

void PlayInto565(benchmark::State& state)
{
    PlayIntoWorld(state, k16LE565PixelFormat, 2);
}

void PlayInto32(benchmark::State& state)
{
    PlayIntoWorld(state, k32BGRAPixelFormat, 4);
}

}

BENCHMARK(PlayInto565)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlayInto32)->Unit(benchmark::kMillisecond)->MinTime(2.0);

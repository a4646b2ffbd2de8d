// Opens outside bytes as a movie file and plays a little of it, forward and backward,
// into a world: whatever the bytes say, this must end with an error or a movie, and
// never read outside the bytes, allocate without bound or crash.

#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <quicktime/qt.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace QT;

namespace {

constexpr int kSteps = 6;

void Play(Movie movie)
{
    std::vector<std::uint8_t> pixels(64 * 48 * 2);
    Rect const bounds { 0, 0, 48, 64 };
    GWorldPtr world = nullptr;
    if (NewGWorldFromPtr(&world, k16LE565PixelFormat, &bounds, nullptr, nullptr, 0,
            reinterpret_cast<Ptr>(pixels.data()), 128)
        != noErr)
        return;
    SetMovieGWorld(movie, world, nullptr);
    SetMovieActive(movie, true);
    StartMovie(movie);
    for (int i = 0; i < kSteps; ++i) {
        MoviesTask(nullptr, 0);
        plat::test::AdvanceClock(std::chrono::milliseconds(150));
    }
    OSType const eyes = VisualMediaCharacteristic;
    TimeValue time = GetMovieDuration(movie);
    for (int i = 0; i < kSteps && time > 0; ++i) {
        GetMovieNextInterestingTime(movie, nextTimeStep, 0, &eyes, time, -fixed1, &time, nullptr);
        SetMovieTimeValue(movie, time);
        MoviesTask(movie, 0);
    }
    DisposeGWorld(world);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    TemporaryDrives drives;
    auto const folder = drives.Add('C', "fixed");
    drives.Apply();
    plat::test::UseVirtualClock();
    WriteTestFile(folder / "input.mov", std::string(reinterpret_cast<char const*>(data), size));
    FSSpec spec {};
    if (NativePathNameToFSSpec("C:\\input.mov", &spec, 0) != noErr)
        return 0;
    short file = 0;
    if (OpenMovieFile(&spec, &file, fsRdPerm) != noErr)
        return 0;
    Movie movie = nullptr;
    if (NewMovieFromFile(&movie, file, nullptr, nullptr, 0, nullptr) == noErr) {
        Play(movie);
        DisposeMovie(movie);
    }
    CloseMovieFile(file);
    return 0;
}

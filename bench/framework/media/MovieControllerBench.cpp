// The 320x240 test clip played through a movie controller on the virtual clock: every
// frame MovieController::Idle draws into the controller's off-screen picture, which is then
// blitted into a 640x480 back picture, as a 565 and a 32-bit display would. The ratio is
// to libavcodec decoding the same clip's pictures alone. Every play decodes the whole clip,
// as the first play of a movie does: no decoded frames are kept from one play to the next.

#include "bench/support/BenchDrive.h"
#include "bench/support/LibavcodecDecode.h"
#include "bench/support/Ratio.h"
#include "framework/core/String.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieSystem.h"
#include "framework/media/QuickTimeMovieEngine.h"
#include "framework/storage/Path.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/MovieServicesHook.h"
#include "tests/support/TestSystems.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace {

using namespace Ravo::Omk;

constexpr int kFrames = 150;
constexpr std::chrono::nanoseconds kFramePeriod { 1'000'000'000 / 15 + 1 };
constexpr char const* kClip = "C:\\Alpha\\Bravo\\Charlie\\Delta\\clip.mov";
// The bound of the movie services' cache of decoded frames after a reset.
constexpr std::size_t kFrameCacheLimit = std::size_t(64) << 20;

// The graphic system on the tests' memory engine and the movie system with the movie
// services' engine, reached as the application's; no error system.
class ControllerServices : public TestSystems {
public:
    ControllerServices()
    {
        AddMemoryGraphics();
        AddMovies();
    }
};

// The whole clip from its start, one frame period of the clock a frame.
void PlayThrough(MovieController& controller, Graphic& picture, Graphic& back)
{
    Point const at(160, 120);
    controller.Stop(true);
    controller.Play(true);
    for (int frame = 0; frame < kFrames; ++frame) {
        controller.Idle();
        back.Blit(&at, &picture, kRasterOpCopy);
        plat::test::AdvanceClock(kFramePeriod);
    }
}

// Whether the back picture shows something other than black.
bool Drawn(Graphic& back)
{
    if (!back.Lock())
        return false;
    std::uint8_t const* row = back.GetBits() + 240 * back.GetPitch();
    bool drawn = false;
    for (std::int32_t x = 0; x < back.GetPitch() && !drawn; ++x)
        drawn = row[x] != 0;
    back.Unlock();
    return drawn;
}

void PlayThroughController(benchmark::State& state, std::uint32_t formatId)
{
    BenchDrive drive;
    auto const clip = drive.CopyIn(std::filesystem::path(VORLUND_MOVIE_MEDIA) / "clip320x240.mov", "clip.mov");
    if (clip.empty()) {
        state.SkipWithError("the generated clip is missing");
        return;
    }
    plat::test::UseVirtualClock();
    MovieServicesHook const hook("MovieControllerBench");
    if (!hook.Started()) {
        state.SkipWithError("the movie services could not start");
        return;
    }
    {
        ControllerServices services;
        PixelFormat format;
        format.SetFormat(formatId);
        Graphic back;
        MovieController controller;
        Movie movie;
        String const text(kClip);
        if (!back.Create(640, 480, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId)
            || !controller.Open(Point(320, 240), static_cast<std::int32_t>(formatId), 0, 0, MovieSystem::kId)
            || !movie.Open(Path(&text, nullptr), false, true, MovieSystem::kId) || !controller.AttachMovie(&movie, true)) {
            state.SkipWithError("the controller could not show the clip");
        } else {
            static_cast<MemoryGraphicHandle*>(back.GetGraphicHandle())->SetRecording(false);
            auto* picture = controller.GetControllerHandle()->Graphic();
            // Replays would otherwise show more and more frames from the cache.
            plat::test::SetMovieFrameCacheLimit(0);
            PlayThrough(controller, *picture, back);
            if (!Drawn(back))
                state.SkipWithError("the controller drew nothing");
            else
                MeasureRatio(state, [&] { DecodeAllPictures(clip.string()); },
                    [&] { PlayThrough(controller, *picture, back); });
            plat::test::SetMovieFrameCacheLimit(kFrameCacheLimit);
        }
    }
}

void ControllerInto565(benchmark::State& state)
{
    PlayThroughController(state, PixelFormat::kRGB565);
}

void ControllerInto32(benchmark::State& state)
{
    PlayThroughController(state, PixelFormat::kXRGB8888);
}

}

BENCHMARK(ControllerInto565)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ControllerInto32)->Unit(benchmark::kMillisecond)->MinTime(2.0);

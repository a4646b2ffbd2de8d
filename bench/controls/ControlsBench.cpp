// The standard controls as a frame paints them, on 640 by 480 memory pictures of the tests'
// engine with the files on a drive in memory:
// - a cross-fade control's frame (its blend at raised priorities, timed) in 565 and 32 bits,
//   against the cross-fade effect alone on the same pictures at the same levels; "ms" is the
//   control's time a frame;
// - a text control painted under 20 dirty rectangles against one paint of it (a text draws
//   its whole line for each rectangle, clipped by the target);
// - a movie control playing the 320 by 240 test clip stretched to 640 by 400, a frame of the
//   clock at a time (the controller's idle step, the control's tick and the paint), against
//   a movie controller's idle step on a copy of the clip and one stretch blit of its frame;
//   and a paused movie control's paint against one stretch blit of the same frame.
#include "app/display/Bitmap.h"
#include "app/display/BitmapCache.h"
#include "app/display/FontCache.h"
#include "app/display/GraphicalControlManager.h"
#include "app/display/MessengerBitmapFont.h"
#include "bench/support/BenchDrive.h"
#include "bench/support/Ratio.h"
#include "controls/CrossfadeControl.h"
#include "controls/MovieControl.h"
#include "controls/TextControl.h"
#include "engine/Messenger.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "framework/graphics/CrossFadeEffect.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/storage/Path.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/MemoryStorageEngine.h"
#include "tests/support/MovieServicesHook.h"
#include "tests/support/TestDisplayServices.h"
#include "tests/support/TestSystems.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

std::vector<unsigned char> Bytes(std::string const& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A 24-bit BMP of the size whose colours vary with the seed.
std::vector<unsigned char> Picture(int width, int height, std::uint32_t seed)
{
    std::vector<std::vector<std::uint32_t>> rows(std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = (std::uint32_t(x * seed) & 0xFF) << 16
                | (std::uint32_t(y * 3 + seed) & 0xFF) << 8 | (std::uint32_t(x + y) * seed & 0xFF);
    std::vector<std::uint8_t> const bytes = BmpFile::Stored(24, rows).Bytes();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The systems, a drive in memory holding two full-screen pictures, a glyph sheet and the
// screen's and fonts' scripts; display services that find the files there, with the bitmap
// and font caches; a manager whose root covers the viewport in the display format, painted
// into a picture of that format; and the screen the controls are made under.
class ControlBenchScreen : public TestSystems {
public:
    explicit ControlBenchScreen(std::uint32_t formatId)
    {
        auto* const drive = new MemoryStorageEngine();
        MemoryNode& data = drive->AddDrive("HD0", "C").AddFolder("Data");
        AddStorage({CreateStorageEngine(drive)});
        AddMemoryGraphics();
        AddImages();
        AddTimers();
        data.AddFile("A.bmp", Picture(kWidth, kHeight, 7));
        data.AddFile("B.bmp", Picture(kWidth, kHeight, 13));
        data.AddFile("Glyphs.bmp", Picture(8, 12, 5));
        std::string fonts = "[Fonts]\r\nClass = FontCache\r\n\r\n[Glyphs]\r\nClass = BitmapFont\r\nBitmap = Glyphs.bmp\r\n";
        for (int code = 32; code < 128; ++code)
            fonts += "Char = " + std::to_string(code) + ", 0, 0, 8, 12, 8\r\n";
        data.AddFile("Fonts.ini", Bytes(fonts));
        data.AddFile("Screen.ini",
            Bytes("[Fade]\r\nClass = CrossfadeControl\r\nSize = 640, 480\r\nVisible = 1\r\n"
                  "BitmapA = A.bmp\r\nBitmapB = B.bmp\r\n\r\n"
                  "[Line]\r\nClass = TextControl\r\nPosition = 100, 200\r\nSize = 400, 20\r\nVisible = 1\r\n"
                  "Font = Glyphs\r\nText = The quick brown fox jumps over the lazy dog!\r\n\r\n"));
        display.SetFolder("", "HD0:/Data");
        display.SetBitmapCache(&cache);
        Path fontsPath;
        Path screenPath;
        if (!cache.Init() || !fontsPath.Parse("HD0:/Data/Fonts.ini") || !fontsScript.Load(fontsPath, true)
            || !screenPath.Parse("HD0:/Data/Screen.ini") || !screenScript.Load(screenPath, true))
            std::abort();
        fontCache.reset(dynamic_cast<FontCache*>(MessengerFactory::CreateFromScript(String("Fonts"), nullptr, &fontsScript)));
        display.SetFontCache(fontCache.get());
        format.SetFormat(formatId);
        if (fontCache == nullptr || !screen.Init() || !manager->Init()
            || !target.Create(kWidth, kHeight, &format, GraphicSystem::System, kRGBColourModel, MemoryGraphicEngine::kId))
            std::abort();
        Quiet(target);
        manager->GetRootControl()->SetRectangle(Rect(0, 0, kWidth, kHeight));
        if (!manager->DisplayChanged(format))
            std::abort();
    }

    ~ControlBenchScreen()
    {
        screen.DeleteControls();
        manager.reset();
        display.SetFontCache(nullptr);
    }

    // The control of that section, attached to the root.
    template <class Control>
    Control* Make(char const* name)
    {
        auto* const control = dynamic_cast<Control*>(MessengerFactory::CreateFromScript(String(name), &screen, &screenScript));
        if (control == nullptr || !control->Attach(manager->GetRootControl(), nullptr))
            std::abort();
        return control;
    }

    // Paints what is dirty into the target.
    void Paint()
    {
        Rect bounds;
        manager->Paint(&target, bounds);
    }

    // The memory picture no longer writes down its calls.
    static void Quiet(Graphic& graphic) { dynamic_cast<MemoryGraphicHandle&>(*graphic.GetGraphicHandle()).SetRecording(false); }

    // A root that deletes its children before the manager goes.
    class Screen : public Messenger {
    public:
        Screen()
            : Messenger(String("Screen"), nullptr, nullptr)
        {
        }
        void DeleteControls()
        {
            while (!GetChildren().empty())
                delete *GetChildren().begin();
        }
    };

    TestDisplayServices display;
    BitmapCache cache;
    Script fontsScript;
    Script screenScript;
    std::unique_ptr<FontCache> fontCache;
    PixelFormat format;
    Graphic target;
    std::unique_ptr<GraphicalControlManager> manager =
        std::make_unique<GraphicalControlManager>(String("Viewport"), nullptr, nullptr);
    Screen screen;
};

// The control's frame at each level of a fade against the effect alone at the same level.
void CrossfadeFrame(benchmark::State& state, std::uint32_t formatId)
{
    ControlBenchScreen bench(formatId);
    auto* const fade = bench.Make<CrossfadeControl>("Fade");
    Bitmap* const a = fade->GetBitmap(true);
    Bitmap* const b = fade->GetBitmap(false);
    ControlBenchScreen::Quiet(*a);
    ControlBenchScreen::Quiet(*b);
    bench.Paint();
    std::uint32_t level = 1;
    std::chrono::steady_clock::duration painting {};
    std::int64_t frames = 0;
    MeasureRatio(
        state,
        [&] {
            CrossFadeEffect effect(&bench.target, a, b);
            effect.Init(level, Point(0, 0), Point(0, 0), Point(0, 0), Point(kWidth, kHeight), 1);
            effect.Draw();
            benchmark::ClobberMemory();
        },
        [&] {
            auto const start = std::chrono::steady_clock::now();
            fade->SetLevel(level);
            bench.Paint();
            benchmark::ClobberMemory();
            painting += std::chrono::steady_clock::now() - start;
            ++frames;
            // Every level but the halving ones of the 16-bit formats, as a fade goes through them.
            level = (level + 37) % 256;
            if (level == 127 || level == 128)
                level = 129;
        });
    state.counters["ms"] = std::chrono::duration<double, std::milli>(painting).count() / double(frames ? frames : 1);
}

void CrossfadeFrame565(benchmark::State& state)
{
    CrossfadeFrame(state, PixelFormat::kRGB565);
}
BENCHMARK(CrossfadeFrame565)->Unit(benchmark::kMicrosecond);

void CrossfadeFrameX8888(benchmark::State& state)
{
    CrossfadeFrame(state, PixelFormat::kXRGB8888);
}
BENCHMARK(CrossfadeFrameX8888)->Unit(benchmark::kMicrosecond);

// The text painted under 20 separate dirty rectangles (10 pixels wide, 10 apart) against one
// paint of the whole control.
void TextUnderDirtyRectangles(benchmark::State& state)
{
    ControlBenchScreen bench(PixelFormat::kXRGB8888);
    auto* const line = bench.Make<TextControl>("Line");
    ControlBenchScreen::Quiet(*const_cast<Bitmap*>(
        dynamic_cast<MessengerBitmapFont*>(line->GetFont()->GetFont())->GetBitmap()));
    bench.Paint();
    Rect const& area = line->GetScreenRect();
    MeasureRatio(
        state, 16,
        [&] {
            bench.manager->Invalidate(&area);
            bench.Paint();
        },
        [&] {
            for (std::int32_t strip = 0; strip < 20; ++strip) {
                Rect const part(area.left + strip * 20, area.top, area.left + strip * 20 + 10, area.bottom);
                bench.manager->Invalidate(&part);
            }
            bench.Paint();
        });
}
BENCHMARK(TextUnderDirtyRectangles);

// Ends the run, naming the line of the step that failed.
[[noreturn]] void Fail(int line)
{
    std::fprintf(stderr, "the movie benchmark's set-up failed at line %d\n", line);
    std::abort();
}

// The clip and a copy of it on drive C, the movie services started on a window of their
// own, the screen in 32 bits with the movie system, and a movie control at (0, 0) playing
// the clip in a loop, stretched to 640 by 400; beside it a controller on the copy.
class MovieBench {
public:
    MovieBench()
    {
        auto const media = std::filesystem::path(VORLUND_MOVIE_MEDIA) / "clip320x240.mov";
        if (m_drive.CopyIn(media, "clip.mov").empty() || m_drive.CopyIn(media, "copy.mov").empty())
            Fail(__LINE__);
        plat::test::UseVirtualClock();
        if (!m_hook.Started())
            Fail(__LINE__);
        m_screen = std::make_unique<ControlBenchScreen>(PixelFormat::kXRGB8888);
        if (m_screen->AddMovies() == nullptr)
            Fail(__LINE__);

        control = std::make_unique<MovieControl>(String("Film"), &m_screen->screen, nullptr);
        auto record = std::make_unique<MovieControl::MovieRecord>();
        String const clip(kClip);
        if (!control->Init() || !control->Attach(m_screen->manager->GetRootControl(), nullptr)
            || !record->movie.Open(Path(&clip, nullptr), false, true, MovieSystem::kId)
            || !control->AddMovieRecord(std::move(record), nullptr) || !control->Play(true, false)
            || !control->SetLoop(true))
            Fail(__LINE__);
        control->SetSize(Point(640, 400));
        String const copy(kCopy);
        if (!movie.Open(Path(&copy, nullptr), false, true, MovieSystem::kId)
            || !controller.Open(Point(320, 240), static_cast<std::int32_t>(PixelFormat::kXRGB8888), 0, 0,
                MovieSystem::kId)
            || !controller.AttachMovie(&movie, true) || !controller.SetLooping(true, false, false, false)
            || !controller.Play(true))
            Fail(__LINE__);
        ControlBenchScreen::Quiet(*control->GetController()->GetControllerHandle()->Graphic());
        ControlBenchScreen::Quiet(*Frame());
        m_screen->Paint();
    }

    ~MovieBench()
    {
        control.reset();
        controller.DetachMovie();
    }

    // The anchor's frame: the controller's picture.
    Graphic* Frame() { return controller.GetControllerHandle()->Graphic(); }
    ControlBenchScreen& Screen() { return *m_screen; }

    // One stretch blit of the anchor's frame over the control's rectangle.
    void StretchFrame()
    {
        Rect const to(0, 0, 640, 400);
        Rect const from(0, 0, 320, 240);
        m_screen->target.Blit(&to, Frame(), &from, kRasterOpCopy);
        benchmark::ClobberMemory();
    }

    static constexpr std::chrono::nanoseconds kFramePeriod { 1'000'000'000 / 15 + 1 };
    static constexpr char const* kClip = "C:\\Alpha\\Bravo\\Charlie\\Delta\\clip.mov";
    static constexpr char const* kCopy = "C:\\Alpha\\Bravo\\Charlie\\Delta\\copy.mov";

private:
    BenchDrive m_drive;
    MovieServicesHook m_hook { "MovieControlBench" };
    std::unique_ptr<ControlBenchScreen> m_screen;

public:
    Movie movie;
    MovieController controller;
    std::unique_ptr<MovieControl> control;
};

// A playing movie control's frame: its controller's idle step, its tick and the paint.
void PlayingMovieFrame(benchmark::State& state)
{
    MovieBench bench;
    MeasureRatio(
        state,
        [&] {
            plat::test::AdvanceClock(MovieBench::kFramePeriod);
            bench.controller.Idle();
            bench.StretchFrame();
        },
        [&] {
            plat::test::AdvanceClock(MovieBench::kFramePeriod);
            bench.control->GetController()->Idle();
            bench.control->Tick();
            bench.Screen().Paint();
            benchmark::ClobberMemory();
        });
}
BENCHMARK(PlayingMovieFrame)->Unit(benchmark::kMicrosecond);

// A paused movie control painted again against one stretch blit of its frame.
void PausedMovieFrame(benchmark::State& state)
{
    MovieBench bench;
    if (!bench.control->Pause() || !bench.controller.Pause())
        Fail(__LINE__);
    MeasureRatio(
        state, 8, [&] { bench.StretchFrame(); },
        [&] {
            bench.control->Invalidate();
            bench.Screen().Paint();
            benchmark::ClobberMemory();
        });
}
BENCHMARK(PausedMovieFrame)->Unit(benchmark::kMicrosecond);

}

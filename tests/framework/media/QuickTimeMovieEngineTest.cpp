/*
 * Runs movies through the QuickTime engine and judges them by pixels, positions, samples and
 * reports. The fixture installs the hook, a graphic system and a movie system in that order; a
 * typical test then opens a controller, which makes an offscreen graphic, opens a movie, attaches
 * it and drives it by Position, Play or steps. A picture is read only after PlayFor or Idle has
 * run, so that the frame is drawn. The numbered clips give every frame its own colour, so a pixel
 * tells which frame is shown. Failures are planted by routine name and matched with the report of
 * that step.
 */
#include "framework/core/ResourceSystem.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieEngine.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/MovieSystem.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/media/QuickTimeMovieControllerGraphic.h"
#include "framework/media/QuickTimeMovieEngine.h"
#include "framework/media/QuickTimeMovieErrors.h"
#include "framework/media/QuickTimeMovieHandle.h"

#include "tests/framework/media/SoundFixture.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/WavFile.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace Ravo::Omk;
using namespace std::chrono_literals;

namespace {

// Frame N of the numbered clips: red 8N, green 255 - 8N, blue 128; 40 units a frame.
constexpr std::int32_t kUnitsPerFrame = 40;
// Thirty frames of 40 units are 1200 units; at 600 units a second that is 2000 ms, the duration
// the tests expect of the clip.
constexpr std::int32_t kFrames = 30;

// Both changing channels stay within a byte for the 30 frames: frame 29 has red 232 and green 23.
// The step of 8 is one level of a five-bit channel, so neighbouring frames still differ in the
// 16-bit formats.
Colour FrameColour(int frame)
{
    return Colour::FromRGB(static_cast<std::uint8_t>(8 * frame), static_cast<std::uint8_t>(255 - 8 * frame), 128);
}

// The hook without its keep-alive sound, a movie system with the engine, and a graphic
// system whose engine takes the controllers' memory.
class QuickTimeMovieEngineTest : public MovieServicesTest {
protected:
    // The hook comes first because it brings up the services the engine calls. The graphic system
    // is in place before any controller is opened, since a controller takes its picture memory
    // from it.
    QuickTimeMovieEngineTest()
    {
        EXPECT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, nullptr));
        m_graphics = CreateGraphicSystem(nullptr);
        auto* memory = new MemoryGraphicEngine;
        EXPECT_TRUE(CreateGraphicEngine(memory) && m_graphics->AddEngine(memory));
        m_services.SetGraphicSystem(m_graphics);
        m_movies = CreateMovieSystem(nullptr);
        m_engine = CreateQuickTimeMovieEngine(nullptr);
        EXPECT_TRUE(m_engine && m_movies->AddEngine(m_engine));
        m_services.SetMovieSystem(m_movies);
    }
    // Takes down in the reverse order: movies may still use graphics and the services, so the hook
    // goes last.
    ~QuickTimeMovieEngineTest() override
    {
        DestroyResourceSystem(m_movies);
        m_services.SetMovieSystem(nullptr);
        DestroyResourceSystem(m_graphics);
        m_services.SetGraphicSystem(nullptr);
        DestroyQuickTimeEngineHook();
    }

    // The cast is unchecked: it holds for controllers opened through this fixture's engine. The
    // controller has to be open, since its handle is used without a test for null.
    static QuickTimeMovieControllerGraphic* GraphicOf(MovieController& controller)
    {
        return static_cast<QuickTimeMovieControllerGraphic*>(controller.GetControllerHandle()->Graphic());
    }

    // The pixel at (x, y) of the controller's picture.
    static std::uint32_t PixelAt(MovieController& controller, int x, int y)
    {
        Graphic& graphic = *GraphicOf(controller);
        EXPECT_TRUE(graphic.Lock());
        std::uint32_t const bytes = BytesPerPixel(graphic.GetDepth());
        // Rows are a pitch apart, which can exceed the width in bytes. In a 16-bit picture of
        // pitch 208, pixel (20, 20) is at 20 * 208 + 20 * 2 = 4200.
        std::uint8_t const* at = graphic.GetBits() + y * graphic.GetPitch() + x * bytes;
        // Starts at zero because fewer than four bytes may be copied: for a 24-bit pixel the top
        // byte has to be zero to compare equal with MapColour.
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, at, bytes);
        graphic.Unlock();
        return pixel;
    }

    static QT::Movie NativeOf(Movie& movie)
    {
        return static_cast<QuickTimeMovieHandle*>(movie.GetMovieHandle())->NativeMovie();
    }

    // The colour the controller shows at a time of its movie.
    Colour ShownAt(MovieController& controller, std::int32_t time)
    {
        EXPECT_TRUE(controller.Position(time, MovieHandle::kOwnUnits));
        controller.Idle();
        std::uint32_t const pixel = PixelAt(controller, 20, 20);
        auto* graphic = GraphicOf(controller);
        for (int frame = 0; frame < kFrames; ++frame) {
            Colour const colour = FrameColour(frame);
            if (graphic->MapColour(&colour) == pixel)
                return colour;
        }
        // Black is no frame's colour, as blue is 128 in all of them, so a pixel that matches
        // nothing fails the caller's comparison.
        return Colour::FromRGB(0, 0, 0);
    }

    GraphicSystem* m_graphics = nullptr;
    MovieSystem* m_movies = nullptr;
    MovieEngine* m_engine = nullptr;
};

TEST_F(QuickTimeMovieEngineTest, OffscreenRowsAreWidenedWhileTheGraphicKeepsItsWidth)
{
    struct Row {
        std::uint32_t width;
        std::uint32_t formatId;
        std::uint32_t sectionWidth;
        std::uint32_t pitch;
    };
    // The pitch is the section width in bytes: 120 * 3 = 360, 104 * 4 = 416, 104 * 2 = 208, and
    // 128 one-bit pixels fill 16 bytes. The 101-pixel 16-bit row thus has 202 bytes of picture and
    // 6 of padding.
    Row const rows[] = {
        { 100, PixelFormat::kRGB888, 120, 360 },
        { 101, PixelFormat::kXRGB8888, 104, 416 },
        { 101, PixelFormat::kRGB565, 104, 208 },
        { 101, PixelFormat::kIndexed8, 104, 104 },
        { 101, PixelFormat::kIndexed1, 128, 16 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.formatId);
        std::optional<MovieFrameRow> const frameRow = MovieFrameRowFor(row.width, row.formatId);
        ASSERT_TRUE(frameRow);
        EXPECT_EQ(frameRow->sectionWidth, row.sectionWidth);
        EXPECT_EQ(frameRow->pitch, row.pitch);
        if (row.formatId == PixelFormat::kIndexed1)
            continue;
        MovieController controller;
        ASSERT_TRUE(controller.Open(Point(static_cast<std::int32_t>(row.width), 8),
            static_cast<std::int32_t>(row.formatId), 0, 0, MovieSystem::kId));
        Graphic& graphic = *GraphicOf(controller);
        // Callers see the width they asked for; the widening shows in the pitch, so rows must be
        // stepped by the pitch and not by width times pixel size.
        EXPECT_EQ(graphic.GetWidth(), row.width);
        ASSERT_TRUE(graphic.Lock());
        EXPECT_EQ(graphic.GetPitch(), static_cast<std::int32_t>(row.pitch));
        graphic.Unlock();
    }
    EXPECT_FALSE(MovieFrameRowFor(10, PixelFormat::kIndexed2));
    EXPECT_FALSE(MovieFrameRowFor(10, PixelFormat::kOther));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, PicturesTheServicesCannotDrawAreRefusedAndLeaveNothing)
{
    using namespace QuickTimeMovieEngineError;
    struct Row {
        std::int32_t width;
        std::int32_t formatId;
        std::int32_t flag;
        ErrorId code;
    };
    // Three kinds of refusal: pixel formats the services have no form for, a flag that is not
    // accepted, and widths, too large or zero, for which no section can be made.
    Row const rows[] = {
        { 16, PixelFormat::kARGB4444, 0, kNoPixelForm },
        { 16, PixelFormat::kARGB1555, 0, kNoPixelForm },
        { 16, PixelFormat::kZRGB1555, 0, kNoPixelForm },
        { 16, PixelFormat::kZRGB565, 0, kNoPixelForm },
        { 16, PixelFormat::kIndexed2, 0, kNoPixelForm },
        { 16, PixelFormat::kRGB565, 2, kBadGraphicFlag },
        { 100000, PixelFormat::kRGB565, 0, kNoSection },
        { 0, PixelFormat::kRGB565, 0, kNoSection },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.formatId);
        MovieController controller;
        EXPECT_FALSE(controller.Open(Point(row.width, 8), row.formatId, 0, row.flag, MovieSystem::kId));
        ASSERT_FALSE(m_services.Reports().empty());
        // Only the first report is compared: it names the cause, while later ones may come from
        // the callers that gave up in turn.
        EXPECT_EQ(m_services.Reports().front(), RecordedReport(row.code));
        m_services.ClearReports();
        EXPECT_EQ(m_graphics->FirstOpenHandle(), nullptr);
    }
    QuickTimeMovieControllerGraphic graphic;
    // Asked directly by depth, the graphic refuses a two-bit depth and then an alpha option; plain
    // 16 bits are taken as kXRGB1555, not kRGB565.
    EXPECT_FALSE(graphic.CreateOffscreenForDepth(8, 8, kDepth2, 0, PixelFormat::AlphaInfo(), 0));
    EXPECT_FALSE(graphic.CreateOffscreenForDepth(8, 8, kDepth16, 0, PixelFormat::AlphaInfo(1), 0));
    EXPECT_TRUE(m_services.TakeReports({ kBadDepthCode, kOptionsGiven }));
    EXPECT_TRUE(graphic.CreateOffscreenForDepth(8, 8, kDepth16, 0, PixelFormat::AlphaInfo(), 0));
    EXPECT_EQ(graphic.GetGraphicHandle()->Format().Id(), std::uint32_t { PixelFormat::kXRGB1555 });
}

TEST_F(QuickTimeMovieEngineTest, FramesLandInTheGraphicsPixelsInEachDirectFormat)
{
    Path const clip = Media("frames600.mov");
    for (std::int32_t formatId : { PixelFormat::kXRGB1555, PixelFormat::kRGB565, PixelFormat::kRGB888,
             PixelFormat::kXRGB8888 }) {
        SCOPED_TRACE(formatId);
        MovieController controller;
        Movie movie;
        ASSERT_TRUE(controller.Open(Point(64, 48), formatId, 0, 0, MovieSystem::kId));
        ASSERT_TRUE(movie.Open(clip, false, true, MovieSystem::kId));
        ASSERT_TRUE(controller.AttachMovie(&movie, true));
        EXPECT_EQ(controller.Bounds(), Rect(0, 0, 64, 48));
        if (formatId == PixelFormat::kXRGB1555) {
            // Edges come back where they were put, each on its own side.
            ASSERT_TRUE(controller.Bounds(Rect(3, 5, 40, 30)));
            EXPECT_EQ(controller.Bounds(), Rect(3, 5, 40, 30));
            ASSERT_TRUE(controller.Bounds(Rect(0, 0, 64, 48)));
        }
        // The first, an inner and the last frame; frame 7 is at time 280 and has the colour (56,
        // 199, 128).
        for (int frame : { 0, 7, 29 }) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(controller.Position(frame * kUnitsPerFrame, MovieHandle::kOwnUnits));
            controller.Idle();
            Colour const expected = FrameColour(frame);
            EXPECT_EQ(PixelAt(controller, 10, 10), GraphicOf(controller)->MapColour(&expected));
            EXPECT_EQ(PixelAt(controller, 63, 47), GraphicOf(controller)->MapColour(&expected));
        }
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, AMoviePlaysToItsEndStepsAndTurnsBack)
{
    MovieController controller;
    Movie movie;
    ASSERT_TRUE(controller.Open(Point(64, 48), PixelFormat::kXRGB8888, 0, 0, MovieSystem::kId));
    ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(controller.AttachMovie(&movie, true));
    EXPECT_EQ(movie.GetFrameCount(), kFrames);
    EXPECT_EQ(movie.GetDuration(MovieHandle::kMilliseconds), 2000);
    EXPECT_EQ(controller.NextFrameTime(0, MovieHandle::kOwnUnits), kUnitsPerFrame);
    // The searches clamp at the ends instead of failing: nothing lies before 0, and after the last
    // frame at 1160 comes the end of the movie at 1200.
    EXPECT_EQ(controller.PreviousFrameTime(0, MovieHandle::kOwnUnits), 0);
    EXPECT_EQ(controller.NextFrameTime((kFrames - 1) * kUnitsPerFrame, MovieHandle::kOwnUnits),
        kFrames * kUnitsPerFrame);

    ASSERT_TRUE(controller.Play(true));
    PlayFor(1000ms);
    EXPECT_TRUE(controller.IsPlaying());
    EXPECT_NEAR(controller.Position(MovieHandle::kMilliseconds), 1000, 40);
    // 1000 ms and 1200 ms make 2200, past the 2000 ms of the movie, so playing has to stop by
    // itself.
    PlayFor(1200ms);
    EXPECT_FALSE(controller.IsPlaying()) << "the end is noticed";
    EXPECT_TRUE(controller.IsAtEnd());
    Colour const last = FrameColour(kFrames - 1);
    EXPECT_EQ(PixelAt(controller, 5, 5), GraphicOf(controller)->MapColour(&last));

    // Backward at the stored preferred rate.
    ASSERT_TRUE(controller.Play(false));
    // Half a second back from the end at 2000 is 1500. Resume has to keep the direction, so the
    // next half second ends at 1000 and not at 2000.
    PlayFor(500ms);
    EXPECT_NEAR(controller.Position(MovieHandle::kMilliseconds), 1500, 40);
    ASSERT_TRUE(controller.Pause());
    ASSERT_TRUE(controller.Resume());
    PlayFor(500ms);
    EXPECT_NEAR(controller.Position(MovieHandle::kMilliseconds), 1000, 40);
    ASSERT_TRUE(controller.Stop(true));
    EXPECT_TRUE(controller.IsAtStart());

    // A step back at the start succeeds and stays at 0; further down, a step forward from the last
    // frame succeeds and lands on the end.
    ASSERT_TRUE(controller.StepBackward());
    EXPECT_EQ(controller.Position(MovieHandle::kOwnUnits), 0);
    ASSERT_TRUE(controller.StepForward());
    EXPECT_EQ(controller.Position(MovieHandle::kOwnUnits), kUnitsPerFrame);
    ASSERT_TRUE(controller.Position((kFrames - 1) * kUnitsPerFrame, MovieHandle::kOwnUnits));
    ASSERT_TRUE(controller.StepForward());
    EXPECT_TRUE(controller.IsAtEnd());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, VolumeLoopingAndTimeConversions)
{
    MovieController controller;
    Movie movie;
    ASSERT_TRUE(controller.Open(Point(64, 48), PixelFormat::kXRGB8888, 0, 0, MovieSystem::kId));
    ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(controller.AttachMovie(&movie, false));
    auto* handle = static_cast<QuickTimeMovieHandle*>(movie.GetMovieHandle());
    // The volume has to come back exactly as set although the services keep it on a scale up to
    // 256, where 255 becomes 256 and 128 becomes 129.
    for (int volume : { 0, 1, 128, 255 }) {
        ASSERT_TRUE(controller.Volume(static_cast<std::uint8_t>(volume)));
        EXPECT_EQ(controller.Volume(), volume);
    }
    ASSERT_TRUE(controller.Volume(std::uint8_t { 255 }));
    EXPECT_EQ(QT::GetMovieVolume(handle->NativeMovie()), 256);

    EXPECT_EQ(handle->TimeToMilliseconds(600), 1000);
    // For the large time only whole seconds count: 5000000 / 600 is 8333 and a third, and the
    // result is 8333 * 1000. A plain 5000000 * 1000 would not fit in 32 bits.
    EXPECT_EQ(handle->TimeToMilliseconds(5000000), 8333000);
    EXPECT_EQ(handle->MillisecondsToTime(1000), 600);

    // Looping through the invisible controller keeps the position and playing state.
    ASSERT_TRUE(controller.Position(200, MovieHandle::kOwnUnits));
    ASSERT_TRUE(controller.SetLooping(true, false, false, true));
    ASSERT_TRUE(controller.SetLooping(true, false, false, true));
    EXPECT_TRUE(controller.IsLooping());
    EXPECT_NE(handle->LoopController(), nullptr);
    EXPECT_EQ(controller.Position(MovieHandle::kOwnUnits), 200);
    // The refused option leaves the looping set above in force: from 200 units, or 333 ms, another
    // 2500 ms run past the end at 2000, and the movie still plays.
    EXPECT_FALSE(controller.SetLooping(true, true, false, true));
    EXPECT_TRUE(m_services.TakeReports({ ResourceSystemError::kNotSupported }));
    ASSERT_TRUE(controller.Play(true));
    PlayFor(2500ms);
    EXPECT_TRUE(controller.IsPlaying()) << "a looping movie goes on";
    ASSERT_TRUE(controller.SetLooping(false, false, false, true));
    EXPECT_FALSE(controller.IsLooping());
    EXPECT_TRUE(controller.IsPlaying());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, TheVolumeReachesTheMixer)
{
    // The mix goes to a WAV file, read back as it grows.
    auto const wav = m_drives.Root() / "mixed.wav";
    // The device is switched before the movie is opened, so that its sound goes to the file from
    // the start; the in-memory capture stays empty, as checked below.
    plat::test::UseAudioDevice("wav:" + wav.string());
    MovieController controller;
    Movie movie;
    ASSERT_TRUE(controller.Open(Point(64, 48), PixelFormat::kXRGB8888, 0, 0, MovieSystem::kId));
    // Its sound sounds from 0.5 s to 1.5 s.
    ASSERT_TRUE(movie.Open(Media("offset.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(controller.AttachMovie(&movie, true));
    ASSERT_TRUE(controller.Volume(std::uint8_t { 255 }));
    ASSERT_TRUE(controller.Play(true));
    PlayFor(1000ms);
    ASSERT_TRUE(controller.Volume(std::uint8_t { 128 }));
    PlayFor(260ms);
    ASSERT_TRUE(controller.Volume(std::uint8_t { 0 }));
    PlayFor(260ms);

    auto const file = ReadWavFile(wav);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->rate, std::uint32_t { kRate });
    EXPECT_EQ(file->channels, 2);
    // Four bytes for each pair of 16-bit samples, over 1000 + 260 + 260 = 1520 ms of play, which
    // is 152/100 of a second.
    EXPECT_EQ(file->dataSize, std::uint32_t { kRate * 4 * 152 / 100 });
    EXPECT_TRUE(plat::test::Audio().bytes.empty());
    auto const samples = file->Samples16();
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < samples.size(); i += 2)
        left.push_back(samples[i]);
    // The measured windows keep clear of the changes: the sound starts at 0.5 s, and the volume
    // drops to 128 at 1.0 s and to 0 at 1.26 s.
    double const full = LevelOf(left, 0.55, 0.95);
    EXPECT_GT(full, 1000.0);
    // 128 is 129/256 of the full volume of 255.
    EXPECT_NEAR(LevelOf(left, 1.05, 1.2) / full, 129.0 / 256.0, 0.005);
    // The clip sounds until 1.5 s, so this silence comes from volume 0, while that of the next
    // line comes from the clip, before its sound starts.
    EXPECT_LT(LevelOf(left, 1.3, 1.45), 1.0);
    EXPECT_LT(LevelOf(left, 0.05, 0.45), 1.0);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, BadMoviesAreReportedAndMoviesOfOtherEnginesRefused)
{
    Movie notAMovie;
    EXPECT_FALSE(notAMovie.Open(Media("text.mov"), false, true, MovieSystem::kId));
    ASSERT_GE(m_services.Reports().size(), 2u);
    EXPECT_EQ(m_services.Reports()[0], RecordedReport(QuickTimeMovieEngineError::kFileRefused,
                                          "C:\\text.mov: not a movie or sound file of a kind that is known"));
    EXPECT_EQ(m_services.Reports()[1], RecordedReport(QuickTimeMovieEngineError::kNewMovieFromFileFailed));
    m_services.ClearReports();

    // A graphic of the services shows only their own movies.
    MovieEngine* plain = CreateMovieEngine(nullptr);
    ASSERT_NE(plain, nullptr);
    // This engine is not added to the movie system, so the test owns it and the movie it made, and
    // deletes the movie before its engine.
    MovieHandle* foreign = plain->CreateMovie();
    QuickTimeMovieControllerGraphic graphic;
    ASSERT_TRUE(graphic.CreateOffscreen(8, 8, PixelFormat(), 0, 0));
    EXPECT_FALSE(graphic.AttachMovie(foreign));
    EXPECT_TRUE(m_services.TakeReports({ QuickTimeMovieEngineError::kNotQuickTimeMovie }));
    delete foreign;
    delete plain;
}

TEST_F(QuickTimeMovieEngineTest, ControllerSectionsThatTheSystemRefusesLeaveNothing)
{
    using namespace QuickTimeMovieEngineError;
    struct Row {
        char const* function;
        ErrorId code;
    };
    // Each planted failure hits one call: the first Open fails at the named function, and the
    // second, on the same controller object, succeeds, so nothing from the failed try is in the
    // way.
    for (Row const& row : { Row { "GetDC", kNoScreenContext }, Row { "CreateDIBSection", kNoSection } }) {
        SCOPED_TRACE(row.function);
        plat::test::FailGdiCall(row.function);
        MovieController controller;
        EXPECT_FALSE(controller.Open(Point(64, 48), PixelFormat::kRGB565, 0, 0, MovieSystem::kId));
        ASSERT_FALSE(m_services.Reports().empty());
        EXPECT_EQ(m_services.Reports().front(), RecordedReport(row.code));
        m_services.ClearReports();
        EXPECT_EQ(m_graphics->FirstOpenHandle(), nullptr);
        EXPECT_TRUE(controller.Open(Point(64, 48), PixelFormat::kRGB565, 0, 0, MovieSystem::kId)) << "only once";
    }
}

TEST_F(QuickTimeMovieEngineTest, LoopingNeedsAPictureAndAControllerThatComesAndGoes)
{
    using namespace QuickTimeMovieEngineError;
    struct Row {
        char const* movie;
        char const* failing;
        bool on;
        ErrorId code;
    };
    // The flag in a row is the value passed to the call that has to fail. The sound-only clip has
    // an empty box; the other rows fail where the loop controller is made and where it is disposed
    // of.
    Row const rows[] = {
        { "tone-raw.mov", nullptr, true, kEmptyBox },
        { "frames600.mov", "NewMovieController", true, kNoController },
        { "frames600.mov", "DisposeMovieController", false, kDisposeControllerFailed },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.code & 0xFF);
        MovieController controller;
        Movie movie;
        ASSERT_TRUE(controller.Open(Point(64, 48), PixelFormat::kXRGB8888, 0, 0, MovieSystem::kId));
        ASSERT_TRUE(movie.Open(Media(row.movie), false, true, MovieSystem::kId));
        ASSERT_TRUE(controller.AttachMovie(&movie, false));
        ASSERT_TRUE(controller.Position(120, MovieHandle::kOwnUnits));
        // Switching off needs a loop controller to dispose of, so looping is turned on first,
        // before the failure is planted.
        if (!row.on) {
            ASSERT_TRUE(controller.SetLooping(true, false, false, true));
        }
        if (row.failing)
            plat::test::FailMovieRoutine(row.failing, QT::paramErr);
        // A failed disposal still leaves the movie without its controller.
        EXPECT_FALSE(controller.SetLooping(row.on, false, false, true));
        EXPECT_TRUE(m_services.TakeReports({ row.code }));
        EXPECT_FALSE(controller.IsLooping());
        EXPECT_EQ(controller.Position(MovieHandle::kOwnUnits), 120);
    }
}

TEST_F(QuickTimeMovieEngineTest, InsertedSegmentsPlayWhereTheyWerePutAndAppendedOnesAddTheirDurations)
{
    // One frame a unit in the fifteenths clip, 40 units a frame in the others.
    Movie fifteenths;
    Movie clip;
    Movie built;
    ASSERT_TRUE(fifteenths.Open(Media("frames15.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(clip.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(built.Create(MovieSystem::kId));
    EXPECT_EQ(built.GetDuration(MovieHandle::kOwnUnits), 0);

    // Frames 20 to 25 first, then the whole clip, then frames 15 to 17 given in milliseconds.
    ASSERT_TRUE(built.InsertSegment(fifteenths, 0, 20, 6, MovieHandle::kOwnUnits));
    // Start and length were given in the source's units, and the result is in the new movie's: 6
    // units of a fifteenth are 0.4 s, which is 240 units of 1/600.
    EXPECT_EQ(built.GetDuration(MovieHandle::kOwnUnits), 6 * kUnitsPerFrame);
    ASSERT_TRUE(built.AppendSegment(clip));
    EXPECT_EQ(built.GetDuration(MovieHandle::kMilliseconds), 2400);
    // In milliseconds one scale serves position, start and length: the 200 ms from 1000 on, frames
    // 15 to 17 at 15 a second, go in at 2400.
    ASSERT_TRUE(built.InsertSegment(fifteenths, built.GetDuration(MovieHandle::kMilliseconds), 1000, 200,
        MovieHandle::kMilliseconds));
    EXPECT_EQ(built.GetDuration(MovieHandle::kOwnUnits), 39 * kUnitsPerFrame);
    EXPECT_EQ(built.GetFrameCount(), 39);
    EXPECT_EQ(built.GetBox(), Point(64, 48));
    // An insertion adds a track of its own instead of extending an earlier one.
    EXPECT_EQ(QT::GetMovieTrackCount(NativeOf(built)), 3);
    EXPECT_EQ(clip.GetDuration(MovieHandle::kOwnUnits), 30 * kUnitsPerFrame) << "the sources stay as they were";

    MovieController controller;
    ASSERT_TRUE(controller.Open(Point(64, 48), PixelFormat::kXRGB8888, 0, 0, MovieSystem::kId));
    ASSERT_TRUE(controller.AttachMovie(&built, true));
    struct Shown {
        int frame;
        int sourceFrame;
    };
    // Built frames 0 to 5 are source frames 20 to 25, 6 to 35 are the whole clip, and 36 to 38 are
    // frames 15 to 17. The list takes the edges of the joints and one inner frame: 21 - 6 = 15.
    for (Shown const shown : { Shown { 0, 20 }, Shown { 5, 25 }, Shown { 6, 0 }, Shown { 21, 15 }, Shown { 35, 29 },
             Shown { 36, 15 }, Shown { 38, 17 } }) {
        SCOPED_TRACE(shown.frame);
        EXPECT_EQ(ShownAt(controller, shown.frame * kUnitsPerFrame), FrameColour(shown.sourceFrame));
    }

    // Played through, in order, to the end of the last segment.
    ASSERT_TRUE(controller.Stop(true));
    ASSERT_TRUE(controller.Play(true));
    PlayFor(2600ms);
    EXPECT_FALSE(controller.IsPlaying());
    EXPECT_TRUE(controller.IsAtEnd());
    Colour const last = FrameColour(17);
    EXPECT_EQ(PixelAt(controller, 5, 5), GraphicOf(controller)->MapColour(&last));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, ALoopingMovieLoopsOverWhatWasAppended)
{
    MovieController controller;
    Movie movie;
    Movie fifteenths;
    ASSERT_TRUE(controller.Open(Point(64, 48), PixelFormat::kXRGB8888, 0, 0, MovieSystem::kId));
    ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(fifteenths.Open(Media("frames15.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(controller.AttachMovie(&movie, true));
    ASSERT_TRUE(controller.SetLooping(true, false, false, true));
    // Looping is already on here, so the loop controller exists and has to take over the new end,
    // 4000 ms instead of 2000.
    ASSERT_TRUE(movie.AppendSegment(fifteenths));
    EXPECT_EQ(movie.GetDuration(MovieHandle::kMilliseconds), 4000);

    ASSERT_TRUE(controller.Play(true));
    PlayFor(3000ms);
    EXPECT_NEAR(controller.Position(MovieHandle::kMilliseconds), 3000, 40) << "past the old end";
    PlayFor(1500ms);
    EXPECT_TRUE(controller.IsPlaying());
    // 3000 + 1500 = 4500 ms, less the 4000 of one round, is 500.
    EXPECT_NEAR(controller.Position(MovieHandle::kMilliseconds), 500, 40) << "round at the new end";
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, TheVisualAndAudioFormsTakeOnlyTracksOfTheirKind)
{
    Movie together;
    Movie pictures;
    Movie sounds;
    ASSERT_TRUE(together.Open(Media("together.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(pictures.Create(MovieSystem::kId));
    ASSERT_TRUE(sounds.Create(MovieSystem::kId));
    std::int32_t const duration = together.GetDuration(MovieHandle::kOwnUnits);
    // The source has one picture and one sound track. The visual form takes the picture alone; the
    // sound track is taken twice, by insertion and by append, hence two tracks and twice the
    // duration below.
    ASSERT_TRUE(pictures.AppendVisualSegment(together));
    ASSERT_TRUE(sounds.InsertAudioSegment(together, 0, 0, duration, MovieHandle::kOwnUnits));
    ASSERT_TRUE(sounds.AppendAudioSegment(together));
    EXPECT_EQ(QT::GetMovieTrackCount(NativeOf(pictures)), 1);
    EXPECT_NE(QT::GetMovieIndTrackType(NativeOf(pictures), 1, QT::VisualMediaCharacteristic,
                  QT::movieTrackCharacteristic),
        nullptr);
    EXPECT_EQ(pictures.GetBox(), Point(64, 48));
    EXPECT_EQ(QT::GetMovieTrackCount(NativeOf(sounds)), 2);
    EXPECT_EQ(QT::GetMovieIndTrackType(NativeOf(sounds), 1, QT::VisualMediaCharacteristic,
                  QT::movieTrackCharacteristic),
        nullptr);
    EXPECT_EQ(sounds.GetBox(), Point(0, 0));
    EXPECT_EQ(sounds.GetDuration(MovieHandle::kOwnUnits), 2 * duration);

    // A movie appended to itself takes its tracks as they were before, once.
    ASSERT_TRUE(pictures.AppendVisualSegment(pictures));
    EXPECT_EQ(QT::GetMovieTrackCount(NativeOf(pictures)), 2);
    EXPECT_EQ(pictures.GetDuration(MovieHandle::kOwnUnits), 2 * duration);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieEngineTest, RefusedInsertionsChangeNothingAndFailedCopiesKeepTheTracksBefore)
{
    using namespace QuickTimeMovieEngineError;
    Movie together;
    Movie clip;
    ASSERT_TRUE(together.Open(Media("together.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(clip.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
    auto* handle = static_cast<QuickTimeMovieHandle*>(clip.GetMovieHandle());
    std::int32_t const duration = clip.GetDuration(MovieHandle::kOwnUnits);
    // The clip has one track, so a count of 1 and the old duration show that a refused call added
    // nothing, not even an empty track.
    auto const unchanged = [&] {
        return QT::GetMovieTrackCount(handle->NativeMovie()) == 1 && clip.GetDuration(MovieHandle::kOwnUnits) == duration;
    };

    // Sources of other engines, and none.
    MovieEngine* plain = CreateMovieEngine(nullptr);
    ASSERT_NE(plain, nullptr);
    MovieHandle* foreign = plain->CreateMovie();
    EXPECT_FALSE(handle->InsertSegment(foreign, 0, 0, 10, MovieHandle::kOwnUnits));
    EXPECT_FALSE(handle->AppendVisualSegment(foreign));
    EXPECT_FALSE(handle->AppendSegment(nullptr));
    EXPECT_TRUE(m_services.TakeReports({ kForeignSource, kForeignSource, kForeignSource }));
    EXPECT_TRUE(unchanged());
    delete foreign;
    delete plain;

    // Either movie playing.
    MovieController controller;
    ASSERT_TRUE(controller.Open(Point(64, 48), PixelFormat::kXRGB8888, 0, 0, MovieSystem::kId));
    // One movie is the target of the copy and the other its source; playing either has to block
    // it. Detaching frees the controller for the next movie.
    for (Movie* playing : { &clip, &together }) {
        ASSERT_TRUE(controller.AttachMovie(playing, false));
        ASSERT_TRUE(controller.Play(true));
        EXPECT_FALSE(clip.AppendSegment(together));
        EXPECT_TRUE(m_services.TakeReports({ kPlaying }));
        EXPECT_TRUE(unchanged());
        ASSERT_TRUE(controller.DetachMovie());
    }

    // The second of the source's two tracks fails; the first stays copied.
    struct Row {
        char const* routine;
        ErrorId code;
        long tracksAfter;
    };
    // The built movie starts with the clip's one track, and the first copied track makes two.
    // InsertTrackSegment fails when the second new track has already been added empty, so that one
    // counts as well and makes three.
    Row const rows[] = {
        { "GetMovieIndTrack", kNoSourceTrack, 2 },
        { "AddEmptyTrackToMovie", kAddTrackFailed, 2 },
        { "InsertTrackSegment", kInsertTrackSegmentFailed, 3 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.routine);
        Movie built;
        ASSERT_TRUE(built.Create(MovieSystem::kId));
        ASSERT_TRUE(built.AppendSegment(clip));
        // Planted after the clip was appended, so the calls are counted from the second append on:
        // one passes, the next fails.
        plat::test::FailMovieRoutine(row.routine, QT::invalidTrack, 1, 1);
        EXPECT_FALSE(built.AppendSegment(together));
        EXPECT_TRUE(m_services.TakeReports({ row.code }));
        EXPECT_EQ(QT::GetMovieTrackCount(NativeOf(built)), row.tracksAfter);
        EXPECT_EQ(built.GetDuration(MovieHandle::kOwnUnits), duration + together.GetDuration(MovieHandle::kOwnUnits))
            << "the picture of the source was appended";
    }
}

}

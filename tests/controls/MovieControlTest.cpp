#include "controls/MovieControl.h"

#include "framework/graphics/Graphic.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieSystem.h"
#include "framework/storage/Path.h"
#include "tests/controls/MediaScreenTest.h"

#include <plat/test.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

constexpr std::int32_t kOwnUnits = 1;
constexpr std::int32_t kMilliseconds = 2;

class MovieControlTest : public MediaScreenTest {
protected:
    ~MovieControlTest() override { m_controls.clear(); }

    // The control of the section under the watching screen, attached in front of the
    // viewport's controls; null when its Init or Attach fails.
    MovieControl* Make(char const* section)
    {
        auto control = std::make_unique<MovieControl>(String(section), &m_screen, Sections());
        if (!control->Init() || !control->Attach(Viewport().GetRootControl(), nullptr))
            return nullptr;
        m_controls.push_back(std::move(control));
        return m_controls.back().get();
    }

    static bool Send(MovieControl& control, char const* text)
    {
        return control.HandleMessage(MessageOf(text), nullptr);
    }

    // Moves the clock on by 20 ms and ticks the control, as the screen does at each graph
    // update.
    void Ticks(MovieControl& control, int count)
    {
        for (int i = 0; i < count; ++i) {
            plat::test::AdvanceClock(20ms);
            control.GetController()->Idle();
            control.Tick();
        }
    }

    // The colour of the controller's frame at a point.
    static Ravo::Omk::Colour FrameColour(MovieControl& control, Point const& at = Point(1, 1))
    {
        Ravo::Omk::Graphic* const graphic = control.GetController()->GetControllerHandle()->Graphic();
        return graphic->MapPixel(graphic->Pixel(&at));
    }

    static std::string PathOf(Ravo::Omk::Movie& movie)
    {
        Ravo::Omk::Path path;
        movie.GetPath(path);
        return std::string(path.FullText(true, false).CStr());
    }

    std::size_t OpenMovies() { return m_application->GetMovieSystem()->OpenMovies().size(); }

    std::vector<std::unique_ptr<MovieControl>> m_controls;
};

TEST_F(MovieControlTest, MoviesAreJoinedInOrderAndAudioIsMixedInFromTheStart)
{
    Start("[AB]\r\nMovie = a10.mov\r\nMovie = b5.mov\r\n\r\n"
          "[Held]\r\nMovie = a10.mov, tone1s.wav, tone3s.wav\r\n\r\n"
          "[Long]\r\nMovie = a10.mov\r\nMovie = b5.mov\r\nAudio = tone3s.wav\r\n\r\n"
          "[Equal]\r\nMovie = b5.mov, tone1s.wav, other1s.wav\r\n\r\n");
    // A frame shown at a time: its number (red = 8 * number) and its blue.
    struct Shown {
        std::uint32_t time;
        int red;
        int blue;
    };
    struct Row {
        char const* section;
        std::int32_t units;      // the built movie's duration in A's units (15 a second)
        std::int32_t frames;
        Point size;
        char const* audioBase;   // the file that is the base of the first audio mix
        std::size_t mixed;
        std::vector<Shown> shown;
    };
    Row const rows[] = {
        // A then B, at A's size (B's is smaller); B's frames have blue 0.
        { "AB", 15, 15, Point(64, 48), nullptr, 0, { { 9, 72, 128 }, { 10, 0, 0 }, { 14, 32, 0 } } },
        // S2 is the base of S1 and S2 and outlasts A: A's last frame is held for 3 s.
        { "Held", 45, 10, Point(64, 48), "tone3s.wav", 1, { { 8, 64, 128 }, { 9, 72, 128 }, { 44, 72, 128 } } },
        // A then B under a long audio: B's last frame is held until the audio ends.
        { "Long", 45, 15, Point(64, 48), "tone3s.wav", 0, { { 9, 72, 128 }, { 14, 32, 0 }, { 30, 32, 0 }, { 44, 32, 0 } } },
        // Equal lengths keep the first as the base.
        { "Equal", 15, 5, Point(48, 36), "tone1s.wav", 1, { { 14, 32, 0 } } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.section);
        MovieControl* const control = Make(row.section);
        ASSERT_NE(control, nullptr);
        MovieControl::MovieRecord* const record = control->GetMovieRecord();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->movie.GetDuration(kOwnUnits), row.units);
        EXPECT_EQ(record->movie.GetFrameCount(), row.frames);
        EXPECT_EQ(record->movie.GetBox(), row.size);
        EXPECT_EQ(control->GetSize(), row.size);
        if (row.audioBase == nullptr) {
            EXPECT_TRUE(record->audio.empty());
        } else {
            EXPECT_EQ(record->audio.size(), 1u);
            EXPECT_NE(PathOf(record->audio.front()->movie).find(row.audioBase), std::string::npos);
            EXPECT_EQ(record->audio.front()->mixed.size(), row.mixed);
        }
        for (Shown const& shown : row.shown) {
            ASSERT_TRUE(control->SetPosition(shown.time, kOwnUnits));
            Ravo::Omk::Colour const colour = FrameColour(*control);
            EXPECT_EQ(colour.Red(), shown.red) << shown.time;
            EXPECT_EQ(colour.Blue(), shown.blue) << shown.time;
        }
        // The movie system shares a file's movie among its opens: each control goes before
        // the next builds on the same files.
        m_controls.clear();
        EXPECT_EQ(OpenMovies(), 0u);
    }
}

TEST_F(MovieControlTest, TheMixedSoundPlaysAsLongAsTheLongestFile)
{
    Start("[Held]\r\nMovie = a10.mov, tone1s.wav, tone3s.wav\r\n\r\n");
    MovieControl* const control = Make("Held");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(Send(*control, "Play"));
    Ticks(*control, 250);
    plat::test::CapturedAudio const audio = plat::test::Audio();
    ASSERT_EQ(audio.bitsPerSample, 16);
    std::size_t const frameBytes = std::size_t(audio.channels) * 2;
    std::size_t first = 0;
    std::size_t last = 0;
    bool heard = false;
    for (std::size_t at = 0; at + frameBytes <= audio.bytes.size(); at += frameBytes) {
        bool silent = true;
        for (std::size_t b = 0; b < frameBytes; ++b)
            silent = silent && audio.bytes[at + b] == 0;
        if (silent)
            continue;
        if (!heard)
            first = at / frameBytes;
        last = at / frameBytes;
        heard = true;
    }
    ASSERT_TRUE(heard);
    double const seconds = double(last - first) / audio.rate;
    EXPECT_NEAR(seconds, 3.0, 0.06);
    EXPECT_EQ(Count("AtEnd"), 1);
}

TEST_F(MovieControlTest, AFailingValueLeavesTheEarlierOnesAndAFileIsEditedOnlyOnce)
{
    Start("[A]\r\nMovie = a10.mov\r\n\r\n[Missing]\r\nMovie = a10.mov\r\nMovie = missing.mov\r\n\r\n");
    EXPECT_EQ(Make("Missing"), nullptr);
    MovieControl* const control = Make("A");
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetController(), nullptr);
    EXPECT_NE(control->GetController()->GetMovie(), nullptr);
    struct Row {
        char const* message;
        bool result;
        std::int32_t units;
    };
    Row const rows[] = {
        { "Movie(missing.mov)", false, 10 },
        { "Movie(b5.mov, missing.wav)", false, 10 },
        { "Movie()", false, 10 },
        { "Audio", true, 10 },
        // The movie system shares one movie between the opens of a file: A joined onto
        // itself, or one sound mixed with itself, would change the movie being built.
        { "Movie(a10.mov)", false, 10 },
        { "Audio(tone1s.wav, tone1s.wav)", false, 10 },
        { "Movie(b5.mov)", true, 15 },
        { "Audio(tone3s.wav)", true, 45 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(Send(*control, row.message), row.result);
        EXPECT_EQ(control->GetMovieRecord()->movie.GetDuration(kOwnUnits), row.units);
    }
    // The joins left the controller without the movie; the next play attaches the longer one.
    EXPECT_EQ(control->GetController()->GetMovie(), nullptr);
    EXPECT_TRUE(Send(*control, "Play"));
    EXPECT_EQ(control->GetController()->GetMovie()->GetDuration(kMilliseconds), 3000);

    EXPECT_TRUE(Send(*control, "Clear"));
    EXPECT_EQ(control->GetController(), nullptr);
    EXPECT_EQ(control->GetMovieRecord(), nullptr);
    EXPECT_EQ(OpenMovies(), 0u);
    // "Audio" without a movie fails.
    EXPECT_FALSE(Send(*control, "Audio(tone1s.wav)"));
}

}

namespace {

TEST_F(MovieControlTest, PlaybackMessagesAndTheEndsSentOncePerPlayback)
{
    Start("[Film]\r\nMovie = a10.mov\r\n\r\n[Empty]\r\nPosition = 0, 0\r\n\r\n");
    MovieControl* const empty = Make("Empty");
    ASSERT_NE(empty, nullptr);
    // Without a movie: Stop is quiet, the queries answer their defaults, the rest fail.
    EXPECT_TRUE(Send(*empty, "Stop(1)"));
    EXPECT_FALSE(Send(*empty, "Volume(100)"));
    EXPECT_EQ(empty->GetVolume(), 255);
    EXPECT_FALSE(Send(*empty, "Play"));
    EXPECT_FALSE(Send(*empty, "CreateController"));
    EXPECT_FALSE(Send(*empty, "DestroyController"));

    MovieControl* const film = Make("Film");
    ASSERT_NE(film, nullptr);
    m_screen.Clear();
    struct Row {
        char const* message;
        int ticks;
        long atEnds;
        long atBeginnings;
        bool playing;
    };
    // Each row: the message, then that many ticks of 20 ms (A lasts 667 ms).
    Row const rows[] = {
        { "Play", 60, 1, 0, false },
        { "Play(0)", 60, 0, 1, false },
        // Without an argument the direction of the last play holds; "toggle" reverses it.
        { "Play", 60, 0, 1, false },
        { "Play(toggle)", 60, 1, 0, false },
        { "Loop", 0, 0, 0, false },
        { "Play", 100, 0, 0, true },
        { "Stop(1)", 2, 0, 1, false },
        { "Loop(toggle)", 0, 0, 0, false },
        { "Play", 10, 0, 0, true },
        // Paused after 200 ms at frame 3, then played on from there, not rewound.
        { "Pause", 5, 0, 0, false },
        { "Play(1, 1)", 10, 0, 0, true },
        { "Play", 60, 1, 0, false },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_TRUE(Send(*film, row.message));
        m_screen.Clear();
        Ticks(*film, row.ticks);
        EXPECT_EQ(Count("AtEnd"), row.atEnds);
        EXPECT_EQ(Count("AtBeginning"), row.atBeginnings);
        EXPECT_EQ(film->IsPlaying(), row.playing);
    }

    struct Volume {
        char const* message;
        bool result;
        int volume;
    };
    for (Volume const& v : { Volume { "Volume(100)", true, 100 }, Volume { "Volume(300)", true, 255 },
             Volume { "Volume(50)", true, 50 }, Volume { "Volume(-1)", true, 255 },
             Volume { "CreateController(-1, 5)", false, 255 }, Volume { "CreateController(8, 8)", false, 255 } }) {
        EXPECT_EQ(Send(*film, v.message), v.result) << v.message;
        EXPECT_EQ(film->GetVolume(), v.volume) << v.message;
    }

    // A change of display format opens the controller again and keeps what it showed.
    ASSERT_TRUE(Send(*film, "Volume(90)"));
    ASSERT_TRUE(Send(*film, "Loop(1)"));
    ASSERT_TRUE(Send(*film, "Play"));
    Ticks(*film, 15);
    Ravo::Omk::MovieController const* const before = film->GetController();
    std::uint32_t const position = film->GetPosition(kOwnUnits);
    ASSERT_TRUE(film->ReloadGraphics());
    EXPECT_NE(film->GetController(), before);
    EXPECT_EQ(film->GetPosition(kOwnUnits), position);
    EXPECT_EQ(film->GetVolume(), 90);
    EXPECT_TRUE(film->IsLooping());
    EXPECT_TRUE(film->IsPlaying());
    EXPECT_EQ(film->GetController()->GetControllerHandle()->Graphic()->GetSize(), Point(64, 48));
}

}

namespace {

TEST_F(MovieControlTest, TheTransparentColourKeysTheFrameOutOfTheDrawingAndTheHitTest)
{
    // Frame 0 of A is red 0, green 255, blue 128.
    Start("[Keyed]\r\nMovie = a10.mov\r\nSize = 128, 96\r\nTransparentColor = 0, 255, 128\r\n\r\n"
          "[Red]\r\nTransparentColor = 255, 0\r\n\r\n"
          "[Four]\r\nMovie = a10.mov\r\nTransparentColor = 1, 2, 3, 4\r\n\r\n");
    EXPECT_EQ(Make("Four"), nullptr);
    MovieControl* const red = Make("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetTransparentColor(), Ravo::Omk::Colour::FromRGB(255, 0, 0));
    EXPECT_TRUE(red->IsTransparent());
    // Without a controller it is hit everywhere.
    EXPECT_TRUE(red->HitTest(Point(1, 1)));

    MovieControl* const keyed = Make("Keyed");
    ASSERT_NE(keyed, nullptr);
    EXPECT_TRUE(keyed->IsTransparent());
    // Stretched twice from the 64 by 48 frame: the key colour is not hit, anywhere.
    EXPECT_FALSE(keyed->HitTest(Point(0, 0)));
    EXPECT_FALSE(keyed->HitTest(Point(127, 95)));
    ASSERT_TRUE(keyed->SetPosition(5, kOwnUnits));
    EXPECT_TRUE(keyed->HitTest(Point(64, 48)));
    // An opaque control is hit on the key colour too.
    ASSERT_TRUE(keyed->ToBeginning());
    keyed->SetTransparent(false);
    EXPECT_TRUE(keyed->HitTest(Point(64, 48)));
}

TEST_F(MovieControlTest, APausedMoviePlaysOnFromItsFrame)
{
    Start("[Film]\r\nMovie = a10.mov\r\n\r\n");
    MovieControl* const film = Make("Film");
    ASSERT_NE(film, nullptr);
    ASSERT_TRUE(Send(*film, "Play"));
    Ticks(*film, 10);
    ASSERT_TRUE(Send(*film, "Pause"));
    std::uint32_t const paused = film->GetPosition(kOwnUnits);
    EXPECT_GT(paused, 0u);
    Ticks(*film, 5);
    EXPECT_EQ(film->GetPosition(kOwnUnits), paused);
    ASSERT_TRUE(Send(*film, "Play(1, 1)"));
    EXPECT_EQ(film->GetPosition(kOwnUnits), paused);
    ASSERT_TRUE(Send(*film, "Pause"));
    ASSERT_TRUE(Send(*film, "Play"));
    EXPECT_EQ(film->GetPosition(kOwnUnits), 0u);
}

}

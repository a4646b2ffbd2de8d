// The sound of movies as the headless sink captures it on the virtual clock: tones at
// their level, volume, silence at other rates, offsets, mixes, loops, and the
// near-silent sound built in memory.

#include "tests/platform/qt/MovieTest.h"

#include <plat/test.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace QT;
using namespace std::chrono_literals;

// Plays movies against the virtual clock and measures the samples that the headless sink captured.
// PlayFor alternates servicing and clock ticks, Left picks one channel out of the capture, and
// Level gives the loudness between two times, which the tests compare with the level of the source
// tone. Times count from the start of the capture, so a test has to add up the stretches it played
// to know where to measure. The windows mostly keep some distance from starts, ends and changes,
// since a boundary inside a window would shift its level.
constexpr int kRate = 44100;
// ffmpeg's sine source plays at an eighth of full scale.
constexpr double kToneLevel = 32767.0 / 8 / std::numbers::sqrt2;

// The expected level is about 2896: the peak of the tone is 32767 / 8, and the root mean square of
// a sine is its peak divided by the square root of 2.
class MovieSoundTest : public MovieTest {
protected:
    // Services the movies and moves the clock, a tick at a time.
    static void PlayFor(std::chrono::milliseconds duration)
    {
        // Servicing comes before the clock step, so the first round acts at the time the caller
        // left. The duration is rounded up to whole ticks of 20 ms; 2500 ms makes 125 rounds.
        for (auto played = 0ms; played < duration; played += 20ms) {
            MoviesTask(nullptr, 0);
            Advance(20ms);
        }
    }

    // The left samples of the captured sound.
    static std::vector<std::int16_t> Left()
    {
        auto const audio = plat::test::Audio();
        EXPECT_EQ(audio.rate, kRate);
        EXPECT_EQ(audio.channels, 2);
        // A stereo frame is two 16-bit samples, 4 bytes, of which the first two are the left one.
        std::vector<std::int16_t> left(audio.bytes.size() / 4);
        for (std::size_t i = 0; i < left.size(); ++i)
            std::memcpy(&left[i], audio.bytes.data() + 4 * i, 2);
        return left;
    }

    // The root mean square of the captured sound between two times.
    static double Level(double fromSeconds, double toSeconds)
    {
        auto const left = Left();
        auto const from = static_cast<std::size_t>(fromSeconds * kRate);
        // The end is cut to what was captured, so a window that reaches past it is averaged over
        // the samples that exist.
        auto const to = std::min(left.size(), static_cast<std::size_t>(toSeconds * kRate));
        if (from >= to)
            return -1;
        // Summed as double, since squares of 16-bit samples over a second would overflow an int.
        double sum = 0;
        for (auto i = from; i < to; ++i)
            sum += double(left[i]) * left[i];
        return std::sqrt(sum / double(to - from));
    }

    Movie Play(char const* name)
    {
        Movie movie = Open(name);
        // ASSERT_NE works only in functions that return void, so this records the failure and the
        // caller checks for null again to stop.
        EXPECT_NE(movie, nullptr);
        if (movie)
            StartMovie(movie);
        return movie;
    }
};

TEST_F(MovieSoundTest, SoundFilesPlayAtTheirLevelAndStopAtTheirEnd)
{
    for (auto const* name : { "tone.wav", "tone.aiff", "tone.au", "tone.mp3", "tone-twos.mov", "tone-raw.mov",
             "tone-ima4.mov" }) {
        SCOPED_TRACE(name);
        // Repeats the last two steps of SetUp for each file, because the windows below mean
        // seconds since this file began to play.
        m_drives.Apply();
        plat::test::UseVirtualClock();
        Movie movie = Play(name);
        ASSERT_NE(movie, nullptr);
        PlayFor(2500ms);
        // The tone lasts about two seconds. The first window stays inside it, and the second
        // begins clear of its end and must be silent.
        EXPECT_NEAR(Level(0.15, 1.9), kToneLevel, kToneLevel * 0.08);
        EXPECT_LT(Level(2.2, 2.4), 1.0);
        EXPECT_TRUE(IsMovieDone(movie));
    }
}

// A sound device that cannot be opened is reported once and tried again once a second,
// silently, while the sound is serviced every tick; then the sound plays.
TEST_F(MovieSoundTest, ASinkThatFailsIsReportedOnceAndTriedAgainOnceASecond)
{
    plat::test::FailAudioOpen(3);
    // The capture of stderr starts before the movie does, so that the report of the very first
    // failure is in it.
    testing::internal::CaptureStderr();
    Movie movie = Play("tone.wav");
    ASSERT_NE(movie, nullptr);
    // Tries at 0, 1 and 2 seconds fail.
    PlayFor(2500ms);
    EXPECT_FALSE(plat::test::Audio().open);
    PlayFor(1000ms);
    std::string const reports = testing::internal::GetCapturedStderr();
    // The fourth try, at 3 seconds, is the first allowed to succeed, and it falls inside this last
    // stretch from 2.5 to 3.5 seconds. Three failures must have produced one line, and the success
    // one more.
    EXPECT_TRUE(plat::test::Audio().open);
    EXPECT_EQ(reports,
        "platform: no sound: the sound device failed (a test's lever); trying again once a second\n"
        "platform: the sound device is open\n");
    DisposeMovie(movie);
}

// Four stretches of 400 ms follow each other: full volume, half volume, a negative volume, and
// backward play. 256 is full volume, so 128 halves the level, and a negative value is silent
// rather than inverted.
TEST_F(MovieSoundTest, VolumeScalesTheSoundAndOtherRatesAreSilent)
{
    Movie movie = Play("tone.wav");
    ASSERT_NE(movie, nullptr);
    PlayFor(400ms);
    SetMovieVolume(movie, 128);
    PlayFor(400ms);
    SetMovieVolume(movie, -256);
    PlayFor(400ms);
    // Full volume is restored first, so the silence of the last stretch can come only from the
    // rate of -1. StartMovie plays at the preferred rate, which therefore has to be set before it.
    SetMovieVolume(movie, 256);
    StopMovie(movie);
    SetMoviePreferredRate(movie, -fixed1);
    StartMovie(movie);
    PlayFor(400ms);
    EXPECT_NEAR(Level(0.05, 0.35), kToneLevel, kToneLevel * 0.08);
    EXPECT_NEAR(Level(0.7, 0.75), kToneLevel / 2, kToneLevel * 0.06);
    EXPECT_LT(Level(1.1, 1.15), 1.0);
    EXPECT_LT(Level(1.3, 1.6), 1.0);
}

TEST_F(MovieSoundTest, AnInactiveMovieIsSilent)
{
    Movie movie = Play("tone.wav");
    ASSERT_NE(movie, nullptr);
    PlayFor(300ms);
    SetMovieActive(movie, false);
    PlayFor(500ms);
    EXPECT_GT(Level(0.05, 0.25), kToneLevel * 0.9);
    // The movie goes inactive at 0.3 seconds, so this window lies wholly in the inactive stretch.
    EXPECT_LT(Level(0.6, 0.8), 1.0);
}

TEST_F(MovieSoundTest, ATrackWithAnOffsetStartsLate)
{
    Movie movie = Play("offset.mov");
    ASSERT_NE(movie, nullptr);
    PlayFor(1200ms);
    // The sound track begins half a second into the movie; the two windows leave 50 ms on either
    // side of that point.
    EXPECT_LT(Level(0.0, 0.45), 1.0);
    EXPECT_NEAR(Level(0.55, 1.0), kToneLevel, kToneLevel * 0.08);
}

TEST_F(MovieSoundTest, MixedTracksSoundTogetherAndLoopsGoOnWithoutAGap)
{
    Movie shortTone = Open("tone1s.wav");
    Movie longTone = Open("tone3s.wav");
    ASSERT_TRUE(shortTone && longTone);
    Movie mix = NewMovie(0);
    for (Movie source : { longTone, shortTone }) {
        Track added = nullptr;
        Track track = GetMovieIndTrack(source, 1);
        ASSERT_EQ(AddEmptyTrackToMovie(track, mix, nullptr, 0, &added), noErr);
        // Both tones are inserted at time 0, so they overlap for the first second and the long one
        // goes on alone for two more. The length is given in the source's own units.
        ASSERT_EQ(InsertTrackSegment(track, added, 0, GetMovieDuration(source), 0), noErr);
    }
    EXPECT_EQ(GetMovieDuration(mix), 3 * 600);
    SetMovieActive(mix, true);
    Rect const corner { 0, 0, 4, 4 };
    MovieController controller = NewMovieController(mix, &corner, mcTopLeftMovie | mcNotVisible);
    MCDoAction(controller, mcActionSetLooping, reinterpret_cast<void*>(1));
    // The rate travels inside the pointer argument itself, not as the address of a value.
    MCDoAction(controller, mcActionPlay, reinterpret_cast<void*>(std::intptr_t(fixed1)));
    PlayFor(4000ms);
    // Two tones of different pitch add up in power.
    EXPECT_NEAR(Level(0.1, 0.9), kToneLevel * std::sqrt(2.0), kToneLevel * 0.1);
    EXPECT_NEAR(Level(1.5, 2.5), kToneLevel, kToneLevel * 0.08);
    // The mix is 3 seconds long, so this window is in the second round, where both tones must
    // sound again.
    EXPECT_NEAR(Level(3.05, 3.5), kToneLevel * std::sqrt(2.0), kToneLevel * 0.1);
    // No silent stretch where the loop begins again.
    auto const left = Left();
    int longestQuiet = 0;
    int quiet = 0;
    for (auto i = std::size_t(2.9 * kRate); i < std::size_t(3.1 * kRate); ++i) {
        // A tone passes below 50 for a few samples at each zero crossing, so quiet samples alone
        // prove nothing. Only an unbroken run counts, and 20 samples are less than half a
        // millisecond.
        quiet = std::abs(left[i]) < 50 ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 20);
}

TEST_F(MovieSoundTest, PictureAndSoundTurnOnTogether)
{
    Movie movie = Open("together.mov");
    ASSERT_NE(movie, nullptr);
    std::vector<std::uint8_t> pixels(64 * 48 * 4);
    Rect const bounds { 0, 0, 48, 64 };
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorldFromPtr(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0,
                  reinterpret_cast<Ptr>(pixels.data()), 64 * 4),
        noErr);
    SetMovieGWorld(movie, world, nullptr);
    StartMovie(movie);
    double lightAt = -1;
    // Looks at the picture once a tick, for 2 seconds at most, and stops at the first bright
    // pixel. The time is read before the clock moves on, so it is the time at which that picture
    // was drawn.
    for (int tick = 0; tick < 100 && lightAt < 0; ++tick) {
        MoviesTask(nullptr, 0);
        if (pixels[0] > 128)
            lightAt = GetMovieTime(movie, nullptr) / 600.0;
        Advance(20ms);
    }
    // Plays on a little, so that the capture reaches past the onset even if the sound comes late.
    PlayFor(300ms);
    auto const left = Left();
    std::size_t onset = 0;
    while (onset < left.size() && std::abs(left[onset]) < 1000)
        ++onset;
    // The picture can be seen only at a tick of 20 ms, hence the 30 ms allowed. The sound is
    // placed to the sample and gets 5 ms, about 220 samples.
    EXPECT_NEAR(lightAt, 1.0, 0.03);
    EXPECT_NEAR(double(onset) / kRate, 1.0, 0.005);
    DisposeGWorld(world);
}

TEST_F(MovieSoundTest, TheStretchedMemorySoundPlaysItsSamplesInALoop)
{
    // The file does not exist yet, so not-found is the expected answer, and the specification that
    // comes with it is what CreateMovieFile needs.
    auto spec = Spec("C:\\keep.mov", fnfErr);
    short file = 0;
    Movie movie = nullptr;
    ASSERT_EQ(CreateMovieFile(&spec, FourCC("TVOD"), smCurrentScript, createMovieFileDeleteCurFile, &file, &movie),
        noErr);
    Track track = NewMovieTrack(movie, 0, 0, 0x100);
    Media media = NewTrackMedia(track, SoundMediaType, 0x400000, nullptr, 0);
    Handle description = NewHandle(36);
    unsigned char const bytes[36] = { 0, 0, 0, 36, 'r', 'a', 'w', ' ', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 1, 0, 8, 0, 0, 0, 0, 0, 0x40, 0, 0 };
    std::memcpy(*description, bytes, sizeof bytes);
    Handle data = NewHandle(32);
    std::memset(*data, 0x7F, 32);
    ASSERT_EQ(BeginMediaEdits(media), noErr);
    // 32 samples of 4096 units each, in a media of 0x400000 units a second, make 1024 samples a
    // second and a sound of 1/32 second.
    ASSERT_EQ(AddMediaSample(media, data, 0, 32, 4096, description, 32, 0, nullptr), noErr);
    ASSERT_EQ(EndMediaEdits(media), noErr);
    ASSERT_EQ(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), fixed1), noErr);
    // The handles still belong to the test and go before anything plays, so the movie must not
    // depend on them.
    DisposeHandle(data);
    DisposeHandle(description);
    SetMovieActive(movie, true);
    Rect const corner { 0, 0, 4, 4 };
    MovieController controller = NewMovieController(movie, &corner, mcTopLeftMovie | mcNotVisible);
    MCDoAction(controller, mcActionSetLooping, reinterpret_cast<void*>(1));
    auto const duration = GetMovieDuration(movie);
    // The stretch happens after looping is set and before play, and makes the tiny sound a
    // thousand times longer. As the samples are all equal, the stretched sound must be one
    // constant value.
    ASSERT_EQ(ScaleMovieSegment(movie, 0, duration, duration * 1000), noErr);
    MCDoAction(controller, mcActionPlay, reinterpret_cast<void*>(std::intptr_t(GetMoviePreferredRate(movie))));
    PlayFor(1000ms);
    auto const left = Left();
    // Guards the loop below, which would pass without checking anything on an empty capture.
    ASSERT_GT(left.size(), std::size_t(kRate * 9 / 10));
    // One step below the silent midpoint, everywhere.
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], -256) << i;
    CloseMovieFile(file);
}

}

// Movie time on the layer's clock: rates, the end, loops, controllers, step times,
// and the edits that join, insert and stretch tracks.

#include "tests/platform/qt/MovieTest.h"

#include "qt/Model.h"

#include <plat/test.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using namespace QT;
using namespace std::chrono_literals;

using MovieTimeTest = MovieTest;

// Checks movie time, step times and track edits by moving the virtual clock or editing tracks and
// reading the numbers back, without drawing. Step asks for the next frame start of the visual
// tracks in the direction of the rate's sign and gives -1 when there is none; Steps repeats it to
// count the frames. Insert and Stretch build the joined and lengthened movies of the editing
// tests. Times are in the units of the movie they belong to: 15 a second in frames15.mov, 600 in a
// movie from NewMovie, so one frame there lasts 40.
TimeValue Step(Movie movie, TimeValue from, Fixed rate)
{
    TimeValue next = 0;
    OSType const eyes = VisualMediaCharacteristic;
    GetMovieNextInterestingTime(movie, nextTimeStep, 0, &eyes, from, rate, &next, nullptr);
    return next;
}

// Every step time forward from 0, as the callers count frames.
std::vector<TimeValue> Steps(Movie movie)
{
    // Time 0 is counted without asking, so a movie with no picture at all still gives one step.
    std::vector<TimeValue> steps { 0 };
    // Going on only while the time grows ends the loop at the -1 after the last frame, and would
    // also end it if a step stood still.
    for (TimeValue next = Step(movie, 0, fixed1); next > steps.back(); next = Step(movie, next, fixed1))
        steps.push_back(next);
    return steps;
}

// Controller actions take a void pointer; small values such as a flag or a rate are passed as the
// pointer's own bits.
void* Value(std::intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

TEST_F(MovieTimeTest, TimeFollowsTheClockAndStopsAtEitherEnd)
{
    Movie movie = Open("frames15.mov");
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(IsMovieDone(movie) == 0);
    StartMovie(movie);
    Advance(1000ms);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 15);
    EXPECT_FALSE(IsMovieDone(movie));
    Advance(1500ms);
    // 2.5 seconds would be 37 units, but time is held at the duration, 30.
    EXPECT_EQ(GetMovieTime(movie, nullptr), 30);
    EXPECT_TRUE(IsMovieDone(movie));
    StopMovie(movie);
    SetMovieTimeValue(movie, 10);
    Advance(1000ms);
    // A stopped movie keeps the time it was set to, however far the clock goes.
    EXPECT_EQ(GetMovieTime(movie, nullptr), 10);

    SetMoviePreferredRate(movie, -fixed1);
    StartMovie(movie);
    Advance(400ms);
    // Backward from 10, 400 ms take off 6 units. Time then stops at 0, and for a movie playing
    // backward that is the end that counts as done.
    EXPECT_EQ(GetMovieTime(movie, nullptr), 4);
    EXPECT_FALSE(IsMovieDone(movie));
    Advance(1000ms);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 0);
    EXPECT_TRUE(IsMovieDone(movie));
    GoToEndOfMovie(movie);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 30);
    // The movie is still running at rate -1 after reaching 0, so from the end it goes back at
    // once: 200 ms are 3 units, from 30 to 27.
    Advance(200ms);
    TimeRecord now {};
    GetMovieTime(movie, &now);
    EXPECT_EQ(now.value, 27);
    EXPECT_EQ(now.scale, 15);
    EXPECT_EQ(now.base, GetMovieTimeBase(movie));
}

TEST_F(MovieTimeTest, AControllerLoopsPlaysSeeksAndKeepsTheVolume)
{
    Movie movie = Open("frames600.mov");
    ASSERT_NE(movie, nullptr);
    Rect scaled { 0, 0, 96, 128 };
    SetMovieBox(movie, &scaled);
    // Only the top left corner of this rectangle counts with mcTopLeftMovie; the size comes from
    // the movie box, giving 10 + 96 and 20 + 128.
    Rect const corner { 10, 20, 14, 24 };
    MovieController controller = NewMovieController(movie, &corner, mcTopLeftMovie | mcNotVisible);
    ASSERT_NE(controller, nullptr);
    Rect box {};
    ASSERT_EQ(MCGetControllerBoundsRect(controller, &box), 0);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.bottom, 106);
    EXPECT_EQ(box.right, 148);

    EXPECT_EQ(MCDoAction(controller, mcActionSetLooping, Value(1)), 0);
    EXPECT_EQ(MCDoAction(controller, mcActionPlay, Value(fixed1)), 0);
    Advance(2500ms);
    // 2500 ms are 1500 units in a movie of 1200, so looping brings it to 300, and it is never
    // done.
    EXPECT_EQ(MCGetCurrentTime(controller, nullptr), 300);
    EXPECT_FALSE(IsMovieDone(movie));

    // The record has a scale of its own: 250 of 1000 is a quarter of a second, 150 in the movie's
    // 600.
    TimeRecord const target { 250, 1000, GetMovieTimeBase(movie) };
    EXPECT_EQ(MCDoAction(controller, mcActionGoToTime, const_cast<TimeRecord*>(&target)), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 150);
    // Playing at rate 0 is how a controller pauses.
    EXPECT_EQ(MCDoAction(controller, mcActionPlay, Value(0)), 0);
    Advance(1000ms);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 150);

    short volume = 129;
    EXPECT_EQ(MCDoAction(controller, mcActionSetVolume, &volume), 0);
    // Cleared so that the 129 read back can come only from the controller. The volume goes through
    // an address both ways, unlike the looping flag and the rate.
    volume = 0;
    EXPECT_EQ(MCDoAction(controller, mcActionGetVolume, &volume), 0);
    EXPECT_EQ(volume, 129);
    EXPECT_EQ(GetMovieVolume(movie), 129);

    // Without the controller the movie no longer loops.
    DisposeMovieController(controller);
    StartMovie(movie);
    Advance(5000ms);
    // From 150, 5 seconds would reach 3150; without looping the time is held at the end.
    EXPECT_EQ(GetMovieTime(movie, nullptr), 1200);
    EXPECT_TRUE(IsMovieDone(movie));
}

TEST_F(MovieTimeTest, StepTimesAreTheFrameStartsOfTheVisualTracks)
{
    // The expected number of steps, the first step after 0, and the start of the last frame. The
    // sound-only movie has just the step at 0 that Steps puts in, and no second one.
    struct Row {
        char const* name;
        std::size_t frames;
        TimeValue second;
        TimeValue last;
    };
    Row const rows[] = {
        { "frames15.mov", 30, 1, 29 },
        { "frames600.mov", 30, 40, 1160 },
        { "gop-h264.mov", 30, 40, 1160 },
        { "uneven.mov", 15, 1, 21 },
        { "offset.mov", 30, 40, 1160 },
        { "tone-raw.mov", 1, -1, 0 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Movie movie = Open(row.name);
        ASSERT_NE(movie, nullptr);
        auto const steps = Steps(movie);
        EXPECT_EQ(steps.size(), row.frames);
        EXPECT_EQ(Step(movie, 0, fixed1), row.second);
        EXPECT_EQ(steps.back(), row.last);
        EXPECT_EQ(Step(movie, steps.back(), fixed1), -1);
        EXPECT_EQ(Step(movie, 0, -fixed1), -1);
        // From the end of the movie, backward gives the start of the last frame, which is what
        // Stretch relies on.
        EXPECT_EQ(Step(movie, GetMovieDuration(movie), -fixed1), row.frames > 1 ? row.last : -1);
        // Backward from just after each step gives the step itself.
        for (auto const step : steps) {
            if (row.frames > 1) {
                // Backward finds the nearest start strictly before the given time, so asking one
                // unit later must return the step itself.
                EXPECT_EQ(Step(movie, step + 1, -fixed1), step);
            }
        }
    }
}

class MovieEditingTest : public MovieTest {
protected:
    // Copies every track of a source movie into a movie at a time.
    static void Insert(Movie source, Movie into, TimeValue at)
    {
        // Track indices start at 1. The same place is used for each track, so tracks that started
        // together in the source still do in the target.
        for (long i = 1; i <= GetMovieTrackCount(source); ++i) {
            Track added = nullptr;
            Track track = GetMovieIndTrack(source, i);
            ASSERT_EQ(AddEmptyTrackToMovie(track, into, nullptr, 0, &added), noErr);
            // The length is in the source's units and the place in the target's; the insertion
            // converts between them.
            ASSERT_EQ(InsertTrackSegment(track, added, 0, GetMovieDuration(source), at), noErr);
        }
    }

    // What the movie control does to hold the last frames of visual tracks up to a time.
    static void Stretch(Movie movie, TimeValue target)
    {
        // Read once before the loop: stretching a track lengthens the movie, and the remaining
        // tracks must still be compared with the old end.
        auto const duration = GetMovieDuration(movie);
        // The loop has no upper bound and ends when no enabled visual track has that index.
        for (long i = 1;; ++i) {
            Track track = GetMovieIndTrackType(movie, i, VisualMediaCharacteristic,
                movieTrackCharacteristic | movieTrackEnabledOnly);
            if (!track)
                break;
            auto const end = GetTrackDuration(track);
            // Skips a track that already reaches the target, and one that ends before the movie
            // does, as its last frame is not the one on show at the end.
            if (end >= target || end < duration)
                continue;
            TimeValue last = 0;
            GetTrackNextInterestingTime(track, nextTimeStep, end, -fixed1, &last, nullptr);
            // Only the last frame is scaled, so the starts of the others stay put. For a track
            // ending at 30 and a target of 45, the unit from 29 to 30 becomes 16 units long.
            ASSERT_EQ(ScaleTrackSegment(track, last, end - last, target - last), noErr);
        }
    }
};

TEST_F(MovieEditingTest, JoinedMoviesPlayOneAfterTheOtherInTheNewScale)
{
    Movie a = Open("frames15.mov");
    Movie b = Open("frames80x60.mov");
    ASSERT_TRUE(a && b);
    Movie joined = NewMovie(0);
    Insert(a, joined, 0);
    // The duration is read before the second movie goes in, so it is the end of the first one.
    Insert(b, joined, GetMovieDuration(joined));
    EXPECT_EQ(GetMovieDuration(joined), 1800);
    ASSERT_EQ(GetMovieTrackCount(joined), 2);
    Track second = GetMovieIndTrack(joined, 2);
    // The first movie is 2 seconds, 1200 units. The second track starts there, and its duration of
    // 1800 is counted from the start of the movie, the gap before it included.
    EXPECT_EQ(GetTrackOffset(second), 1200);
    EXPECT_EQ(GetTrackDuration(second), 1800);
    auto const steps = Steps(joined);
    EXPECT_EQ(steps.size(), 45u);
    EXPECT_EQ(Step(joined, 1199, fixed1), 1200);
    // The step back crosses from one track into the other, to the last frame of the first: 29 *
    // 40.
    EXPECT_EQ(Step(joined, 1200, -fixed1), 1160);
    // 14 frames of 40 units after 1200.
    EXPECT_EQ(steps.back(), 1760);
}

TEST_F(MovieEditingTest, StretchingHoldsTheLastFrameOfEveryTrackThatEndsTheMovie)
{
    Movie a = Open("frames15.mov");
    Movie b = Open("frames80x60.mov");
    ASSERT_TRUE(a && b);
    Movie joined = NewMovie(0);
    Insert(a, joined, 0);
    Insert(b, joined, GetMovieDuration(joined));
    Stretch(joined, 3000);
    EXPECT_EQ(GetMovieDuration(joined), 3000);
    // The first track ended before the movie did, so the stretch leaves it alone.
    EXPECT_EQ(GetTrackDuration(GetMovieIndTrack(joined, 1)), 1200);
    // B's last frame starts where it did and lasts to the new end.
    EXPECT_EQ(Step(joined, 1760, fixed1), -1);
    EXPECT_EQ(Step(joined, 3000, -fixed1), 1760);
    EXPECT_EQ(Steps(joined).size(), 45u);

    Stretch(a, 45);
    EXPECT_EQ(GetMovieDuration(a), 45);
    EXPECT_EQ(Step(a, 29, fixed1), -1);
    EXPECT_EQ(Step(a, 45, -fixed1), 29);
}

TEST_F(MovieEditingTest, InsertingBeyondTheEndLeavesAGapAndBadRangesAreRefused)
{
    Movie a = Open("frames15.mov");
    ASSERT_NE(a, nullptr);
    Movie into = NewMovie(0);
    Track source = GetMovieIndTrack(a, 1);
    Track added = nullptr;
    ASSERT_EQ(AddEmptyTrackToMovie(source, into, nullptr, 0, &added), noErr);
    EXPECT_EQ(InsertTrackSegment(source, added, 0, 0, 0), paramErr);
    // 30 is the end of the source, so no frame lies in this range. The next call asks for 100
    // units from 15 and is cut to the 15 that exist, which are 600 in the new movie.
    EXPECT_EQ(InsertTrackSegment(source, added, 30, 10, 0), paramErr);
    ASSERT_EQ(InsertTrackSegment(source, added, 15, 100, 600), noErr);
    EXPECT_EQ(GetTrackOffset(added), 600);
    EXPECT_EQ(GetTrackDuration(added), 1200);
    // A part in the middle pushes what follows.
    ASSERT_EQ(InsertTrackSegment(source, added, 0, 15, 600), noErr);
    EXPECT_EQ(GetTrackDuration(added), 1800);
    EXPECT_EQ(Step(into, 0, fixed1), 600);
    // The 30 frames inserted, and the step at 0 that Steps counts although the picture starts at
    // 600.
    EXPECT_EQ(Steps(into).size(), 31u);
    plat::test::FailMovieRoutine("AddEmptyTrackToMovie", paramErr);
    EXPECT_EQ(AddEmptyTrackToMovie(source, into, nullptr, 0, &added), paramErr);
    // The pointer still held the earlier track, so a failing call must clear it rather than leave
    // it as it was.
    EXPECT_EQ(added, nullptr);
}

TEST_F(MovieEditingTest, TracksAreFoundByKindAndByBeingEnabled)
{
    Movie movie = Open("offset.mov");
    ASSERT_NE(movie, nullptr);
    Track picture = GetMovieIndTrackType(movie, 1, VisualMediaCharacteristic, movieTrackCharacteristic);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(GetMovieIndTrackType(movie, 1, VideoMediaType, movieTrackMediaType), picture);
    // Set directly in the model; a disabled track then drops out of the search only when
    // movieTrackEnabledOnly is asked for.
    picture->enabled = false;
    EXPECT_EQ(GetMovieIndTrackType(movie, 1, VisualMediaCharacteristic,
                  movieTrackCharacteristic | movieTrackEnabledOnly),
        nullptr);
    EXPECT_EQ(GetMovieIndTrack(movie, 3), nullptr);
    EXPECT_EQ(GetMovieIndTrack(movie, 0), nullptr);
}

}

namespace {

using namespace QT;

// An hour of 15 frames a second, as the building-instruction player counts it on its
// button states: the count must come quickly.
TEST_F(MovieEditingTest, AnHourOfFramesIsCountedQuickly)
{
    Movie source = Open("frames15.mov");
    ASSERT_NE(source, nullptr);
    // Rewrites the loaded media in place instead of needing an hour-long clip. Frame times, key
    // frames, duration and the single edit must all agree on the same 54000 frames.
    auto& media = *GetMovieIndTrack(source, 1)->media;
    constexpr std::int64_t kFrames = 15 * 3600;
    media.frameTimes.resize(kFrames);
    media.keyFrames.assign(kFrames, true);
    for (std::int64_t i = 0; i < kFrames; ++i)
        media.frameTimes[std::size_t(i)] = i;
    media.duration = kFrames;
    GetMovieIndTrack(source, 1)->edits = { { kFrames, 0, kFrames } };
    auto const start = std::chrono::steady_clock::now();
    // Starts at 1 for the frame at 0, which the search never returns because it looks strictly
    // after the given time.
    std::size_t count = 1;
    OSType const eyes = VisualMediaCharacteristic;
    TimeValue time = 0;
    for (;;) {
        TimeValue next = 0;
        GetMovieNextInterestingTime(source, nextTimeStep, 0, &eyes, time, fixed1, &next, nullptr);
        // The answer after the last frame is -1, which ends the loop.
        if (next <= time)
            break;
        ++count;
        time = next;
    }
    // Taken from the real steady clock, since the virtual one stands still here.
    auto const took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(count, std::size_t(kFrames));
    // A count that searched from the start for every step would take minutes; this bound
    // leaves room for a sanitized build on a busy machine.
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

}

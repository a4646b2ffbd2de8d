/*
 * Plays generated media through the QuickTime sound engine and checks both what the sounds answer
 * about themselves and what reaches the recorded mix. PlayFor lets time pass, after which Level
 * and Onset read the recording at places given in seconds from its start. A test that begins
 * measuring when something is already recorded first takes the recording's length, Left().size() /
 * kRate, as its zero. Refusals and failures are read from the reports held by m_services; these
 * gather in order, so a test that provokes several rounds empties them between rounds.
 */
#include "framework/core/Error.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/media/QuickTimeSoundEngine.h"
#include "framework/media/QuickTimeSoundHandle.h"
#include "framework/media/Sound.h"
#include "framework/media/SoundEngine.h"
#include "framework/media/SoundErrors.h"
#include "framework/media/SoundHandle.h"
#include "tests/framework/media/SoundFixture.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

using namespace Ravo::Omk;
using namespace std::chrono_literals;

namespace {

namespace Codes = QuickTimeSoundEngineError;

// ffmpeg's sine source plays at an eighth of full scale.
constexpr double kToneLevel = 32767.0 / 8 / std::numbers::sqrt2;
// Given where an engine's id could stand. The tests that pass it still expect the QuickTime
// engine's error codes, so the request must end at that engine.
constexpr std::uint32_t kAny = SoundSystem::kId;
constexpr std::uint32_t kMilliseconds = SoundHandle::kMilliseconds;
constexpr std::uint32_t kOwnUnits = SoundHandle::kOwnUnits;

// Adds one helper to the sound fixture. Its check is an EXPECT, so a failed open marks the test as
// failed but still returns a Sound that is not null; a test that cannot go on without an open
// sound has to assert that itself.
class QuickTimeSoundEngineTest : public SoundFixture {
protected:
    // A sound opened on a generated file, as the sound control opens them.
    std::unique_ptr<Sound> Opened(char const* name, bool keepFileOpen = false, bool streaming = true)
    {
        auto sound = std::make_unique<Sound>();
        EXPECT_TRUE(sound->Open(Media(name), keepFileOpen, streaming, QuickTimeSoundEngine::kId)) << name;
        return sound;
    }
};

TEST_F(QuickTimeSoundEngineTest, SoundFilesPlayAtTheirLevelAndEndWithTheirLength)
{
    // Each file runs twice, streaming and loaded into memory, and both ways must give the same
    // length, level and end state.
    for (auto const* name : { "tone.wav", "tone.aiff", "tone-twos.mov" }) {
        SCOPED_TRACE(name);
        for (bool streaming : { true, false }) {
            SCOPED_TRACE(streaming ? "streaming" : "in memory");
            auto sound = Opened(name, false, streaming);
            ASSERT_TRUE(sound->HasHandle());
            EXPECT_EQ(sound->IsStreaming(), streaming);
            EXPECT_FALSE(sound->IsFileOpen());
            EXPECT_TRUE(sound->IsActive());
            EXPECT_EQ(sound->GetDuration(kMilliseconds), 2000U);
            // A sound has one frame: its samples are no pictures.
            EXPECT_EQ(sound->GetFrameCount(), 1U);
            EXPECT_TRUE(sound->IsAtStart());
            // The recording runs on through all passes of the loops, so each pass measures from
            // where it stood just before its own Play.
            double const start = double(Left().size()) / kRate;
            EXPECT_TRUE(sound->Play());
            PlayFor(1000ms);
            EXPECT_TRUE(sound->IsPlaying());
            PlayFor(1500ms);
            // The expected level is 32767 / 8 / sqrt(2), about 2896, give or take 5 percent, about
            // 145. The window leaves out 0.1 s at either end of the 2 s tone to keep clear of its
            // edges. The two waits add up to 2.5 s, which leaves recorded silence for the check up
            // to 2.4 s.
            EXPECT_NEAR(Level(start + 0.1, start + 1.9), kToneLevel, kToneLevel * 0.05);
            EXPECT_LT(Level(start + 2.1, start + 2.4), 1.0);
            EXPECT_FALSE(sound->IsPlaying());
            // Asking a second time must not change the answer once the sound has ended.
            EXPECT_FALSE(sound->IsPlaying());
            EXPECT_TRUE(sound->IsAtEnd());
            // A sound that ran out stays at its end; it does not rewind by itself.
            EXPECT_EQ(sound->Position(kMilliseconds), 2000U);
        }
    }
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, TheVolumeScalesTheMixAndReadsBack)
{
    auto sound = Opened("tone3s.wav");
    struct Row {
        std::uint8_t set;
        std::uint8_t read;
    };
    // Both ends of the range and the values next to them must read back exactly, with no rounding
    // through a coarser scale.
    for (Row const row : { Row { 0, 0 }, Row { 1, 1 }, Row { 128, 128 }, Row { 254, 254 }, Row { 255, 255 } }) {
        SCOPED_TRACE(int(row.set));
        EXPECT_TRUE(sound->Volume(row.set));
        EXPECT_EQ(sound->Volume(), row.read);
    }
    // One playback passes through three volumes: 255 in the first second, 128 in the next, then 0
    // for half a second. The windows measured below lie inside these stretches, away from the
    // changes.
    EXPECT_TRUE(sound->Volume(255));
    EXPECT_TRUE(sound->Play());
    PlayFor(1000ms);
    EXPECT_TRUE(sound->Volume(128));
    PlayFor(1000ms);
    EXPECT_TRUE(sound->Volume(0));
    PlayFor(500ms);
    double const full = Level(0.2, 0.9);
    double const half = Level(1.2, 1.9);
    EXPECT_NEAR(full, kToneLevel, kToneLevel * 0.05);
    // Comparing with the measured full level takes the tone's own level out of the check. 128 /
    // 255 is about 0.502, within the 0.005 allowed around one half.
    EXPECT_NEAR(half / full, 0.5, 0.005);
    EXPECT_LT(Level(2.2, 2.45), 1.0);
    // A balance is accepted without a report but has no lasting value: it reads back as 0.
    EXPECT_TRUE(sound->Balance(-1.0F));
    EXPECT_EQ(sound->Balance(), 0.0F);
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, ALoopingSoundWrapsWithoutAGapAndKeepsPlaying)
{
    auto sound = Opened("clicks.wav");
    ASSERT_TRUE(sound->SetLooping(true, 0, 0, 1));
    EXPECT_TRUE(sound->IsLooping());
    EXPECT_TRUE(sound->Play());
    // The two waits make 4.5 s, so the 2 s file passes its end twice and must still be playing.
    PlayFor(1500ms);
    EXPECT_TRUE(sound->IsPlaying());
    PlayFor(3000ms);
    EXPECT_TRUE(sound->IsPlaying());
    // A click every half second of the 2 s file: the first of the second pass lies 2 s after
    // the first of the first, to the sample.
    double const first = Onset(0, 500);
    // The clicks of the first pass lie at 0, 0.5, 1.0 and 1.5 s after the first one. Searching
    // from 1.9 s skips them all and finds the one at 2.0 s, where the second pass begins.
    double const wrapped = Onset(first + 1.9, 500);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(wrapped - first, 2.0, 1.0 / kRate);
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, LoopingWithAnOptionIsRefusedAndNothingChanges)
{
    auto sound = Opened("tone1s.wav");
    // The second and third arguments are tried one at a time, and either one being other than 0 is
    // enough for a refusal with its own report.
    EXPECT_FALSE(sound->SetLooping(true, 1, 0, 0));
    EXPECT_FALSE(sound->SetLooping(true, 0, 7, 0));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNotSupported }, { ResourceSystemError::kNotSupported } }));
    EXPECT_FALSE(sound->IsLooping());
    EXPECT_TRUE(sound->Play());
    // Longer than the 1 s tone, so a loop that had been set in spite of the refusal would still be
    // playing here.
    PlayFor(1500ms);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(QuickTimeSoundEngineTest, AStopIsSilentFromTheNextMixAndRewinds)
{
    auto sound = Opened("tone3s.wav");
    EXPECT_TRUE(sound->Play());
    PlayFor(500ms);
    double const stopped = double(Left().size()) / kRate;
    EXPECT_TRUE(sound->Stop(true));
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_TRUE(sound->IsAtStart());
    PlayFor(500ms);
    EXPECT_NEAR(Level(0.1, 0.45), kToneLevel, kToneLevel * 0.05);
    // The first 21 ms after the stop are left out, as sound mixed before the stop may still be
    // heard there.
    EXPECT_LT(Level(stopped + 0.021, stopped + 0.5), 1.0);
    // Pause keeps the place, Play goes on from it.
    EXPECT_TRUE(sound->Position(1000, kMilliseconds));
    EXPECT_EQ(sound->Position(kMilliseconds), 1000U);
    EXPECT_TRUE(sound->Play());
    PlayFor(200ms);
    EXPECT_TRUE(sound->Pause());
    std::uint32_t const paused = sound->Position(kMilliseconds);
    // 1000 ms plus 200 ms of playing gives 1200; the margin of 40 covers the step in which the
    // position moves. After the pause the position must not move at all, so that check is exact.
    EXPECT_NEAR(paused, 1200, 40);
    PlayFor(200ms);
    EXPECT_EQ(sound->Position(kMilliseconds), paused);
    EXPECT_TRUE(sound->GoToEnd());
    EXPECT_TRUE(sound->IsAtEnd());
    EXPECT_TRUE(sound->Rewind());
    EXPECT_TRUE(sound->IsAtStart());
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, TwoSoundsMix)
{
    auto high = Opened("tone.wav");
    auto low = Opened("tone3s.wav");
    EXPECT_TRUE(high->Play());
    EXPECT_TRUE(low->Play());
    // Both files are longer than this second, so the two tones sound together through the whole
    // measured window. The expected level is about 2896 * sqrt(2), or 4096.
    PlayFor(1000ms);
    // Two tones of different pitch add their powers.
    EXPECT_NEAR(Level(0.1, 0.9), kToneLevel * std::sqrt(2.0), kToneLevel * 0.07);
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, AnAppendedSoundStartsWhereTheFirstEnds)
{
    // The three sounds are opened in different ways, in memory, streaming, and in memory with the
    // file kept open, so appending must work across these modes.
    auto first = Opened("clicks.wav", false, false);
    auto second = Opened("tone1s.wav");
    auto third = Opened("clicks.wav", true, false);
    std::uint32_t const firstLength = first->GetDuration(kMilliseconds);
    std::uint32_t const secondLength = second->GetDuration(kMilliseconds);
    ASSERT_TRUE(first->Append(*second));
    ASSERT_TRUE(first->Append(*third));
    // 2000 + 1000 + 2000 ms makes 5000, which the 5.3 s of playing below outlasts.
    EXPECT_EQ(first->GetDuration(kMilliseconds), firstLength + secondLength + firstLength);
    EXPECT_EQ(first->GetFrameCount(), 1U);
    EXPECT_TRUE(first->Play());
    PlayFor(5300ms);
    EXPECT_FALSE(first->IsPlaying());
    double const start = Onset(0, 500);
    // The tone follows the first file's clicks, and the clicks of the third follow the tone.
    EXPECT_NEAR(Onset(start + 1.9, 500) - start, firstLength / 1000.0, 0.001);
    EXPECT_NEAR(Level(start + 2.1, start + 2.9), kToneLevel, kToneLevel * 0.05);
    // The third part clicks at 3.0 and 3.5 s, and the stretch between them must be silent, which
    // also shows that the tone stopped on time.
    EXPECT_LT(Level(start + 3.01, start + 3.49), 1.0);
    // The click at 3.0 s touches the end of the tone, so the search starts just after it and finds
    // the next: 3000 / 1000 + 0.5 = 3.5 s.
    EXPECT_NEAR(Onset(start + 3.01, 500) - start, (firstLength + secondLength) / 1000.0 + 0.5, 0.001);
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, AnEmptySoundTakesWhatIsAppended)
{
    Sound empty;
    // Created without a path, the sound has no file and no length until something is appended.
    ASSERT_TRUE(empty.Create(kAny));
    EXPECT_EQ(empty.GetDuration(kOwnUnits), 0U);
    EXPECT_FALSE(empty.IsFileOpen());
    auto tone = Opened("tone1s.wav");
    ASSERT_TRUE(empty.Append(*tone));
    EXPECT_EQ(empty.GetDuration(kMilliseconds), 1000U);
    EXPECT_TRUE(empty.Play());
    PlayFor(800ms);
    EXPECT_NEAR(Level(0.1, 0.7), kToneLevel, kToneLevel * 0.05);
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, EditingIsRefusedWhilePlayingAndFromAnotherEngine)
{
    // A second engine under its own id, which the Create below must name for the sound to belong
    // to it.
    auto* plain = new SoundEngine(0x1010005, String("Plain Sound Engine"));
    ASSERT_TRUE(CreateSoundEngine(plain));
    ASSERT_TRUE(m_sounds->AddEngine(plain));
    Sound foreign;
    ASSERT_TRUE(foreign.Create(0x1010005));
    auto sound = Opened("tone1s.wav");
    auto other = Opened("tone3s.wav");
    EXPECT_FALSE(sound->Append(foreign));
    EXPECT_TRUE(m_services.TakeReports({ { Codes::kForeignSource } }));
    ASSERT_TRUE(other->Play());
    // The playing sound is the source here and the target in the next call; either role is enough
    // for a refusal.
    EXPECT_FALSE(sound->InsertSegment(*other, 0, 0, 500, kMilliseconds));
    EXPECT_FALSE(other->Append(*sound));
    EXPECT_TRUE(m_services.TakeReports({ { Codes::kPlaying }, { Codes::kPlaying } }));
    EXPECT_EQ(sound->GetDuration(kMilliseconds), 1000U);
}

TEST_F(QuickTimeSoundEngineTest, FramesAreCountedOnPicturesOnly)
{
    auto clip = Opened("frames15.mov");
    EXPECT_EQ(clip->GetFrameCount(), 30U);
    auto withSound = Opened("offset.mov");
    EXPECT_EQ(withSound->GetFrameCount(), 30U);
}

TEST_F(QuickTimeSoundEngineTest, TimesConvertWithoutOverflow)
{
    auto clip = Opened("frames600.mov");
    SoundHandle* handle = clip->GetSoundHandle();
    // Serves both loops: the first converts time and expects milliseconds, the second converts
    // milliseconds and expects time.
    struct Row {
        std::uint32_t time;
        std::uint32_t milliseconds;
    };
    // Times from 4294967 units on are divided by the scale before the multiplication.
    for (Row const row : { Row { 600, 1000 }, Row { 4294966, 7158276 }, Row { 4294967, 7158000 }, Row { 5000000, 8333000 } }) {
        SCOPED_TRACE(row.time);
        // The file has 600 units a second. 4294966 * 1000 still fits 32 bits, and divided by 600
        // gives 7158276. For 4294967 the division comes first: 4294967 / 600 is 7158 whole
        // seconds, hence 7158000, with the part of a second dropped.
        EXPECT_EQ(handle->TimeToMilliseconds(row.time), row.milliseconds);
    }
    // Milliseconds whose product with the scale would overflow are divided by 1000 first.
    for (Row const row : { Row { 600, 1000 }, Row { 4294966, 7158277 }, Row { 4294800, 7158278 }, Row { 4800000, 8000999 } }) {
        SCOPED_TRACE(row.milliseconds);
        // 7158277 * 600 / 1000 gives 4294966. From 7158278 the division comes first, leaving 7158
        // whole seconds, and 7158 * 600 = 4294800. In the same way 8000999 counts as 8000 seconds.
        EXPECT_EQ(handle->MillisecondsToTime(row.milliseconds), row.time);
    }
}

TEST_F(QuickTimeSoundEngineTest, BadPathsFailWithTheirCodes)
{
    Sound missing;
    EXPECT_FALSE(missing.Open(ParsedPath("HD0:/missing.wav"), false, true, kAny));
    // The file and the reason first, then the step that failed.
    auto const reports = m_services.Reports();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0], RecordedReport(Codes::kFileRefused, "C:\\missing.wav: no such file"));
    EXPECT_EQ(reports[1], RecordedReport(Codes::kOpenFileFailed));
    m_services.ClearReports();

    Sound empty;
    EXPECT_FALSE(empty.Open(Path(), false, true, kAny));
    ASSERT_FALSE(m_services.Reports().empty());
    EXPECT_EQ(m_services.Reports().front(), RecordedReport(Codes::kBadPath));
    m_services.ClearReports();

    // Called only to put the file in place. Without it the open below would fail for a missing
    // file and not for its contents.
    Media("text.mov");
    Sound text;
    EXPECT_FALSE(text.Open(ParsedPath("HD0:/text.mov"), false, true, kAny));
    ASSERT_GE(m_services.Reports().size(), 2u);
    EXPECT_EQ(m_services.Reports()[0],
        RecordedReport(Codes::kFileRefused, "C:\\text.mov: not a movie or sound file of a kind that is known"));
    // Unlike the missing file, this one fails a step later, when a movie is to be made from it.
    EXPECT_EQ(m_services.Reports()[1], RecordedReport(Codes::kNewMovieFromFileFailed));
    m_services.ClearReports();
    // The three Sound objects still exist here, but a failed open must not leave them listed as
    // open.
    EXPECT_TRUE(m_sounds->OpenSounds().empty());
}

TEST_F(QuickTimeSoundEngineTest, ASoundFileIsCreatedInPlaceOfAnOtherAndStaysOpen)
{
    std::filesystem::path const outside = m_e / "outside.wav";
    WriteTestFile(outside, "keep me");
    std::filesystem::create_symlink(outside, m_c / "made.mov");
    {
        // The block closes the sound before the files are looked at, so anything written on
        // closing would show up too.
        Sound made;
        ASSERT_TRUE(made.Create(ParsedPath("HD0:/made.mov"), kAny));
        EXPECT_TRUE(made.IsFileOpen());
        EXPECT_FALSE(made.IsStreaming());
        EXPECT_EQ(made.GetDuration(kOwnUnits), 0U);
    }
    // The link at the name is replaced, not followed.
    EXPECT_EQ(ReadTestFile(outside), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(m_c / "made.mov"));
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, ClosingAPlayingLoopingSoundSilencesIt)
{
    auto sound = Opened("tone1s.wav", true, false);
    ASSERT_TRUE(sound->SetLooping(true, 0, 0, 1));
    ASSERT_TRUE(sound->Play());
    PlayFor(1500ms);
    double const closed = double(Left().size()) / kRate;
    sound.reset();
    EXPECT_TRUE(m_sounds->OpenSounds().empty());
    PlayFor(500ms);
    // The window spans the wrap at 1.0 s, so a gap or a stop there would lower the level.
    EXPECT_NEAR(Level(0.1, 1.4), kToneLevel, kToneLevel * 0.05);
    EXPECT_LT(Level(closed + 0.021, closed + 0.5), 1.0);
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeSoundEngineTest, FailuresOfTheServicesReleaseWhatWasMade)
{
    struct Row {
        char const* routine;
        ErrorId code;
        bool streaming;
    };
    // Loading into memory is a step of opening without streaming, so only that row turns streaming
    // off.
    Row const rows[] = {
        { "OpenMovieFile", Codes::kOpenFileFailed, true },
        { "NewMovieFromFile", Codes::kNewMovieFromFileFailed, true },
        { "LoadMovieIntoRam", Codes::kLoadIntoMemoryFailed, false },
        { "NewMovieController", Codes::kNoController, true },
    };
    Path const path = Media("tone.wav");
    for (Row const& row : rows) {
        SCOPED_TRACE(row.routine);
        // The failure holds for one call: the same Sound opens again below without anything being
        // reset.
        plat::test::FailMovieRoutine(row.routine, -108);
        Sound sound;
        EXPECT_FALSE(sound.Open(path, true, row.streaming, kAny));
        ASSERT_FALSE(m_services.Reports().empty());
        // Reports run from the step that failed to the general failure of the open, so the cause
        // is in front.
        EXPECT_EQ(m_services.Reports().front(), RecordedReport(row.code));
        EXPECT_EQ(m_services.Reports().back(), RecordedReport(ResourceSystemError::kOpenFailed));
        m_services.ClearReports();
        // Nothing is left behind, and the next open succeeds.
        EXPECT_TRUE(sound.Open(path, true, row.streaming, kAny));
    }
}

TEST_F(QuickTimeSoundEngineTest, AFailedCloseStepIsReportedAndTheSoundIsGoneAllTheSame)
{
    struct Row {
        char const* routine;
        ErrorId code;
    };
    Row const rows[] = {
        { "LoadMovieIntoRam", Codes::kLoadIntoMemoryFailed },
        { "CloseMovieFile", Codes::kCloseFileFailed },
        { "DisposeMovieController", Codes::kDisposeControllerFailed },
    };
    Path const path = Media("tone.wav");
    for (Row const& row : rows) {
        SCOPED_TRACE(row.routine);
        auto sound = std::make_unique<Sound>();
        // In memory and with the file kept open, so that closing has each of the steps named in
        // the rows to go through.
        ASSERT_TRUE(sound->Open(path, true, false, kAny));
        // Set only after the open, which itself uses LoadMovieIntoRam and would otherwise use up
        // the failure. Closing calls that routine too, hence its row.
        plat::test::FailMovieRoutine(row.routine, -36);
        sound.reset();
        ASSERT_GE(m_services.Reports().size(), 2U);
        EXPECT_EQ(m_services.Reports()[0], RecordedReport(row.code));
        EXPECT_EQ(m_services.Reports()[1], RecordedReport(SoundEngineError::kCloseFailed));
        m_services.ClearReports();
        // The system and the engine each keep a list of open sounds, and the sound must leave both
        // even though a step of its closing failed.
        EXPECT_TRUE(m_sounds->OpenSounds().empty());
        EXPECT_TRUE(m_engine->OpenSounds().empty());
    }
}

// A plain test without the sound fixture, so no engine hook is set up and the factory must return
// null and report why.
TEST(QuickTimeSoundEngineFactoryTest, NeedsTheHook)
{
    TestServices services;
    EXPECT_EQ(CreateQuickTimeSoundEngine(nullptr), nullptr);
    EXPECT_TRUE(services.TakeReports({ { Codes::kNoHook } }));
}

}

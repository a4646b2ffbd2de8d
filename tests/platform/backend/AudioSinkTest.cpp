#include "backend/Backend.h"
#include "tests/support/MediaFixture.h"

#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::backend::AudioFormat;
using plat::backend::SampleFormat;
using Ravo::Omk::MediaFixture;

// A producer of 16-bit samples that count up from 1, so that a gap or a repeat shows.
struct CountingProducer {
    std::int16_t next = 1;
    std::size_t pulls = 0;
    std::size_t largestPull = 0;

    plat::backend::AudioPull Pull()
    {
        return [this](std::uint8_t* buffer, std::size_t bytes) {
            ++pulls;
            largestPull = std::max(largestPull, bytes);
            for (std::size_t at = 0; at + 2 <= bytes; at += 2) {
                std::int16_t const sample = next++;
                std::memcpy(buffer + at, &sample, 2);
            }
        };
    }
};

class AudioSinkTest : public MediaFixture {
protected:
    ~AudioSinkTest() override { plat::backend::Current().CloseAudio(); }

    bool Open(AudioFormat const& format) { return plat::backend::Current().OpenAudio(format, producer.Pull()); }
    void Pause(bool paused) { plat::backend::Current().PauseAudio(paused); }

    CountingProducer producer;
};

TEST_F(AudioSinkTest, OpensPausedAndPlaysAtTheClocksPace)
{
    ASSERT_TRUE(Open({ 8000, SampleFormat::S16, 2 }));
    Advance(50ms);
    auto audio = Audio();
    EXPECT_TRUE(audio.open);
    EXPECT_TRUE(audio.paused);
    EXPECT_EQ(audio.rate, 8000);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.bitsPerSample, 16);
    EXPECT_TRUE(audio.bytes.empty());

    Pause(false);
    Advance(100ms);
    EXPECT_EQ(AudioFrames(), 800u);
    auto const samples = Samples16();
    ASSERT_EQ(samples.size(), 1600u);
    for (std::size_t at = 0; at < samples.size(); ++at)
        ASSERT_EQ(samples[at], static_cast<std::int16_t>(at + 1)) << at;
}

TEST_F(AudioSinkTest, UnevenStepsAddUpWithoutDrift)
{
    ASSERT_TRUE(Open({ 44100, SampleFormat::S16, 1 }));
    Pause(false);
    // 3000 steps of a third of a millisecond make one second.
    for (int step = 0; step < 3000; ++step)
        Advance(std::chrono::nanoseconds(step % 3 == 2 ? 333'334 : 333'333));
    EXPECT_EQ(AudioFrames(), 44100u);
    // Sleep moves the virtual clock too.
    Sleep(10);
    EXPECT_EQ(AudioFrames(), 44541u);
}

TEST_F(AudioSinkTest, ALongStepIsPulledInDevicePeriods)
{
    ASSERT_TRUE(Open({ 48000, SampleFormat::S16, 1 }));
    Pause(false);
    Advance(1s);
    EXPECT_EQ(AudioFrames(), 48000u);
    EXPECT_GT(producer.pulls, 1u);
    EXPECT_LE(producer.largestPull, 4096u * 2);
}

TEST_F(AudioSinkTest, PausingStopsThePullsAndResumingGoesOnWhereItStopped)
{
    ASSERT_TRUE(Open({ 1000, SampleFormat::S16, 1 }));
    Pause(false);
    Advance(10ms);
    Pause(true);
    Advance(1s);
    EXPECT_EQ(AudioFrames(), 10u);
    EXPECT_TRUE(Audio().paused);
    Pause(false);
    Advance(5ms);
    auto const samples = Samples16();
    ASSERT_EQ(samples.size(), 15u);
    EXPECT_EQ(samples.back(), 15);
}

TEST_F(AudioSinkTest, ClosingStopsThePullsAndKeepsWhatWasPlayedUntilTheNextOpen)
{
    ASSERT_TRUE(Open({ 1000, SampleFormat::S16, 1 }));
    Pause(false);
    Advance(20ms);
    plat::backend::Current().CloseAudio();
    Advance(20ms);
    auto audio = Audio();
    EXPECT_FALSE(audio.open);
    EXPECT_EQ(audio.bytes.size(), 40u);
    Pause(false);
    Advance(20ms);
    EXPECT_EQ(Audio().bytes.size(), 40u);

    ASSERT_TRUE(Open({ 1000, SampleFormat::S16, 1 }));
    EXPECT_TRUE(Audio().bytes.empty());
}

TEST_F(AudioSinkTest, RefusesASecondSinkAndFormatsItCannotPlay)
{
    struct Case {
        AudioFormat format;
        bool opens;
    };
    Case const cases[] = {
        { { 0, SampleFormat::S16, 2 }, false },
        { { -8000, SampleFormat::S16, 2 }, false },
        { { 400000, SampleFormat::S16, 2 }, false },
        { { 8000, SampleFormat::S16, 0 }, false },
        { { 8000, SampleFormat::S16, 9 }, false },
        { { 8000, SampleFormat::U8, 8 }, true },
        { { 384000, SampleFormat::S16, 1 }, true },
    };
    auto& backend = plat::backend::Current();
    for (auto const& each : cases) {
        EXPECT_EQ(Open(each.format), each.opens) << each.format.rate << " Hz, " << each.format.channels << " channels";
        backend.CloseAudio();
    }
    EXPECT_FALSE(backend.OpenAudio({ 8000, SampleFormat::S16, 1 }, nullptr));
    ASSERT_TRUE(Open({ 8000, SampleFormat::S16, 1 }));
    EXPECT_FALSE(Open({ 8000, SampleFormat::S16, 1 }));
}

TEST_F(AudioSinkTest, AProducerThatGivesNothingPlaysSilence)
{
    auto& backend = plat::backend::Current();
    ASSERT_TRUE(backend.OpenAudio({ 1000, SampleFormat::U8, 2 }, [](std::uint8_t*, std::size_t) { }));
    backend.PauseAudio(false);
    Advance(4ms);
    auto const audio = Audio();
    EXPECT_EQ(audio.bitsPerSample, 8);
    EXPECT_EQ(audio.bytes, std::vector<std::uint8_t>(8, 0x80));
}

TEST_F(AudioSinkTest, AProducerThatSleepsGetsItsDueSoundAfterItReturns)
{
    auto& backend = plat::backend::Current();
    std::size_t pulls = 0;
    ASSERT_TRUE(backend.OpenAudio({ 1000, SampleFormat::U8, 1 }, [&pulls](std::uint8_t*, std::size_t) {
        if (++pulls == 1)
            Sleep(3);
    }));
    backend.PauseAudio(false);
    Advance(2ms);
    // The first pull took 2 frames and slept 3 ms, which the next pull makes up.
    EXPECT_EQ(AudioFrames(), 5u);
    EXPECT_EQ(pulls, 2u);
}

}

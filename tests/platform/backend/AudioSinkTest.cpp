/*
 * Checks how a backend's audio sink asks a producer for sound and where that sound ends up, all on
 * a virtual clock. A test opens the sink with a format and a callback, lifts the initial pause and
 * advances the clock, which makes the sink pull the frames that have come due. The producers write
 * counting values, so comparing the output with the same count shows loss, repetition and
 * reordering. One fixture reads the sound back from memory, the other resets the layer with a
 * device setting before opening and may read a WAV file instead. Both close the sink before their
 * producer goes, because the callback points into it.
 */
#include "backend/Backend.h"
#include "tests/support/MediaFixture.h"
#include "tests/support/TemporaryDrives.h"
#include "tests/support/WavFile.h"

#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::backend::AudioFormat;
using plat::backend::SampleFormat;
using Ravo::Omk::MediaFixture;

// A producer of 16-bit samples that count up from 1, so that a gap or a repeat shows.
struct CountingProducer {
    // Carries on from one pull to the next, so the count is unbroken however the sink divides the
    // sound. After 32767 it goes on at -32768, which the one-second tests at 44100 and 48000 Hz
    // reach.
    std::int16_t next = 1;
    std::size_t pulls = 0;
    // In bytes, not in samples or frames.
    std::size_t largestPull = 0;

    plat::backend::AudioPull Pull()
    {
        // The callback holds a pointer to this object, which must therefore stay in place until
        // the sink is closed.
        return [this](std::uint8_t* buffer, std::size_t bytes) {
            ++pulls;
            largestPull = std::max(largestPull, bytes);
            // Stops before an odd last byte rather than write past the end of the buffer.
            for (std::size_t at = 0; at + 2 <= bytes; at += 2) {
                std::int16_t const sample = next++;
                // Copied bytewise, since a byte buffer promises no alignment for 16-bit access.
                std::memcpy(buffer + at, &sample, 2);
            }
        };
    }
};

class AudioSinkTest : public MediaFixture {
protected:
    // The body of the destructor runs before the members are destroyed, so the sink is closed
    // while the producer it calls still exists.
    ~AudioSinkTest() override { plat::backend::Current().CloseAudio(); }

    bool Open(AudioFormat const& format) { return plat::backend::Current().OpenAudio(format, producer.Pull()); }
    void Pause(bool paused) { plat::backend::Current().PauseAudio(paused); }

    CountingProducer producer;
};

TEST_F(AudioSinkTest, OpensPausedAndPlaysAtTheClocksPace)
{
    ASSERT_TRUE(Open({ 8000, SampleFormat::S16, 2 }));
    // Time that passes while the sink is still paused must give no sound, and must not be made up
    // later.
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
    // 100 ms at 8000 Hz are 800 frames, and two channels make that 1600 samples. The first being 1
    // shows that the paused 50 ms took nothing from the producer.
    EXPECT_EQ(AudioFrames(), 800u);
    auto const samples = Samples16();
    ASSERT_EQ(samples.size(), 1600u);
    for (std::size_t at = 0; at < samples.size(); ++at)
        ASSERT_EQ(samples[at], static_cast<std::int16_t>(at + 1)) << at;
}

// One step is worth 14.7 frames. A sink that dropped the fraction at each step would lose 0.7 *
// 3000 = 2100 frames in the second, so the remainder has to be carried over.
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
    // 10 ms at 44100 Hz add 441 frames to the 44100 before.
    EXPECT_EQ(AudioFrames(), 44541u);
}

TEST_F(AudioSinkTest, ALongStepIsPulledInDevicePeriods)
{
    ASSERT_TRUE(Open({ 48000, SampleFormat::S16, 1 }));
    Pause(false);
    Advance(1s);
    EXPECT_EQ(AudioFrames(), 48000u);
    EXPECT_GT(producer.pulls, 1u);
    // The limit is 4096 frames of 2 bytes each, so the 48000 frames need at least 12 pulls.
    EXPECT_LE(producer.largestPull, 4096u * 2);
}

TEST_F(AudioSinkTest, PausingStopsThePullsAndResumingGoesOnWhereItStopped)
{
    ASSERT_TRUE(Open({ 1000, SampleFormat::S16, 1 }));
    Pause(false);
    Advance(10ms);
    Pause(true);
    // This second is not owed after the pause: 10 frames before it and 5 after it make 15.
    Advance(1s);
    EXPECT_EQ(AudioFrames(), 10u);
    EXPECT_TRUE(Audio().paused);
    Pause(false);
    Advance(5ms);
    auto const samples = Samples16();
    ASSERT_EQ(samples.size(), 15u);
    // Sample 15 in place 15 shows that the producer was not asked for sound that was then thrown
    // away.
    EXPECT_EQ(samples.back(), 15);
}

TEST_F(AudioSinkTest, ClosingStopsThePullsAndKeepsWhatWasPlayedUntilTheNextOpen)
{
    ASSERT_TRUE(Open({ 1000, SampleFormat::S16, 1 }));
    Pause(false);
    Advance(20ms);
    // 20 frames of 2 bytes have been played by now. The 40 bytes stay readable, and neither time
    // nor lifting the pause adds to them while no sink is open.
    plat::backend::Current().CloseAudio();
    Advance(20ms);
    auto audio = Audio();
    EXPECT_FALSE(audio.open);
    EXPECT_EQ(audio.bytes.size(), 40u);
    Pause(false);
    Advance(20ms);
    EXPECT_EQ(Audio().bytes.size(), 40u);

    // Opening again is what clears the capture, so a test must read it before that.
    ASSERT_TRUE(Open({ 1000, SampleFormat::S16, 1 }));
    EXPECT_TRUE(Audio().bytes.empty());
}

TEST_F(AudioSinkTest, RefusesASecondSinkAndFormatsItCannotPlay)
{
    struct Case {
        AudioFormat format;
        bool opens;
    };
    // The last two rows and the refused ones bracket the limits: 384000 Hz opens and 400000 does
    // not, 8 channels open and 9 do not.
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
        // Closes after refused formats too. An open sink would make the next row fail whatever its
        // format.
        backend.CloseAudio();
    }
    // A missing producer is refused even though the format alone would open.
    EXPECT_FALSE(backend.OpenAudio({ 8000, SampleFormat::S16, 1 }, nullptr));
    ASSERT_TRUE(Open({ 8000, SampleFormat::S16, 1 }));
    EXPECT_FALSE(Open({ 8000, SampleFormat::S16, 1 }));
}

TEST_F(AudioSinkTest, AProducerThatGivesNothingPlaysSilence)
{
    auto& backend = plat::backend::Current();
    // The callback leaves the buffer as it finds it, so the sink has to fill it with silence
    // beforehand. For unsigned 8-bit sound that is 0x80, not 0; 4 frames of two channels make 8
    // such bytes.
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
    // Sleep moves the virtual clock in the middle of a pull. The sink must not call the producer
    // again from within, but has to notice the extra time afterwards. Only the first pull sleeps,
    // as a producer that slept each time would keep making more sound due.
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


// A producer whose bytes count up from 1, whatever the format, so that a byte lost or
// written twice shows.
struct ByteCounter {
    // Wraps from 255 to 0, just as First does, so long runs can still be compared.
    std::uint8_t next = 1;
    std::size_t bytes = 0;

    plat::backend::AudioPull Pull()
    {
        return [this](std::uint8_t* buffer, std::size_t size) {
            for (std::size_t at = 0; at < size; ++at)
                buffer[at] = next++;
            bytes += size;
        };
    }
    // Works out the expected bytes from their position instead of running a producer: byte 0 is 1,
    // byte 254 is 255 and byte 255 is 0.
    static std::vector<std::uint8_t> First(std::size_t count)
    {
        std::vector<std::uint8_t> bytes(count);
        for (std::size_t at = 0; at < count; ++at)
            bytes[at] = static_cast<std::uint8_t>(at + 1);
        return bytes;
    }
};

// The headless sink on another device than the memory of the tests: the settings are
// given per test, and the files lie in a fresh folder.
class AudioDeviceTest : public MediaFixture {
protected:
    ~AudioDeviceTest() override { plat::backend::Current().CloseAudio(); }

    // Has to come before Open, since the reset closes a sink that is open and the device is chosen
    // from these settings.
    static void ResetWith(std::string const& settings)
    {
        plat::test::Reset(settings);
        plat::test::UseVirtualClock();
    }
    std::string WavSetting(std::filesystem::path const& file) const
    {
        return "[audio]\ndevice = wav:" + file.string() + "\n";
    }
    bool Open(AudioFormat const& format) { return plat::backend::Current().OpenAudio(format, producer.Pull()); }
    void Pause(bool paused) { plat::backend::Current().PauseAudio(paused); }

    // Declared before the path, because members are initialised in this order and the path is
    // built from the folder's root.
    TemporaryDrives m_folder;
    std::filesystem::path const m_wav = m_folder.Root() / "played.wav";
    ByteCounter producer;
};

TEST_F(AudioDeviceTest, TheWavDeviceWritesWhatWasPlayedAndCountsItInTheHeader)
{
    struct Case {
        AudioFormat format;
        std::size_t frames;
        int bits;
    };
    // 7 frames of 8-bit mono make a data chunk of odd length, which takes a pad byte.
    Case const cases[] = {
        { { 8000, SampleFormat::S16, 2 }, 1200, 16 },
        { { 1000, SampleFormat::U8, 1 }, 7, 8 },
        { { 44100, SampleFormat::S16, 1 }, 44100 * 3 / 2, 16 },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.format.rate);
        ResetWith(WavSetting(m_wav));
        // Starts the count at 1 again for this case. The reset above has closed the earlier sink,
        // so no callback is using the producer now.
        producer = {};
        ASSERT_TRUE(Open(each.format));
        Pause(false);
        // Played for two thirds of the frames, paused a while, then played to the end.
        auto const timeOf = [&](std::size_t frames) {
            // Multiplies before dividing to keep the nanoseconds exact: 4 frames at 1000 Hz give
            // 4,000,000. The product for 44100 frames is beyond 32 bits and relies on a 64-bit
            // size_t.
            return std::chrono::nanoseconds(frames * 1'000'000'000 / static_cast<std::size_t>(each.format.rate));
        };
        // The division rounds down, so 7 frames split into 4 and 3. The second part is taken as
        // the remainder below, which makes the two add up to the whole.
        Advance(timeOf(each.frames * 2 / 3));
        auto const frameBytes = static_cast<std::size_t>(each.format.channels * each.bits / 8);
        // The file can be read while it grows.
        auto const growing = ReadWavFile(m_wav);
        ASSERT_TRUE(growing);
        // The size in the header already matches here, so it is kept up to date during playback
        // and not just filled in on closing.
        EXPECT_EQ(growing->dataSize, each.frames * 2 / 3 * frameBytes);
        EXPECT_EQ(growing->data, ByteCounter::First(each.frames * 2 / 3 * frameBytes));
        Pause(true);
        Advance(1s);
        Pause(false);
        Advance(timeOf(each.frames - each.frames * 2 / 3));
        plat::backend::Current().CloseAudio();
        // Sound that goes to the file is not captured in memory as well.
        EXPECT_TRUE(Audio().bytes.empty());

        auto const dataBytes = each.frames * frameBytes;
        EXPECT_EQ(producer.bytes, dataBytes);
        auto const file = ReadWavFile(m_wav);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->formatTag, 1);
        EXPECT_EQ(file->channels, each.format.channels);
        EXPECT_EQ(file->rate, static_cast<std::uint32_t>(each.format.rate));
        EXPECT_EQ(file->bytesPerSecond, each.format.rate * frameBytes);
        EXPECT_EQ(file->blockAlign, frameBytes);
        EXPECT_EQ(file->bitsPerSample, each.bits);
        EXPECT_EQ(file->dataSize, dataBytes);
        // For the 7-byte case the file has 44 + 7 + 1 = 52 bytes. The pad byte counts in the RIFF
        // size, 44, but not in the data size, which stays 7.
        EXPECT_EQ(file->fileBytes, 44 + dataBytes + dataBytes % 2);
        EXPECT_EQ(file->riffSize, file->fileBytes - 8);
        EXPECT_EQ(file->data, ByteCounter::First(dataBytes));
    }
}

TEST_F(AudioDeviceTest, TheWavFileReplacesALinkOrFileWithoutFollowingIt)
{
    auto const kept = m_folder.Root() / "kept.txt";
    WriteTestFile(kept, "kept");
    std::filesystem::create_symlink(kept, m_wav);
    auto const older = m_folder.Root() / "older.wav";
    // Much longer than the new sound, so old content left behind the new data would show in the
    // file's size.
    WriteTestFile(older, std::string(10000, 'x'));
    for (auto const& path : { m_wav, older }) {
        SCOPED_TRACE(path.string());
        ResetWith(WavSetting(path));
        producer = {};
        ASSERT_TRUE(Open({ 1000, SampleFormat::S16, 1 }));
        Pause(false);
        Advance(10ms);
        // A reset of the layer closes the sink, and with it the file.
        plat::test::Reset();
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        auto const file = ReadWavFile(path);
        ASSERT_TRUE(file);
        // 10 frames of 2 bytes after a 44-byte header.
        EXPECT_EQ(file->fileBytes, 64u);
        EXPECT_EQ(file->data, ByteCounter::First(20));
    }
    // Had the sink written through the link, this text would be gone.
    EXPECT_EQ(ReadTestFile(kept), "kept");
}

TEST_F(AudioDeviceTest, AWavFileThatCannotBeMadeLeavesTheSinkClosed)
{
    ResetWith(WavSetting(m_folder.Root() / "missing" / "played.wav"));
    // The open fails as a whole: the sink neither creates the missing folder nor falls back to
    // capturing in memory.
    EXPECT_FALSE(Open({ 8000, SampleFormat::S16, 2 }));
    EXPECT_FALSE(Audio().open);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Root() / "missing"));
}

TEST_F(AudioDeviceTest, TheSettingOrATestChoosesWhereTheSoundGoes)
{
    struct Case {
        std::string settings;
        // None: the test leaves the setting's choice.
        std::optional<std::string> chosen;
        bool kept;
        bool written;
    };
    std::string const wav = WavSetting(m_wav);
    // The device name is matched without regard to case. An unknown name, or "wav:" without a
    // path, leaves the sound in memory, and a device chosen by the test wins over the one in the
    // settings.
    Case const cases[] = {
        { "", std::nullopt, true, false },
        { "[audio]\ndevice = null\n", std::nullopt, false, false },
        { "[audio]\ndevice = NULL\n", std::nullopt, false, false },
        { "[audio]\ndevice = speakers\n", std::nullopt, true, false },
        { "[audio]\ndevice = wav:\n", std::nullopt, true, false },
        { wav, std::nullopt, false, true },
        { "", "null", false, false },
        { wav, "null", false, false },
        { wav, "", true, false },
        { "", "wav:" + m_wav.string(), false, true },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.settings + " / " + each.chosen.value_or("(none)"));
        // A file left by an earlier case would otherwise pass for one written by this case.
        std::filesystem::remove(m_wav);
        ResetWith(each.settings);
        // Chosen after the reset and before Open, the point at which the device starts to matter.
        if (each.chosen)
            plat::test::UseAudioDevice(*each.chosen);
        producer = {};
        ASSERT_TRUE(Open({ 1000, SampleFormat::U8, 2 }));
        Pause(false);
        Advance(5ms);
        // Every device drains at the clock's pace.
        EXPECT_EQ(producer.bytes, 10u);
        // 5 frames of two 8-bit channels are 10 bytes. The producer is asked for them even where
        // the device discards them.
        EXPECT_EQ(Audio().bytes.size(), each.kept ? 10u : 0u);
        plat::backend::Current().CloseAudio();
        EXPECT_EQ(std::filesystem::exists(m_wav), each.written);
    }
}

}

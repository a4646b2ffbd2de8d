#include "controls/SoundControl.h"

#include "framework/media/Sound.h"
#include "framework/media/SoundSystem.h"
#include "tests/controls/MediaScreenTest.h"

#include <plat/test.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using Ravo::Omk::String;

namespace {

constexpr std::uint32_t kMilliseconds = 2;
// ffmpeg's sine source plays at an eighth of full scale.
constexpr int kFullPeak = 32767 / 8;

class SoundControlTest : public MediaScreenTest {
protected:
    ~SoundControlTest() override { m_control.reset(); }

    // The control of the section under the watching screen; false when its Init fails.
    bool Make(char const* section)
    {
        m_control.reset(dynamic_cast<SoundControl*>(CreateSoundControl(String(section), &m_screen, Sections())));
        return m_control != nullptr;
    }

    bool Send(char const* text) { return m_control->HandleMessage(MessageOf(text), nullptr); }

    // Moves the clock on in steps of 20 ms, ticking the control after each.
    void Run(std::chrono::milliseconds duration)
    {
        for (auto run = 0ms; run < duration; run += 20ms) {
            plat::test::AdvanceClock(20ms);
            m_control->GetSound()->Idle();
            m_control->Tick();
        }
    }

    // The largest sample of the last 20 ms of captured sound.
    static int RecentPeak()
    {
        plat::test::CapturedAudio const audio = plat::test::Audio();
        if (audio.bitsPerSample != 16)
            return -1;
        std::size_t const samples = audio.bytes.size() / 2;
        std::size_t const recent = std::min(samples, std::size_t(audio.rate / 50 * audio.channels));
        int peak = 0;
        for (std::size_t i = samples - recent; i < samples; ++i) {
            std::int16_t sample = 0;
            std::memcpy(&sample, &audio.bytes[i * 2], 2);
            peak = std::max(peak, std::abs(int(sample)));
        }
        return peak;
    }

    std::size_t OpenSounds() { return m_application->GetSoundSystem()->OpenSounds().size(); }

    std::unique_ptr<SoundControl> m_control;
};

TEST_F(SoundControlTest, AFadeTakesTheNearestVolumeAtEachTickRisingAndFalling)
{
    Start("[Music]\r\nSound = tone3s.wav\r\n\r\n");
    ASSERT_TRUE(Make("Music"));
    ASSERT_TRUE(Send("Play"));
    struct Row {
        char const* message;
        int from;
        int to;
    };
    for (Row const& row : { Row { "Fade(0, 255, 2000)", 0, 255 }, Row { "Fade(255, 0, 2000)", 255, 0 } }) {
        SCOPED_TRACE(row.message);
        m_screen.Clear();
        ASSERT_TRUE(Send(row.message));
        EXPECT_EQ(m_control->GetVolume(), std::uint32_t(row.from));
        for (int t = 100; t < 2000; t += 100) {
            Run(100ms);
            // The whole expression rounded, halves upward: at 100 ms the falling fade is
            // at 242.25, so 242 (rounding the change alone would give 243).
            auto const expected = std::uint32_t(std::floor(row.from + (row.to - row.from) * t / 2000.0 + 0.5));
            EXPECT_EQ(m_control->GetVolume(), expected) << t;
            EXPECT_EQ(m_control->GetSound()->Volume(), expected) << t;
            EXPECT_EQ(Count("FadeAtEnd"), 0) << t;
            // The sound heard over the last 20 ms follows the volume.
            if (t % 500 == 0) {
                EXPECT_NEAR(RecentPeak(), kFullPeak * int(expected) / 255, kFullPeak / 20 + 1) << t;
            }
        }
        Run(100ms);
        EXPECT_EQ(m_control->GetVolume(), std::uint32_t(row.to));
        EXPECT_EQ(Count("FadeAtEnd"), 1);
        Send("ToBeginning");
    }
    // At volume 0 the sound plays on silently in the captured output.
    Run(100ms);
    EXPECT_TRUE(m_control->IsPlaying());
    plat::test::CapturedAudio const audio = plat::test::Audio();
    std::size_t const tail = std::size_t(audio.rate / 50 * audio.channels * audio.bitsPerSample / 8);
    ASSERT_GT(audio.bytes.size(), tail);
    bool silent = true;
    for (std::size_t at = audio.bytes.size() - tail; at < audio.bytes.size(); ++at)
        silent = silent && audio.bytes[at] == 0;
    EXPECT_TRUE(silent);
}

TEST_F(SoundControlTest, FadeOutStopsAndRewindsWithoutAtEndAndClearCancelsAFade)
{
    Start("[Music]\r\nSound = tone3s.wav\r\n\r\n");
    ASSERT_TRUE(Make("Music"));
    ASSERT_TRUE(Send("Play"));
    Run(500ms);
    ASSERT_TRUE(Send("FadeOut"));
    Run(1100ms);
    EXPECT_FALSE(m_control->IsPlaying());
    EXPECT_TRUE(m_control->GetSound()->IsAtStart());
    EXPECT_EQ(m_control->GetVolume(), 0u);
    EXPECT_TRUE(m_screen.Took({ "FadeAtEnd" }));
    // Played again it is silent until a volume is set, and plays to its end once.
    ASSERT_TRUE(Send("Play"));
    EXPECT_EQ(m_control->GetSound()->Volume(), 0);
    ASSERT_TRUE(Send("Volume(300)"));
    EXPECT_EQ(m_control->GetVolume(), 255u);
    Run(3200ms);
    EXPECT_TRUE(m_screen.Took({ "AtEnd" }));
    EXPECT_TRUE(m_control->GetSound()->IsAtStart());

    // FadeOut(0) silences at once and plays on.
    ASSERT_TRUE(Send("Play"));
    ASSERT_TRUE(Send("FadeOut(0)"));
    EXPECT_TRUE(m_screen.Took({ "FadeAtEnd" }));
    EXPECT_TRUE(m_control->IsPlaying());

    ASSERT_TRUE(Send("Fade(0, 255, 1000)"));
    Run(200ms);
    ASSERT_TRUE(Send("Clear"));
    EXPECT_EQ(m_control->GetSound(), nullptr);
    EXPECT_EQ(OpenSounds(), 0u);
    ASSERT_TRUE(Send("Sound(tone1s.wav)"));
    std::uint32_t const volume = m_control->GetVolume();
    Run(1000ms);
    EXPECT_EQ(m_control->GetVolume(), volume);
    EXPECT_TRUE(m_screen.Took({}));
}

TEST_F(SoundControlTest, FilesAreAppendedIntoOneSoundWhoseDurationGoesIntoAVariable)
{
    Start("[Music]\r\nSound = tone1s.wav, tone3s.wav\r\n\r\n[Broken]\r\nSound = tone1s.wav\r\nSound = missing.wav\r\n\r\n");
    EXPECT_FALSE(Make("Broken"));
    EXPECT_EQ(OpenSounds(), 0u);
    ASSERT_TRUE(Make("Music"));
    EXPECT_EQ(m_control->GetSound()->GetDuration(kMilliseconds), 4000u);
    String value;
    struct Row {
        char const* message;
        bool result;
        char const* value;
    };
    for (Row const& row : { Row { "GetDuration(Len(Music))", true, "4000" }, Row { "GetDuration", true, "4000" },
             Row { "GetDuration(\"\")", false, "4000" }, Row { "Clear", true, "4000" },
             Row { "Volume(100)", false, "4000" }, Row { "GetDuration(Len(Music))", true, "0" } }) {
        EXPECT_EQ(Send(row.message), row.result) << row.message;
        ASSERT_TRUE(m_screen.GetVar(String("Music"), String("Len"), value));
        EXPECT_EQ(std::string(value.CStr()), row.value) << row.message;
    }
    // The stored volume stayed while no sound was loaded.
    EXPECT_EQ(m_control->GetVolume(), 255u);
    EXPECT_FALSE(Send("Play"));
}

}

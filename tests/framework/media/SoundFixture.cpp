/*
 * Prepares the movie services for a test, feeds them virtual time and measures what the sink
 * captured. A test copies a sound in with Media, opens and plays it, runs PlayFor and then asks
 * Level or Onset, which both read the capture through Left. Seconds become sample indexes by way
 * of kRate, so the results hold only for 16-bit stereo at that rate, which Left checks.
 */
#include "tests/framework/media/SoundFixture.h"

#include "framework/media/QuickTimeEngineHook.h"
#include "tests/support/WindowMessages.h"

#include <plat/test.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace Ravo::Omk {

namespace {

constexpr char const* kWindowClass = "SoundFixtureWindow";

}

MovieServicesTest::MovieServicesTest()
{
    // PlayFor moves this clock by hand, so the played time does not depend on the speed of the
    // machine.
    plat::test::UseVirtualClock();
    RegisterPlainWindowClass(kWindowClass);
    m_window = CreateWindowExA(0, kWindowClass, "Sound", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(m_window, nullptr);
}

MovieServicesTest::~MovieServicesTest()
{
    // A hook that a test left goes before its window.
    if (QuickTimeEngineHook::Instance())
        DestroyQuickTimeEngineHook();
    if (m_window)
        DestroyWindow(m_window);
}

SoundFixture::SoundFixture()
{
    EXPECT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, nullptr));
    m_sounds = CreateSoundSystem(nullptr);
    m_engine = CreateQuickTimeSoundEngine(nullptr);
    EXPECT_NE(m_engine, nullptr);
    // An EXPECT does not leave the constructor, so both pointers are tested before they are used.
    if (m_sounds && m_engine) {
        EXPECT_TRUE(m_sounds->AddEngine(m_engine));
    }
    m_services.SetSoundSystem(m_sounds);
}

SoundFixture::~SoundFixture()
{
    // The engines go before the hook, as at the application's shut-down.
    if (m_sounds)
        DestroyResourceSystem(m_sounds);
    // The services would otherwise keep a pointer to the destroyed system.
    m_services.SetSoundSystem(nullptr);
}

Path MovieServicesTest::Media(std::string const& name, std::string const& as)
{
    auto const target = as.empty() ? name : as;
    fs::copy_file(fs::path(VORLUND_MOVIE_MEDIA) / name, m_c / target, fs::copy_options::overwrite_existing);
    return ParsedPath(("HD0:/" + target).c_str());
}

void MovieServicesTest::PlayFor(std::chrono::milliseconds duration)
{
    using namespace std::chrono_literals;
    // A duration that is no multiple of 20 ms is rounded up: 50 ms takes three steps and moves the
    // clock by 60 ms.
    for (auto played = 0ms; played < duration; played += 20ms) {
        QuickTimeEngineHook::Idle();
        plat::test::AdvanceClock(20ms);
    }
}

std::vector<std::int16_t> MovieServicesTest::Left()
{
    auto const audio = plat::test::Audio();
    if (audio.bytes.empty())
        return {};
    EXPECT_EQ(audio.rate, kRate);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.bitsPerSample, 16);
    // A frame has 4 bytes, the left sample first, so 4 * i skips the right one. The division drops
    // an incomplete last frame.
    std::vector<std::int16_t> left(audio.bytes.size() / 4);
    for (std::size_t i = 0; i < left.size(); ++i)
        std::memcpy(&left[i], audio.bytes.data() + 4 * i, 2);
    return left;
}

double MovieServicesTest::Level(double fromSeconds, double toSeconds)
{
    return LevelOf(Left(), fromSeconds, toSeconds);
}

double MovieServicesTest::LevelOf(std::vector<std::int16_t> const& left, double fromSeconds, double toSeconds)
{
    auto const from = static_cast<std::size_t>(fromSeconds * kRate);
    auto const to = std::min(left.size(), static_cast<std::size_t>(toSeconds * kRate));
    // This also catches a start past the end of the capture. Captured silence gives 0, so -1
    // cannot be mistaken for a level.
    if (from >= to)
        return -1;
    double sum = 0;
    for (auto i = from; i < to; ++i)
        sum += double(left[i]) * left[i];
    return std::sqrt(sum / double(to - from));
}

double MovieServicesTest::Onset(double fromSeconds, int threshold)
{
    auto const left = Left();
    for (auto i = static_cast<std::size_t>(fromSeconds * kRate); i < left.size(); ++i) {
        if (std::abs(int(left[i])) > threshold)
            return double(i) / kRate;
    }
    return -1;
}

}

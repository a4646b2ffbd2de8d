/*
 * Checks the fixture's helpers on their own, so that other tests can rely on them: windows get the
 * client size asked for, the clock moves by the exact step, and captured sound is counted in
 * frames and read as samples.
 */
#include "backend/Backend.h"
#include "tests/support/MediaFixture.h"

#include <win32/mmsystem.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

using namespace std::chrono_literals;
using plat::backend::SampleFormat;
using Ravo::Omk::MediaFixture;

TEST_F(MediaFixture, MakesVisibleWindowsOfTheClientSizeOnTheVirtualClock)
{
    HWND const window = MakeWindow(320, 200);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT client {};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    // The test compares a difference, so the value the clock starts at does not matter.
    DWORD const start = timeGetTime();
    Advance(1500ms);
    EXPECT_EQ(timeGetTime() - start, 1500u);
    EXPECT_EQ(Frame(window).presents, 0u);
}

TEST_F(MediaFixture, ReadsTheCapturedSoundAsFramesAndSamples)
{
    auto& backend = plat::backend::Current();
    // Starts below zero to show that samples are read as signed; 3 stereo frames take the six
    // values from -3 to 2.
    std::int16_t next = -3;
    ASSERT_TRUE(backend.OpenAudio({ 1000, SampleFormat::S16, 2 }, [&next](std::uint8_t* buffer, std::size_t bytes) {
        for (std::size_t at = 0; at + 2 <= bytes; at += 2, ++next)
            std::memcpy(buffer + at, &next, 2);
    }));
    backend.PauseAudio(false);
    Advance(3ms);
    EXPECT_EQ(AudioFrames(), 3u);
    EXPECT_EQ(Samples16(), (std::vector<std::int16_t> { -3, -2, -1, 0, 1, 2 }));
    backend.CloseAudio();

    ASSERT_TRUE(backend.OpenAudio({ 1000, SampleFormat::U8, 1 }, [](std::uint8_t*, std::size_t) { }));
    backend.PauseAudio(false);
    Advance(2ms);
    EXPECT_EQ(AudioFrames(), 2u);
    // 8-bit sound gives no 16-bit samples, though its frames are still counted.
    EXPECT_TRUE(Samples16().empty());
    backend.CloseAudio();
}

}

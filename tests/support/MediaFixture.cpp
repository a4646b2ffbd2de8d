/*
 * Forwards to the plat::test hooks and turns the captured audio bytes into samples and frame
 * counts.
 */
#include "tests/support/MediaFixture.h"

#include "tests/support/WindowMessages.h"

#include <cstring>

namespace Ravo::Omk {

namespace {

constexpr char const* kClassName = "MediaFixtureWindow";

}

MediaFixture::MediaFixture(std::string const& settings)
{
    // Reset comes first, so that the clock choice and the window class land in the fresh layer.
    plat::test::Reset(settings);
    plat::test::UseVirtualClock();
    RegisterPlainWindowClass(kClassName);
}

HWND MediaFixture::MakeWindow(int width, int height)
{
    HWND const window = CreateWindowExA(0, kClassName, "Media", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    // Not fatal: the test goes on and receives the null handle.
    EXPECT_NE(window, nullptr);
    return window;
}

void MediaFixture::Advance(std::chrono::nanoseconds elapsed)
{
    plat::test::AdvanceClock(elapsed);
}

plat::test::PresentedFrame MediaFixture::Frame(HWND window) const
{
    return plat::test::Frame(window);
}

plat::test::CapturedAudio MediaFixture::Audio() const
{
    return plat::test::Audio();
}

std::vector<std::int16_t> MediaFixture::Samples16() const
{
    auto const audio = Audio();
    if (audio.bitsPerSample != 16)
        return {};
    // The division drops an odd last byte.
    std::vector<std::int16_t> samples(audio.bytes.size() / 2);
    std::memcpy(samples.data(), audio.bytes.data(), samples.size() * 2);
    return samples;
}

std::size_t MediaFixture::AudioFrames() const
{
    auto const audio = Audio();
    auto const frameBytes = static_cast<std::size_t>(audio.channels * audio.bitsPerSample / 8);
    // Stereo 16-bit sound has 2 * 16 / 8 = 4 bytes a frame, so 400 bytes are 100 frames; a frame
    // size of 0 gives 0 instead of a division by zero.
    return frameBytes == 0 ? 0 : audio.bytes.size() / frameBytes;
}

}

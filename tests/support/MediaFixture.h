#pragma once
// A fresh platform layer on the virtual clock with the headless backend, for tests of
// what is shown and played: it makes windows, moves the clock, and reads back each
// window's presented frame and the sound the audio sink pulled.

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Ravo::Omk {

class MediaFixture : public ::testing::Test {
protected:
    // The settings of the platform layer; the virtual clock is turned on in any case.
    explicit MediaFixture(std::string const& settings = {});

    // A visible top-level window without a frame, its client area the given size.
    HWND MakeWindow(int width, int height);
    // Moves the virtual clock on; the audio sink pulls what is due.
    void Advance(std::chrono::nanoseconds elapsed);

    // The window's last presented client image, ARGB8888.
    plat::test::PresentedFrame Frame(HWND window) const;
    // The sound pulled since the sink was opened, and its format.
    plat::test::CapturedAudio Audio() const;
    // The pulled sound as 16-bit samples, channels interleaved; empty for 8-bit sound.
    std::vector<std::int16_t> Samples16() const;
    // How many frames (one sample of each channel) the sink pulled.
    std::size_t AudioFrames() const;
};

}

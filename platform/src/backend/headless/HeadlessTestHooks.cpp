// The test levers that read what the headless backend shows and plays, and that script
// its keyboard and mouse.

#include "backend/headless/HeadlessBackend.h"

#include <plat/test.h>

namespace plat::test {

// The pixels are copied, so the result stays as it was when later images are presented. A window
// without a frame, or another backend in use, gives an empty result; a frame with 0 presents comes
// from a full-screen change alone.
PresentedFrame Frame(HWND window)
{
    auto const* headless = backend::CurrentHeadless();
    auto const* frame = headless == nullptr ? nullptr : headless->Frame(window);
    if (frame == nullptr)
        return {};
    return PresentedFrame { .width = frame->width,
        .height = frame->height,
        .pixels = frame->pixels,
        .presents = frame->presents,
        .fullScreen = frame->fullScreen.cx > 0,
        .logicalWidth = frame->fullScreen.cx,
        .logicalHeight = frame->fullScreen.cy };
}

std::vector<std::pair<std::string, HWND>> WindowSystemCalls()
{
    auto const* headless = backend::CurrentHeadless();
    return headless == nullptr ? std::vector<std::pair<std::string, HWND>> {} : headless->WindowCalls();
}

bool CursorVisible()
{
    auto const* headless = backend::CurrentHeadless();
    // Without the headless backend the answer is true, which is also that backend's starting
    // state.
    return headless == nullptr || headless->CursorVisible();
}

bool KeptAwake()
{
    auto const* headless = backend::CurrentHeadless();
    return headless != nullptr && headless->KeptAwake();
}

bool MouseCaptured()
{
    auto const* headless = backend::CurrentHeadless();
    return headless != nullptr && headless->MouseCaptured();
}

CapturedAudio Audio()
{
    auto* headless = backend::CurrentHeadless();
    if (headless == nullptr)
        return {};
    auto& audio = headless->Audio();
    // Pulls the sound due by now first, so that the bytes reach up to the current clock time. A
    // paused or closed sink is left as it is.
    audio.Drain();
    auto const& format = audio.Format();
    return CapturedAudio { .open = audio.IsOpen(),
        .paused = audio.IsPaused(),
        .rate = format.rate,
        .channels = format.channels,
        .bitsPerSample = format.channels == 0 ? 0 : format.sample == backend::SampleFormat::U8 ? 8 : 16,
        .bytes = audio.Captured() };
}

// Takes effect at the next open; a sink already open keeps its device.
void UseAudioDevice(std::string const& device)
{
    if (auto* headless = backend::CurrentHeadless())
        headless->Audio().UseDevice(device);
}

// Joins the queue behind any answers from the settings that are still unused.
void QueueMessageBoxAnswer(int answer)
{
    if (auto* headless = backend::CurrentHeadless())
        headless->QueueMessageBoxAnswer(answer);
}

void FailAudioOpen(int count)
{
    if (auto* headless = backend::CurrentHeadless())
        headless->Audio().FailOpens(count);
}

void HoldKey(unsigned keyNumber, bool down)
{
    // The bound is the size of the key array. 0x80 marks a held key, as in the SDL backend's
    // ReadKeys.
    if (auto* headless = backend::CurrentHeadless(); headless != nullptr && keyNumber < 256)
        headless->Devices().keys[keyNumber] = down ? 0x80 : 0;
}

// Movement adds up over several calls until ReadMouse takes it. A notch is 120 units, so 2 notches
// add 240.
void MoveMouse(int dx, int dy, int wheelNotches)
{
    if (auto* headless = backend::CurrentHeadless()) {
        auto& mouse = headless->Devices().mouse;
        mouse.dx += dx;
        mouse.dy += dy;
        mouse.wheel += wheelNotches * 120;
    }
}

// Counts from 0, in the SDL backend's reading order of left, right, middle and first extra button,
// unlike the numbers of MouseButton.
void HoldMouseButton(int button, bool down)
{
    if (auto* headless = backend::CurrentHeadless(); headless != nullptr && button >= 0 && button < 4)
        headless->Devices().mouse.buttons[button] = down;
}

}

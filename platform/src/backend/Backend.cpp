/*
 * Owns the one selected backend, which the first Current() makes and a reset drops, so a reference
 * from Current() must not be kept across a reset. Around it stand the helpers for client images,
 * audio formats, injected events and the desktop setting. SetThreadExecutionState keeps its own
 * state here and passes the wish to stay awake on to the selected backend.
 */
#include "backend/Backend.h"

#include "core/Settings.h"

#include <win32/kernel.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::backend {

namespace {

std::unique_ptr<Backend>& Selected()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

bool const s_registered = (RegisterReset([] { Selected().reset(); }), true);

}

bool Backend::DeliverInjected(EventSink deliver)
{
    if (m_injected.empty())
        return false;
    // Off the queue before delivery: the messages it sends may inject again.
    auto const event = m_injected.front();
    // The event was copied, since the pop destroys the queue's element while deliver takes a
    // reference.
    m_injected.pop_front();
    deliver(event);
    return true;
}

int BytesPerPixel(PixelLayout layout)
{
    return layout == PixelLayout::Argb8888 || layout == PixelLayout::Xrgb8888 ? 4 : 2;
}

std::uint32_t Argb8888At(ClientImage const& image, int x, int y)
{
    // The coordinates are not checked, so callers keep them inside the image. Rows are stepped by
    // pitch because they may be padded.
    auto const* row = static_cast<std::uint8_t const*>(image.pixels) + static_cast<std::size_t>(y) * image.pitch;
    if (BytesPerPixel(image.layout) == 4) {
        std::uint32_t pixel = 0;
        // Copied rather than cast, as the pixel address need not be aligned.
        std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, 4);
        return image.layout == PixelLayout::Xrgb8888 ? pixel | 0xFF000000u : pixel;
    }
    std::uint16_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 2, 2);
    // Each channel widened by repeating its high bits, so that full stays full.
    auto const widen = [](unsigned value, int bits) { return (value << (8 - bits)) | (value >> (2 * bits - 8)); };
    // Red starts at bit 11 with six green bits and at bit 10 with five. Widening 5-bit 16 gives
    // 128 | 4 = 132, and 31 gives 255.
    unsigned const greenBits = image.layout == PixelLayout::Rgb565 ? 6 : 5;
    unsigned const red = widen((pixel >> (5 + greenBits)) & 0x1F, 5);
    unsigned const green = widen((pixel >> 5) & ((1u << greenBits) - 1), static_cast<int>(greenBits));
    unsigned const blue = widen(pixel & 0x1F, 5);
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

RECT ClipToImage(RECT const& rect, ClientImage const& image)
{
    RECT const clipped { std::max(rect.left, LONG { 0 }), std::max(rect.top, LONG { 0 }), std::min(rect.right, LONG { image.width }),
        std::min(rect.bottom, LONG { image.height }) };
    // A rectangle wholly outside comes out inverted, such as left 700 and right 640 in an image
    // 640 wide; it becomes all zeros instead.
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
        return RECT {};
    return clipped;
}

int BytesPerFrame(AudioFormat const& format)
{
    return (format.sample == SampleFormat::U8 ? 1 : 2) * format.channels;
}

bool IsValid(AudioFormat const& format)
{
    return format.rate >= 1 && format.rate <= 384000 && format.channels >= 1 && format.channels <= 8;
}

std::uint8_t SilenceOf(SampleFormat sample)
{
    return sample == SampleFormat::U8 ? 0x80 : 0x00;
}

DisplayMode DesktopSetting(DisplayMode fallback)
{
    auto const text = Settings::Current().Get("display", "desktop");
    DisplayMode mode;
    char extra = 0;
    // The final %c catches trailing text: "640x480x16" converts 3 fields, "640x480x16b" 4 and
    // "640x480" 2, and only 3 is accepted.
    if (text.empty() || std::sscanf(text.c_str(), "%dx%dx%d%c", &mode.width, &mode.height, &mode.bits, &extra) != 3
        || mode.width <= 0 || mode.height <= 0 || mode.bits <= 0) {
        if (!text.empty())
            std::fprintf(stderr, "platform: bad [display] desktop '%s'\n", text.c_str());
        return fallback;
    }
    return mode;
}

Backend& Current()
{
    auto& backend = Selected();
    if (!backend)
        backend = ChooseBackend();
    return *backend;
}

}

namespace {

EXECUTION_STATE s_continuousState = ES_CONTINUOUS;

bool const s_resetRegistered = (plat::RegisterReset([] { s_continuousState = ES_CONTINUOUS; }), true);

}

EXECUTION_STATE WINAPI SetThreadExecutionState(EXECUTION_STATE flags)
{
    // Refused before anything changes. The 0 is distinct from success, because the stored state
    // has ES_CONTINUOUS set at all times.
    if ((flags & ~(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED)) != 0)
        return 0;
    EXECUTION_STATE const previous = s_continuousState;
    // Without ES_CONTINUOUS the call changes nothing and just reports the state. ES_CONTINUOUS
    // alone ends an earlier request, as KeepAwake then gets false.
    if (flags & ES_CONTINUOUS) {
        s_continuousState = flags;
        plat::backend::Current().KeepAwake((flags & (ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED)) != 0);
    }
    return previous;
}

/*
 * Plays the part of a window system in memory: presented images are copied into one frame per
 * window, and sound is pulled by clock time instead of by a sound card. The sink has to be opened
 * and then unpaused before it pulls; after that, clock advances and the message pump both lead to
 * Drain, which compares the frames due since playing began with those pulled so far. Keys, mouse
 * state and message box answers are read from members that tests or settings fill.
 */
#include "backend/headless/HeadlessBackend.h"

#include "clock/Clock.h"
#include "core/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace plat::backend {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
// The most frames one pull asks for, as a device asks for one period at a time.
constexpr std::uint64_t kFramesPerPull = 4096;

// The frames a sink at the rate plays in the time, without overflow for long runs.
std::uint64_t FramesIn(std::uint64_t nanoseconds, int rate)
{
    // Whole seconds and the remainder are scaled apart, so no product grows with the full run time
    // in nanoseconds. At 22050 Hz, 1.5 s gives 22050 + 500000000 * 22050 / 1000000000 = 33075
    // frames; a part of a frame is rounded down.
    auto const perSecond = static_cast<std::uint64_t>(rate);
    return nanoseconds / kNanosecondsPerSecond * perSecond + nanoseconds % kNanosecondsPerSecond * perSecond / kNanosecondsPerSecond;
}

}

AudioDevice AudioDevice::FromSetting(std::string const& text)
{
    AudioDevice device;
    // Kept only under test: a program's long headless run would hold all its sound.
    device.kind = TestRun() ? Kind::Capture : Kind::Null;
    constexpr std::string_view kWav = "wav:";
    if (text.empty())
        return device;
    // The prefix is matched without regard to case, but the path keeps its own: "WAV:/tmp/A.wav"
    // gives "/tmp/A.wav". A bare "wav:" without a path counts as unknown and leaves the default
    // device.
    if (EqualNoCase(text, "null")) {
        device.kind = Kind::Null;
    } else if (text.size() > kWav.size() && EqualNoCase(std::string_view(text).substr(0, kWav.size()), kWav)) {
        device.kind = Kind::Wav;
        device.file = text.substr(kWav.size());
    } else {
        std::fprintf(stderr, "platform: unknown audio device '%s'\n", text.c_str());
    }
    return device;
}

HeadlessAudio::HeadlessAudio()
{
    // The listener is registered under this object's address and captures it, so the destructor
    // must remove it before the members go.
    clock::AddAdvanceListener(this, [this] { Drain(); });
}

HeadlessAudio::~HeadlessAudio()
{
    clock::RemoveAdvanceListener(this);
    Close();
}

bool HeadlessAudio::Open(AudioFormat const& format, AudioPull pull, std::string& why)
{
    if (m_open) {
        why = "the sound device is open already";
        return false;
    }
    if (!IsValid(format) || !pull) {
        why = "the sound format is not valid";
        return false;
    }
    // Counted down after the checks above, so an open refused for its format or for an open device
    // does not use up one of the failures asked for.
    if (m_failOpens > 0) {
        --m_failOpens;
        why = "the sound device failed (a test's lever)";
        return false;
    }
    auto const device = AudioDevice::FromSetting(m_chosen ? *m_chosen : Settings::Current().Get("audio", "device"));
    // The members below change after the WAV file is open, so a failure here leaves the sink
    // closed.
    if (device.kind == AudioDevice::Kind::Wav && !m_wav.Open(device.file, format, why))
        return false;
    m_device = device.kind;
    m_open = true;
    m_paused = true;
    m_format = format;
    m_pull = std::move(pull);
    m_captured.clear();
    return true;
}

void HeadlessAudio::Pause(bool paused)
{
    // A repeated unpause must not reach the lines below: it would reset the start and drop sound
    // that is due but not yet pulled.
    if (!m_open || paused == m_paused)
        return;
    if (paused) {
        // Has to run while m_paused is still false, since Drain does nothing on a paused sink.
        Drain();
    } else {
        // Playing counts from here, so the time spent paused is not owed as sound.
        m_start = clock::Now();
        m_pulled = 0;
    }
    m_paused = paused;
}

// The captured bytes stay readable after closing; the next successful Open clears them.
void HeadlessAudio::Close()
{
    m_open = false;
    m_paused = true;
    m_pull = nullptr;
    m_wav.Close();
}

void HeadlessAudio::Drain()
{
    // A producer that sleeps on the virtual clock comes back here; it gets its due sound
    // when it returns.
    if (!m_open || m_paused || m_draining)
        return;
    m_draining = true;
    auto const frameBytes = static_cast<std::size_t>(BytesPerFrame(m_format));
    // The clock and the state are read afresh each round, because the producer may move the clock
    // or pause the sink during a pull. With 10000 frames due and a still clock, the pulls are
    // 4096, 4096 and 1808 frames.
    for (;;) {
        auto const now = clock::Now();
        // The virtual clock starts again at 0 when it is turned on.
        if (now < m_start) {
            m_start = now;
            m_pulled = 0;
        }
        auto const due = FramesIn(now - m_start, m_format.rate);
        if (due <= m_pulled || !m_open || m_paused)
            break;
        auto const frames = std::min(due - m_pulled, kFramesPerPull);
        // Refilled with silence before each pull, so whatever the producer leaves unwritten plays
        // as silence. The frames count as pulled in full either way.
        m_buffer.assign(frames * frameBytes, SilenceOf(m_format.sample));
        m_pull(m_buffer.data(), m_buffer.size());
        m_pulled += frames;
        if (m_device == AudioDevice::Kind::Capture)
            m_captured.insert(m_captured.end(), m_buffer.begin(), m_buffer.end());
        else if (m_device == AudioDevice::Kind::Wav)
            m_wav.Write(m_buffer.data(), m_buffer.size());
    }
    m_draining = false;
}

HeadlessBackend::HeadlessBackend()
    : m_desktop(DesktopSetting({ 1024, 768, 32 }))
{
    // "[message_box] answers": "ok" or "cancel" for each box in turn, blanks or commas
    // between them.
    std::string const answers = Settings::Current().Get("message_box", "answers");
    std::size_t start = 0;
    while ((start = answers.find_first_not_of(" \t,", start)) != std::string::npos) {
        auto const end = answers.find_first_of(" \t,", start);
        auto const word = answers.substr(start, end - start);
        // After the last word this is npos; the next search then finds nothing and the loop ends.
        start = end;
        if (EqualNoCase(word, "ok"))
            m_boxAnswers.push_back(IDOK);
        else if (EqualNoCase(word, "cancel"))
            m_boxAnswers.push_back(IDCANCEL);
        else
            std::fprintf(stderr, "platform: unknown message box answer '%s'\n", word.c_str());
    }
}

int HeadlessBackend::ShowMessageBox(MessageBoxRequest const& request)
{
    int answer = IDOK;
    // The answer is taken off the queue whatever buttons the box has. With "cancel ok" queued, a
    // box with OK alone uses up the cancel and returns IDOK, and the next box gets ok.
    if (!m_boxAnswers.empty()) {
        answer = m_boxAnswers.front();
        m_boxAnswers.pop_front();
    }
    return request.okCancel ? answer : IDOK;
}

void HeadlessBackend::Destroy(HWND window)
{
    m_frames.erase(window);
}

void HeadlessBackend::ReadKeys(std::span<std::uint8_t, 256> keys)
{
    std::copy(std::begin(m_devices.keys), std::end(m_devices.keys), keys.begin());
}

// Movement and wheel are what gathered since the last read and start again at 0; held buttons stay
// as they are.
MouseReading HeadlessBackend::ReadMouse()
{
    MouseReading reading = m_devices.mouse;
    m_devices.mouse.dx = 0;
    m_devices.mouse.dy = 0;
    m_devices.mouse.wheel = 0;
    return reading;
}

bool HeadlessBackend::DeliverNext(EventSink deliver)
{
    m_audio.Drain();
    return DeliverInjected(deliver);
}

bool HeadlessBackend::Wait(EventSink deliver)
{
    m_audio.Drain();
    return DeliverInjected(deliver);
}

void HeadlessBackend::Present(HWND window, ClientImage const& image, std::span<RECT const> dirty)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return;
    auto& frame = m_frames[window];
    RECT const whole { 0, 0, image.width, image.height };
    // The presents test catches a frame that SetFullScreen made before its first image. The stored
    // pixels do not fit the new image, so the dirty list is dropped and the whole image is copied.
    if (frame.width != image.width || frame.height != image.height || frame.layout != image.layout || frame.presents == 0) {
        frame.width = image.width;
        frame.height = image.height;
        frame.layout = image.layout;
        frame.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
        dirty = {};
    }
    if (dirty.empty())
        dirty = std::span<RECT const>(&whole, 1);
    for (RECT const& rect : dirty) {
        RECT const part = ClipToImage(rect, image);
        for (LONG y = part.top; y < part.bottom; ++y) {
            std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
            // Source rows are image.pitch bytes apart, while the frame's rows are packed at width
            // pixels.
            auto const* from = static_cast<std::uint8_t const*>(image.pixels) + static_cast<std::size_t>(y) * image.pitch;
            if (image.layout == PixelLayout::Argb8888) {
                std::memcpy(row + part.left, from + static_cast<std::size_t>(part.left) * 4,
                    static_cast<std::size_t>(part.right - part.left) * 4);
                continue;
            }
            if (image.layout == PixelLayout::Xrgb8888) {
                auto const* pixels = reinterpret_cast<std::uint32_t const*>(from);
                // The top byte of this layout carries no alpha, so it is made opaque: 0x00112233
                // becomes 0xFF112233.
                for (LONG x = part.left; x < part.right; ++x)
                    row[x] = pixels[x] | 0xFF000000u;
                continue;
            }
            for (LONG x = part.left; x < part.right; ++x)
                row[x] = Argb8888At(image, x, y);
        }
    }
    ++frame.presents;
}

void HeadlessBackend::Record(char const* operation, HWND window)
{
    if (TestRun())
        m_windowCalls.emplace_back(operation, window);
}

void HeadlessBackend::SetFullScreen(HWND window, SIZE logical)
{
    // Creates the frame if the window has none yet. A size with either side at 0 or below is
    // stored as 0 by 0, meaning not full screen.
    m_frames[window].fullScreen = logical.cx > 0 && logical.cy > 0 ? logical : SIZE {};
}

// The pointer leads into the map and holds until Destroy erases the window's entry.
MemoryFrame const* HeadlessBackend::Frame(HWND window) const
{
    auto const found = m_frames.find(window);
    return found == m_frames.end() ? nullptr : &found->second;
}

HeadlessBackend* CurrentHeadless()
{
    return dynamic_cast<HeadlessBackend*>(&Current());
}

}

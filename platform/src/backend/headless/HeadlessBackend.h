#pragma once

#include "backend/Backend.h"
#include "backend/headless/WavWriter.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::backend {

// A window's frame as the headless backend keeps it: ARGB8888, row by row.
struct MemoryFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // The layout of the last image presented.
    PixelLayout layout = PixelLayout::Argb8888;
    std::size_t presents = 0;
    // The logical size while the window is full screen, else 0 by 0.
    SIZE fullScreen {};
};

// Where a headless sink's sound goes, as the "[audio] device" setting names it: "null"
// drops it, "wav:<file>" writes it to a WAV file, and by default it is dropped, or kept
// in memory under test.
struct AudioDevice {
    enum class Kind {
        Null,
        Capture,
        Wav,
    };
    Kind kind = Kind::Null;
    // The Linux path of the WAV file.
    std::string file;

    // The device of a setting's text; an unknown text is reported on stderr and taken as
    // empty.
    static AudioDevice FromSetting(std::string const& text);
};

// An audio sink without a sound card: it pulls as much sound as the clock has moved on
// since it began to play, when the virtual clock advances and when the message pump
// asks for events, and hands it to its AudioDevice.
class HeadlessAudio {
public:
    HeadlessAudio();
    ~HeadlessAudio();
    HeadlessAudio(HeadlessAudio const&) = delete;
    HeadlessAudio& operator=(HeadlessAudio const&) = delete;

    // Opens on the device of the settings, or on the one a test chose; false (with the
    // reason) also when the WAV file cannot be created, or while a test makes opens fail.
    bool Open(AudioFormat const& format, AudioPull pull, std::string& why);
    void Pause(bool paused);
    // A WAV file gets its sizes and is closed.
    void Close();
    // Pulls the sound due by now.
    void Drain();
    // The device of the next opens in place of the settings' (the setting's text form).
    void UseDevice(std::string const& text) { m_chosen = text; }
    // The next `count` opens fail, as a sound device that cannot be opened does.
    void FailOpens(int count) { m_failOpens = count; }

    bool IsOpen() const { return m_open; }
    bool IsPaused() const { return m_paused; }
    AudioFormat const& Format() const { return m_format; }
    // What the capture device kept since the last open.
    std::vector<std::uint8_t> const& Captured() const { return m_captured; }

private:
    bool m_open = false;
    bool m_paused = true;
    bool m_draining = false;
    AudioFormat m_format;
    AudioPull m_pull;
    std::optional<std::string> m_chosen;
    int m_failOpens = 0;
    AudioDevice::Kind m_device = AudioDevice::Kind::Null;
    WavWriter m_wav;
    // Clock time at which playing last began, and the frames pulled since.
    std::uint64_t m_start = 0;
    std::uint64_t m_pulled = 0;
    // One pull's sound.
    std::vector<std::uint8_t> m_buffer;
    std::vector<std::uint8_t> m_captured;
};

// The keyboard and mouse that tests script in place of the system's.
struct ScriptedDevices {
    std::uint8_t keys[256] {};
    MouseReading mouse;
};

// Windows exist only as layer state; the events are those that tests inject. Presented
// images land in a memory frame per window, and sound in the headless sink.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    char const* Name() const override { return "headless"; }
    DisplayMode Desktop() const override { return m_desktop; }
    void Show(HWND, RECT const&, std::string const&) override { }
    void Hide(HWND) override { }
    void Minimise(HWND window) override { Record("Minimise", window); }
    void Raise(HWND window) override { Record("Raise", window); }
    void Move(HWND, RECT const&) override { }
    void SetTitle(HWND, std::string const&) override { }
    void Destroy(HWND window) override;
    bool DeliverNext(EventSink deliver) override;
    // Delivers an injected event; false when there is none, since nothing else can come.
    bool Wait(EventSink deliver) override;
    std::uint64_t NativeWindowId(HWND) const override { return 0; }

    void Present(HWND window, ClientImage const& image, std::span<RECT const> dirty) override;
    void SetFullScreen(HWND window, SIZE logical) override;
    void ShowCursor(bool visible) override { m_cursorVisible = visible; }
    void KeepAwake(bool awake) override { m_keptAwake = awake; }
    std::uint32_t CreateCursor(CursorShape const&) override { return ++m_lastCursor; }
    void SetCursor(std::uint32_t cursor) override { m_cursor = cursor; }
    void DestroyCursor(std::uint32_t) override { }
    void CaptureMouse(bool captured) override { m_captured = captured; }
    // Answers from "[message_box] answers", then from the queue of tests, then IDOK.
    int ShowMessageBox(MessageBoxRequest const& request) override;

    bool OpenAudio(AudioFormat const& format, AudioPull pull) override
    {
        std::string why;
        return m_audio.Open(format, std::move(pull), why) || FailAudio(std::move(why));
    }
    void PauseAudio(bool paused) override { m_audio.Pause(paused); }
    void CloseAudio() override { m_audio.Close(); }

    void ReadKeys(std::span<std::uint8_t, 256> keys) override;
    MouseReading ReadMouse() override;

    // The window's frame; null before its first present or full-screen change.
    MemoryFrame const* Frame(HWND window) const;
    bool CursorVisible() const { return m_cursorVisible; }
    bool KeptAwake() const { return m_keptAwake; }
    bool MouseCaptured() const { return m_captured; }
    HeadlessAudio& Audio() { return m_audio; }
    ScriptedDevices& Devices() { return m_devices; }
    // The minimise and raise requests, under test.
    std::vector<std::pair<std::string, HWND>> const& WindowCalls() const { return m_windowCalls; }
    // The answer of the next box not yet answered.
    void QueueMessageBoxAnswer(int answer) { m_boxAnswers.push_back(answer); }

private:
    void Record(char const* operation, HWND window);

    DisplayMode m_desktop;
    std::map<HWND, MemoryFrame> m_frames;
    bool m_cursorVisible = true;
    bool m_keptAwake = false;
    std::uint32_t m_lastCursor = 0;
    std::uint32_t m_cursor = 0;
    bool m_captured = false;
    HeadlessAudio m_audio;
    ScriptedDevices m_devices;
    std::vector<std::pair<std::string, HWND>> m_windowCalls;
    std::deque<int> m_boxAnswers;
};

// The headless backend in use, or null while another backend is.
HeadlessBackend* CurrentHeadless();

}

#pragma once
// The window system behind the window table. The headless backend keeps windows as
// layer state only and delivers the events that tests inject; the SDL backend gives
// each visible top-level window a real window and turns its events into messages.
// Each backend also shows client images and plays sound: the headless one into memory
// that tests read, the SDL one on the display and the sound device.

#include "backend/InputEvent.h"

#include <win32/user.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plat::backend {

// The pixel layouts of a client image: 32-bit ARGB and the 16-bit screen formats, each
// pixel a native-endian word.
enum class PixelLayout {
    Argb8888,
    // 32 bits with the top byte not used: shown opaque.
    Xrgb8888,
    Rgb565,
    Rgb555,
};

// A window's client image, rows top to bottom, read only during the call that gets it.
struct ClientImage {
    PixelLayout layout = PixelLayout::Argb8888;
    int width = 0;
    int height = 0;
    // Bytes from the start of one row to the next; at least width pixels.
    std::size_t pitch = 0;
    void const* pixels = nullptr;
};

int BytesPerPixel(PixelLayout layout);
// The pixel at (x, y) of the image as ARGB8888 (opaque for the 16-bit layouts).
std::uint32_t Argb8888At(ClientImage const& image, int x, int y);
// The part of the rectangle that lies inside the image; empty rectangles stay empty.
RECT ClipToImage(RECT const& rect, ClientImage const& image);

enum class SampleFormat {
    // Unsigned 8-bit, silence at 0x80.
    U8,
    // Signed 16-bit little-endian.
    S16,
};

struct AudioFormat {
    int rate = 0;
    SampleFormat sample = SampleFormat::S16;
    int channels = 0;
};

// Bytes of one frame (one sample of every channel).
int BytesPerFrame(AudioFormat const& format);
// A rate of 1 to 384000 Hz and 1 to 8 channels.
bool IsValid(AudioFormat const& format);
// The byte value of silence in the format.
std::uint8_t SilenceOf(SampleFormat sample);

// Fills the buffer with the next bytes of sound: whole frames, interleaved channels. The
// buffer holds silence when called, for a producer that has nothing to give.
using AudioPull = std::function<void(std::uint8_t* buffer, std::size_t bytes)>;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// The system mouse as DirectInput reads it.
struct MouseReading {
    // The pointer's motion since the last read, in pixels.
    int dx = 0;
    int dy = 0;
    // The wheel's turn since the last read, 120 a notch, positive away from the user.
    int wheel = 0;
    // Held now: left, right, middle, the first extra button.
    bool buttons[4] {};
};

// A monochrome pointer image as CreateCursor gives it: two planes of one bit a pixel, rows
// of whole 16-bit words, most significant bit first. Where the AND bit is 0 the pixel is
// black (XOR 0) or white (XOR 1); where it is 1 the screen shows through (XOR 0) or is
// inverted (XOR 1).
struct CursorShape {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint8_t> andPlane;
    std::vector<std::uint8_t> xorPlane;

    // Bytes of one row of a plane.
    int RowBytes() const { return (width + 15) / 16 * 2; }
};

// A message box as MessageBoxA asks for it; the texts are in the ANSI code page.
struct MessageBoxRequest {
    // The top-level window the box belongs to, or null.
    HWND owner = nullptr;
    std::string text;
    std::string title;
    // OK and Cancel, else OK alone.
    bool okCancel = false;
    bool exclamation = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    // "headless" or "sdl".
    virtual char const* Name() const = 0;
    // The desktop's mode.
    virtual DisplayMode Desktop() const = 0;

    // A top-level window became visible; client is its client area on the desktop and
    // the title is in the ANSI code page.
    virtual void Show(HWND window, RECT const& client, std::string const& title) = 0;
    virtual void Hide(HWND window) = 0;
    virtual void Minimise(HWND window) = 0;
    // Restores a minimised window and brings it to the front.
    virtual void Raise(HWND window) = 0;
    virtual void Move(HWND window, RECT const& client) = 0;
    virtual void SetTitle(HWND window, std::string const& title) = 0;
    virtual void Destroy(HWND window) = 0;

    // Hands the next waiting event to deliver; false at once when none is waiting.
    virtual bool DeliverNext(EventSink deliver) = 0;
    // Waits for an event and hands it to deliver; false when none can ever come.
    virtual bool Wait(EventSink deliver) = 0;

    // The system's identifier of a window's native window (an X11 window id), or 0.
    virtual std::uint64_t NativeWindowId(HWND window) const = 0;

    // Shows a new client image of a top-level window: the dirty rectangles (client
    // coordinates, clipped to the image) reach the window's frame, and the frame is
    // presented. No rectangles, or an image of another size or layout than the last,
    // presents the whole image.
    virtual void Present(HWND window, ClientImage const& image, std::span<RECT const> dirty) = 0;
    // Makes a top-level window cover the display with its client image of the logical
    // size, scaled with its aspect kept and letterboxed, and pointer positions scaled
    // back to the logical size; a logical size of 0 by 0 gives the window back its place.
    // The display's own mode never changes.
    virtual void SetFullScreen(HWND window, SIZE logical) = 0;
    // Shows or hides the pointer over the layer's windows.
    virtual void ShowCursor(bool visible) = 0;
    // Keeps the screen saver and the display's power saving off while awake is true.
    virtual void KeepAwake(bool awake) = 0;
    // Makes a pointer of the image: an id above 0, or 0 when it cannot be made.
    virtual std::uint32_t CreateCursor(CursorShape const& shape) = 0;
    // Shows the pointer of the id over the layer's windows; 0 is the system's arrow.
    virtual void SetCursor(std::uint32_t cursor) = 0;
    virtual void DestroyCursor(std::uint32_t cursor) = 0;
    // The pointer's events keep coming to the layer's windows while it is outside them.
    virtual void CaptureMouse(bool captured) = 0;
    // Shows a message box and waits until it is answered: IDOK or IDCANCEL (IDOK when a
    // box of OK alone is closed otherwise); 0 when no box can be shown.
    virtual int ShowMessageBox(MessageBoxRequest const& request) = 0;

    // The one audio sink. Opens it paused, at the format, with a producer that is pulled
    // for sound while it plays (on another thread with a real device); false when the
    // format is not valid, a sink is already open, or no device can be opened, and then
    // AudioFailure says why. The sink reports nothing itself: its user decides how often.
    virtual bool OpenAudio(AudioFormat const& format, AudioPull pull) = 0;
    std::string const& AudioFailure() const { return m_audioFailure; }
    // Stops or resumes pulling; a closed sink ignores it.
    virtual void PauseAudio(bool paused) = 0;
    // Stops pulling and lets go of the producer; the sink may then be opened again.
    virtual void CloseAudio() = 0;

    // The system keyboard and mouse, for DirectInput; both follow the focus of the
    // layer's windows. ReadKeys sets 0x80 for each key held down, by DirectInput key
    // number, and 0 for the others; ReadMouse takes the motion gathered since its last call.
    virtual void ReadKeys(std::span<std::uint8_t, 256> keys) = 0;
    virtual MouseReading ReadMouse() = 0;

    // Queues an event made by a test; it comes before the system's own events.
    void Inject(InputEvent const& event) { m_injected.push_back(event); }

protected:
    // Hands the next injected event to deliver; false when there is none.
    bool DeliverInjected(EventSink deliver);
    // For OpenAudio: false, with the reason kept for AudioFailure.
    bool FailAudio(std::string why)
    {
        m_audioFailure = std::move(why);
        return false;
    }

private:
    std::string m_audioFailure;
    std::deque<InputEvent> m_injected;
};

// The "[display] desktop" setting, "<width>x<height>x<bits>", or the fallback.
DisplayMode DesktopSetting(DisplayMode fallback);

// The backend that the settings choose ("[display] backend"): "sdl", "headless", or
// by default the SDL backend when a display is there and the layer is not under test.
Backend& Current();
// Makes the backend that the settings choose (backend/choice/), once per Current.
std::unique_ptr<Backend> ChooseBackend();

}

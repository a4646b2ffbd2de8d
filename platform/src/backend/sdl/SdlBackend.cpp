// The SDL backend: each visible top-level window of the table gets a native window
// of its client size, and SDL's events become the messages Windows would send.

#include "backend/sdl/SdlBackend.h"

#include "core/CodePage.h"
#include "backend/sdl/SdlKeys.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plat::backend {

namespace {


// The typed characters in the ANSI code page, one by one: a character the code page
// lacks is dropped, and the rest still arrive.
std::string TypedCharacters(std::string_view utf8)
{
    std::string typed;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = start + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        if (auto const character = plat::Utf8ToAnsi(utf8.substr(start, end - start)))
            typed += *character;
        start = end;
    }
    return typed;
}

Uint32 SdlPixelFormat(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Rgb565:
        return SDL_PIXELFORMAT_RGB565;
    case PixelLayout::Rgb555:
        return SDL_PIXELFORMAT_RGB555;
    case PixelLayout::Xrgb8888:
        return SDL_PIXELFORMAT_RGB888;
    case PixelLayout::Argb8888:
        break;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

// The renderer of a window that has shown an image or gone full screen, and the
// streaming texture of its last image.
struct Presenter {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    PixelLayout layout = PixelLayout::Argb8888;
    int width = 0;
    int height = 0;
};

class SdlBackend : public Backend {
public:
    SdlBackend()
    {
        SDL_DisplayMode mode {};
        DisplayMode native { 1024, 768, 32 };
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            native.width = mode.w;
            native.height = mode.h;
            native.bits = SDL_BYTESPERPIXEL(mode.format) * 8;
        }
        m_desktop = DesktopSetting(native);
        SDL_StartTextInput();
        SDL_AddEventWatch(WatchWheel, this);
    }

    ~SdlBackend() override
    {
        CloseAudio();
        SDL_DelEventWatch(WatchWheel, this);
        // On a lost display SDL's windows and video system are left as they are: taking
        // them down would talk to the display.
        bool const displayLost = X11DisplayLost();
        UnwatchX11Display();
        if (displayLost)
            return;
        for (auto& [handle, presenter] : m_presenters)
            DestroyPresenter(presenter);
        for (auto const& [handle, window] : m_windows)
            SDL_DestroyWindow(window);
        for (auto const& [id, cursor] : m_cursors)
            SDL_FreeCursor(cursor);
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    char const* Name() const override { return "sdl"; }
    DisplayMode Desktop() const override { return m_desktop; }

    void Show(HWND handle, RECT const& client, std::string const& title) override
    {
        m_clients[handle] = client;
        if (SDL_Window* window = Native(handle)) {
            SDL_ShowWindow(window);
            return;
        }
        if (m_displayGone)
            return;
        // A native window needs at least one pixel.
        int const width = client.right - client.left > 0 ? client.right - client.left : 1;
        int const height = client.bottom - client.top > 0 ? client.bottom - client.top : 1;
        SDL_Window* window = SDL_CreateWindow(plat::AnsiToUtf8(title).c_str(), client.left, client.top, width, height, SDL_WINDOW_SHOWN);
        if (window == nullptr) {
            SDL_Log("platform: no native window for %p: %s", static_cast<void*>(handle), SDL_GetError());
            return;
        }
        m_windows[handle] = window;
        m_handles[SDL_GetWindowID(window)] = handle;
        WatchX11Display(window);
        if (std::uint64_t const id = X11WindowOf(window))
            m_x11Windows[id] = handle;
    }

    void Hide(HWND handle) override
    {
        if (SDL_Window* window = Native(handle))
            SDL_HideWindow(window);
    }

    void Minimise(HWND handle) override
    {
        if (SDL_Window* window = Native(handle))
            SDL_MinimizeWindow(window);
    }

    void Raise(HWND handle) override
    {
        if (SDL_Window* window = Native(handle)) {
            SDL_RestoreWindow(window);
            SDL_RaiseWindow(window);
        }
    }

    void Move(HWND handle, RECT const& client) override
    {
        m_clients[handle] = client;
        if (SDL_Window* window = Native(handle)) {
            SDL_SetWindowPosition(window, client.left, client.top);
            SDL_SetWindowSize(window, client.right - client.left > 0 ? client.right - client.left : 1,
                client.bottom - client.top > 0 ? client.bottom - client.top : 1);
        }
    }

    void SetTitle(HWND handle, std::string const& title) override
    {
        if (SDL_Window* window = Native(handle))
            SDL_SetWindowTitle(window, plat::AnsiToUtf8(title).c_str());
    }

    void Destroy(HWND handle) override
    {
        m_clients.erase(handle);
        auto const found = m_windows.find(handle);
        if (found == m_windows.end())
            return;
        if (auto const presenter = m_presenters.find(handle); presenter != m_presenters.end()) {
            DestroyPresenter(presenter->second);
            m_presenters.erase(presenter);
        }
        m_fullScreen.erase(handle);
        m_handles.erase(SDL_GetWindowID(found->second));
        std::erase_if(m_x11Windows, [handle](auto const& entry) { return entry.second == handle; });
        SDL_DestroyWindow(found->second);
        m_windows.erase(found);
    }

    bool DeliverNext(EventSink deliver) override
    {
        if (DeliverInjected(deliver))
            return true;
        if (DeliverDisplayLoss(deliver))
            return true;
        if (m_displayGone)
            return false;
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0)
            return false;
        Translate(event, deliver);
        return true;
    }

    bool Wait(EventSink deliver) override
    {
        if (DeliverInjected(deliver))
            return true;
        if (DeliverDisplayLoss(deliver))
            return true;
        if (m_displayGone)
            return false;
        SDL_Event event;
        // A short wait, so that the caller looks at its queue again now and then.
        if (SDL_WaitEventTimeout(&event, 50) != 0)
            Translate(event, deliver);
        return true;
    }

    std::uint64_t NativeWindowId(HWND handle) const override
    {
        SDL_Window* window = Native(handle);
        if (window == nullptr)
            return 0;
        return X11WindowOf(window);
    }

    void Present(HWND handle, ClientImage const& image, std::span<RECT const> dirty) override
    {
        if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
            return;
        Presenter* presenter = PresenterOf(handle);
        if (presenter == nullptr)
            return;
        if (presenter->texture == nullptr || presenter->layout != image.layout || presenter->width != image.width
            || presenter->height != image.height) {
            if (presenter->texture != nullptr)
                SDL_DestroyTexture(presenter->texture);
            presenter->texture = SDL_CreateTexture(presenter->renderer, SdlPixelFormat(image.layout), SDL_TEXTUREACCESS_STREAMING,
                image.width, image.height);
            if (presenter->texture == nullptr) {
                SDL_Log("platform: no texture for %p: %s", static_cast<void*>(handle), SDL_GetError());
                return;
            }
            presenter->layout = image.layout;
            presenter->width = image.width;
            presenter->height = image.height;
            dirty = {};
        }
        RECT const whole { 0, 0, image.width, image.height };
        if (dirty.empty())
            dirty = std::span<RECT const>(&whole, 1);
        auto const* pixels = static_cast<std::uint8_t const*>(image.pixels);
        auto const bytesPerPixel = static_cast<std::size_t>(BytesPerPixel(image.layout));
        for (RECT const& rect : dirty) {
            RECT const part = ClipToImage(rect, image);
            if (part.right <= part.left)
                continue;
            SDL_Rect const area { part.left, part.top, part.right - part.left, part.bottom - part.top };
            SDL_UpdateTexture(presenter->texture, &area,
                pixels + static_cast<std::size_t>(part.top) * image.pitch + static_cast<std::size_t>(part.left) * bytesPerPixel,
                static_cast<int>(image.pitch));
        }
        SDL_SetRenderDrawColor(presenter->renderer, 0, 0, 0, 255);
        SDL_RenderClear(presenter->renderer);
        SDL_RenderCopy(presenter->renderer, presenter->texture, nullptr, nullptr);
        SDL_RenderPresent(presenter->renderer);
    }

    void SetFullScreen(HWND handle, SIZE logical) override
    {
        SDL_Window* window = Native(handle);
        Presenter* presenter = PresenterOf(handle);
        if (window == nullptr || presenter == nullptr)
            return;
        bool const full = logical.cx > 0 && logical.cy > 0;
        // Desktop full screen: the window covers the display, whose mode stays; the
        // renderer scales the logical size into it and letterboxes the rest.
        SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_RenderSetLogicalSize(presenter->renderer, full ? logical.cx : 0, full ? logical.cy : 0);
        if (full)
            m_fullScreen.insert(handle);
        else
            m_fullScreen.erase(handle);
    }

    void ShowCursor(bool visible) override
    {
        if (!m_displayGone)
            SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
    void KeepAwake(bool awake) override
    {
        if (m_displayGone)
            return;
        if (awake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

    std::uint32_t CreateCursor(CursorShape const& shape) override
    {
        if (m_displayGone)
            return 0;
        // SDL's rows are whole bytes of a width that is a multiple of 8; its data bit is
        // set for black and inverted pixels, its mask bit for black and white ones.
        int const width = (shape.width + 7) / 8 * 8;
        int const rowBytes = width / 8;
        std::vector<Uint8> data(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(shape.height), 0);
        std::vector<Uint8> mask(data.size(), 0);
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
                std::size_t const from = static_cast<std::size_t>(y) * static_cast<std::size_t>(shape.RowBytes()) + static_cast<std::size_t>(x / 8);
                Uint8 const bit = static_cast<Uint8>(0x80 >> (x % 8));
                bool const andBit = (shape.andPlane[from] & bit) != 0;
                bool const xorBit = (shape.xorPlane[from] & bit) != 0;
                std::size_t const to = static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(x / 8);
                if (andBit == xorBit)
                    data[to] |= bit;
                if (!andBit)
                    mask[to] |= bit;
            }
        }
        SDL_Cursor* cursor = SDL_CreateCursor(data.data(), mask.data(), width, shape.height, shape.hotX, shape.hotY);
        if (cursor == nullptr) {
            SDL_Log("platform: no pointer of %dx%d: %s", shape.width, shape.height, SDL_GetError());
            return 0;
        }
        m_cursors[++m_lastCursor] = cursor;
        return m_lastCursor;
    }

    void SetCursor(std::uint32_t cursor) override
    {
        if (m_displayGone)
            return;
        auto const found = m_cursors.find(cursor);
        SDL_SetCursor(found != m_cursors.end() ? found->second : SDL_GetDefaultCursor());
    }

    void DestroyCursor(std::uint32_t cursor) override
    {
        auto const found = m_cursors.find(cursor);
        if (m_displayGone || found == m_cursors.end())
            return;
        if (SDL_GetCursor() == found->second)
            SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(found->second);
        m_cursors.erase(found);
    }

    void CaptureMouse(bool captured) override
    {
        if (!m_displayGone)
            SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
    }

    int ShowMessageBox(MessageBoxRequest const& request) override
    {
        if (m_displayGone)
            return 0;
        // While the box is up nothing pumps, so the owner's window is not painted again
        // until it is answered.
        std::string const text = plat::AnsiToUtf8(request.text);
        std::string const title = plat::AnsiToUtf8(request.title);
        SDL_MessageBoxButtonData const okAlone[] = {
            { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK" },
        };
        SDL_MessageBoxButtonData const okCancel[] = {
            { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK" },
            { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel" },
        };
        SDL_MessageBoxData box {};
        box.flags = request.exclamation ? SDL_MESSAGEBOX_WARNING : 0;
        box.window = request.owner != nullptr ? Native(request.owner) : nullptr;
        box.title = title.c_str();
        box.message = text.c_str();
        box.numbuttons = request.okCancel ? 2 : 1;
        box.buttons = request.okCancel ? okCancel : okAlone;
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            SDL_Log("platform: the message box cannot be shown: %s", SDL_GetError());
            return 0;
        }
        // Closing the box otherwise than by a button answers as Escape does.
        if (pressed != IDOK && pressed != IDCANCEL)
            pressed = request.okCancel ? IDCANCEL : IDOK;
        return pressed;
    }

    bool OpenAudio(AudioFormat const& format, AudioPull pull) override
    {
        if (m_audio != 0)
            return FailAudio("the sound device is open already");
        if (!IsValid(format) || !pull)
            return FailAudio("the sound format is not valid");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return FailAudio(std::string("sound could not be started: ") + SDL_GetError());
        SDL_AudioSpec wanted {};
        wanted.freq = format.rate;
        wanted.format = format.sample == SampleFormat::U8 ? AUDIO_U8 : AUDIO_S16LSB;
        wanted.channels = static_cast<Uint8>(format.channels);
        wanted.samples = 1024;
        wanted.callback = &SdlBackend::PullAudio;
        wanted.userdata = this;
        m_pull = std::move(pull);
        m_silence = SilenceOf(format.sample);
        // SDL converts to what the device takes; the producer keeps its format.
        m_audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (m_audio == 0) {
            std::string why = std::string("no sound device: ") + SDL_GetError();
            m_pull = nullptr;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return FailAudio(std::move(why));
        }
        return true;
    }

    void PauseAudio(bool paused) override
    {
        if (m_audio != 0)
            SDL_PauseAudioDevice(m_audio, paused ? 1 : 0);
    }

    void CloseAudio() override
    {
        if (m_audio == 0)
            return;
        // Returns after the last pull has ended.
        SDL_CloseAudioDevice(m_audio);
        m_audio = 0;
        m_pull = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // SDL's state as the message pump last left it; the frame loop pumps before the
    // devices are polled. It follows the focus: SDL lets go of the keys when it goes.
    void ReadKeys(std::span<std::uint8_t, 256> keys) override
    {
        std::fill(keys.begin(), keys.end(), std::uint8_t { 0 });
        int count = 0;
        Uint8 const* state = SDL_GetKeyboardState(&count);
        // Mostly nothing is held: a state without keys, and whole words of released
        // keys, are passed over.
        static Uint8 const kReleased[SDL_NUM_SCANCODES] {};
        count = std::min(count, static_cast<int>(SDL_NUM_SCANCODES));
        if (std::memcmp(state, kReleased, static_cast<std::size_t>(count)) == 0)
            return;
        int const words = count / 8;
        for (int word = 0; word < words; ++word) {
            std::uint64_t held = 0;
            std::memcpy(&held, state + word * 8, sizeof(held));
            if (held != 0)
                MarkHeld(state, word * 8, word * 8 + 8, keys);
        }
        MarkHeld(state, words * 8, count, keys);
    }

    MouseReading ReadMouse() override
    {
        MouseReading reading;
        SDL_GetRelativeMouseState(&reading.dx, &reading.dy);
        reading.wheel = m_wheel.exchange(0);
        Uint32 const buttons = SDL_GetMouseState(nullptr, nullptr);
        reading.buttons[0] = (buttons & SDL_BUTTON_LMASK) != 0;
        reading.buttons[1] = (buttons & SDL_BUTTON_RMASK) != 0;
        reading.buttons[2] = (buttons & SDL_BUTTON_MMASK) != 0;
        reading.buttons[3] = (buttons & SDL_BUTTON_X1MASK) != 0;
        return reading;
    }

private:
    static void MarkHeld(Uint8 const* state, int begin, int end, std::span<std::uint8_t, 256> keys)
    {
        for (int scancode = begin; scancode < end; ++scancode) {
            if (state[scancode] == 0)
                continue;
            if (auto const key = KeyForSdlScancode(static_cast<SDL_Scancode>(scancode)))
                keys[key->scanCode & 0xFF] = 0x80;
        }
    }

    // Gathers the wheel as the events arrive, whenever the queue is pumped.
    static int SDLCALL WatchWheel(void* self, SDL_Event* event)
    {
        if (event->type == SDL_MOUSEWHEEL) {
            int const notches = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
            static_cast<SdlBackend*>(self)->m_wheel += notches * 120;
        }
        return 1;
    }

    static void SDLCALL PullAudio(void* self, Uint8* stream, int length)
    {
        auto* backend = static_cast<SdlBackend*>(self);
        std::memset(stream, backend->m_silence, static_cast<std::size_t>(length));
        backend->m_pull(stream, static_cast<std::size_t>(length));
    }

    // The window's presenter, made with its renderer on first use; null without a
    // native window or a renderer.
    Presenter* PresenterOf(HWND handle)
    {
        SDL_Window* window = Native(handle);
        if (window == nullptr)
            return nullptr;
        auto& presenter = m_presenters[handle];
        if (presenter.renderer == nullptr) {
            presenter.renderer = SDL_CreateRenderer(window, -1, 0);
            if (presenter.renderer == nullptr) {
                SDL_Log("platform: no renderer for %p: %s", static_cast<void*>(handle), SDL_GetError());
                m_presenters.erase(handle);
                return nullptr;
            }
            // A renderer of another kind than the window was made for makes SDL create the
            // native window anew: the old one's destruction is not the window's loss.
            std::erase_if(m_x11Windows, [handle](auto const& entry) { return entry.second == handle; });
            if (std::uint64_t const id = X11WindowOf(window))
                m_x11Windows[id] = handle;
        }
        return &presenter;
    }

    static void DestroyPresenter(Presenter& presenter)
    {
        if (presenter.texture != nullptr)
            SDL_DestroyTexture(presenter.texture);
        if (presenter.renderer != nullptr)
            SDL_DestroyRenderer(presenter.renderer);
        presenter = {};
    }

    // Once the display is lost: every native window is forgotten without a call to
    // the display, and each (or, without one, the display) is delivered as lost. True
    // when that happened now.
    bool DeliverDisplayLoss(EventSink deliver)
    {
        if (m_displayGone || !X11DisplayLost())
            return false;
        m_displayGone = true;
        std::vector<HWND> lost;
        for (auto const& [handle, window] : m_windows)
            lost.push_back(handle);
        m_presenters.clear();
        m_fullScreen.clear();
        m_handles.clear();
        m_x11Windows.clear();
        m_windows.clear();
        if (lost.empty())
            lost.push_back(nullptr);
        for (HWND const handle : lost)
            deliver({ .kind = InputEvent::Kind::Lost, .window = handle });
        return true;
    }

    // A native window that another program destroyed: forgotten, and delivered as lost.
    void DeliverDestroyedWindow(std::uint64_t x11Window, EventSink deliver)
    {
        auto const found = m_x11Windows.find(x11Window);
        if (found == m_x11Windows.end())
            return;
        HWND const handle = found->second;
        // SDL's records of the window go; the requests on it fail and are ignored.
        Destroy(handle);
        deliver({ .kind = InputEvent::Kind::Lost, .window = handle });
    }

    SDL_Window* Native(HWND handle) const
    {
        auto const found = m_windows.find(handle);
        return found == m_windows.end() ? nullptr : found->second;
    }

    HWND Handle(Uint32 windowId) const
    {
        auto const found = m_handles.find(windowId);
        return found == m_handles.end() ? nullptr : found->second;
    }

    // Native pixels to client units: the same unless the native window has another size.
    void ToClient(HWND handle, int& x, int& y) const
    {
        SDL_Window* window = Native(handle);
        auto const client = m_clients.find(handle);
        // A full-screen window's renderer gives positions in its logical size already.
        if (window == nullptr || client == m_clients.end() || m_fullScreen.count(handle) != 0)
            return;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (width > 0 && height > 0) {
            x = static_cast<int>(static_cast<long long>(x) * (client->second.right - client->second.left) / width);
            y = static_cast<int>(static_cast<long long>(y) * (client->second.bottom - client->second.top) / height);
        }
    }

    void Translate(SDL_Event const& event, EventSink deliver)
    {
        InputEvent input;
        switch (event.type) {
        case SDL_MOUSEMOTION:
            input.kind = InputEvent::Kind::MouseMove;
            input.window = Handle(event.motion.windowID);
            input.x = event.motion.x;
            input.y = event.motion.y;
            ToClient(input.window, input.x, input.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            input.kind = InputEvent::Kind::MouseButton;
            input.window = Handle(event.button.windowID);
            input.button = event.button.button == SDL_BUTTON_LEFT ? 1 : event.button.button == SDL_BUTTON_MIDDLE ? 2 : event.button.button == SDL_BUTTON_RIGHT ? 3 : 0;
            input.down = event.type == SDL_MOUSEBUTTONDOWN;
            input.clicks = event.button.clicks;
            input.x = event.button.x;
            input.y = event.button.y;
            input.positioned = true;
            ToClient(input.window, input.x, input.y);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            auto const key = KeyForSdlScancode(event.key.keysym.scancode);
            if (!key)
                return;
            input.kind = InputEvent::Kind::Key;
            input.window = Handle(event.key.windowID);
            input.down = event.type == SDL_KEYDOWN;
            input.repeat = event.key.repeat != 0;
            input.virtualKey = key->virtualKey;
            input.scanCode = key->scanCode;
            break;
        }
        case SDL_TEXTINPUT:
            input.kind = InputEvent::Kind::Text;
            input.window = Handle(event.text.windowID);
            input.text = TypedCharacters(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            input.window = Handle(event.window.windowID);
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                input.kind = InputEvent::Kind::Focus;
                input.down = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                input.kind = InputEvent::Kind::Expose;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                input.kind = InputEvent::Kind::Close;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                input.kind = InputEvent::Kind::Minimise;
                break;
            case SDL_WINDOWEVENT_RESTORED:
                input.kind = InputEvent::Kind::Restore;
                break;
            case SDL_WINDOWEVENT_MOVED:
                input.kind = InputEvent::Kind::Moved;
                input.x = event.window.data1;
                input.y = event.window.data2;
                break;
            default:
                return;
            }
            break;
        case SDL_SYSWMEVENT:
            DeliverDestroyedWindow(X11WindowDestroyedBy(event), deliver);
            return;
        default:
            // SDL_QUIT follows the close of the last window; the close itself counts.
            // SIGINT and SIGTERM are the layer's own (core/Interruption.h), not SDL's.
            return;
        }
        deliver(input);
    }

    DisplayMode m_desktop;
    std::map<HWND, SDL_Window*> m_windows;
    std::map<std::uint32_t, SDL_Cursor*> m_cursors;
    std::uint32_t m_lastCursor = 0;
    // Each window's client area on the desktop, as Show and Move last gave it.
    std::map<HWND, RECT> m_clients;
    std::map<Uint32, HWND> m_handles;
    std::map<HWND, Presenter> m_presenters;
    std::set<HWND> m_fullScreen;
    std::map<std::uint64_t, HWND> m_x11Windows;
    // The display was lost and its windows forgotten: nothing calls SDL's video system.
    bool m_displayGone = false;
    SDL_AudioDeviceID m_audio = 0;
    AudioPull m_pull;
    std::uint8_t m_silence = 0;
    std::atomic<int> m_wheel { 0 };
};

}

std::unique_ptr<Backend> CreateSdlBackend()
{
    // The layer catches SIGINT and SIGTERM itself, for the program as a whole.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Log("platform: video could not be started: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlBackend>();
}

}

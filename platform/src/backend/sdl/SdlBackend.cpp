// The SDL backend: each visible top-level window of the table gets a native window
// of its client size, and SDL's events become the messages Windows would send.

#include "backend/sdl/SdlBackend.h"

#include "core/CodePage.h"
#include "backend/sdl/SdlKeys.h"
#include "user/WindowTable.h"

#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

namespace plat::backend {

namespace {

using user::InputEvent;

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
    }

    ~SdlBackend() override
    {
        for (auto const& [handle, window] : m_windows)
            SDL_DestroyWindow(window);
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    char const* Name() const override { return "sdl"; }
    DisplayMode Desktop() const override { return m_desktop; }

    void Show(HWND handle, RECT const& client, std::string const& title) override
    {
        if (SDL_Window* window = Native(handle)) {
            SDL_ShowWindow(window);
            return;
        }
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
        auto const found = m_windows.find(handle);
        if (found == m_windows.end())
            return;
        m_handles.erase(SDL_GetWindowID(found->second));
        SDL_DestroyWindow(found->second);
        m_windows.erase(found);
    }

    bool DeliverNext() override
    {
        if (DeliverInjected())
            return true;
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0)
            return false;
        Translate(event);
        return true;
    }

    bool Wait() override
    {
        if (DeliverInjected())
            return true;
        SDL_Event event;
        // A short wait, so that the caller looks at its queue again now and then.
        if (SDL_WaitEventTimeout(&event, 50) != 0)
            Translate(event);
        return true;
    }

    std::uint64_t NativeWindowId(HWND handle) const override
    {
        SDL_Window* window = Native(handle);
        if (window == nullptr)
            return 0;
        return X11WindowOf(window);
    }

private:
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
        user::Window const* record = user::WindowTable::Current().Find(handle);
        if (window == nullptr || record == nullptr)
            return;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (width > 0 && height > 0) {
            x = static_cast<int>(static_cast<long long>(x) * record->ClientWidth() / width);
            y = static_cast<int>(static_cast<long long>(y) * record->ClientHeight() / height);
        }
    }

    void Translate(SDL_Event const& event)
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
        default:
            // SDL_QUIT follows the close of the last window; the close itself counts.
            return;
        }
        user::Deliver(input);
    }

    DisplayMode m_desktop;
    std::map<HWND, SDL_Window*> m_windows;
    std::map<Uint32, HWND> m_handles;
};

}

std::unique_ptr<Backend> CreateSdlBackend()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Log("platform: video could not be started: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlBackend>();
}

}

#include "backend/Backend.h"

#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlBackend.h"
#include "core/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace plat::backend {

namespace {

std::unique_ptr<Backend>& Selected()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

bool DisplayAvailable()
{
    char const* x11 = std::getenv("DISPLAY");
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::unique_ptr<Backend> Choose()
{
    auto const setting = Settings::Current().Get("display", "backend");
    bool wantSdl = false;
    if (EqualNoCase(setting, "sdl"))
        wantSdl = true;
    else if (setting.empty())
        wantSdl = !TestRun() && DisplayAvailable();
    else if (!EqualNoCase(setting, "headless"))
        std::fprintf(stderr, "platform: unknown display backend '%s', using headless\n", setting.c_str());
    if (wantSdl) {
        if (auto sdl = CreateSdlBackend())
            return sdl;
        std::fprintf(stderr, "platform: no display could be opened, using the headless backend\n");
    }
    return std::make_unique<HeadlessBackend>();
}

bool const s_registered = (RegisterReset([] { Selected().reset(); }), true);

}

bool Backend::DeliverInjected()
{
    if (m_injected.empty())
        return false;
    // Off the queue before delivery: the messages it sends may inject again.
    auto const event = m_injected.front();
    m_injected.pop_front();
    user::Deliver(event);
    return true;
}

DisplayMode DesktopSetting(DisplayMode fallback)
{
    auto const text = Settings::Current().Get("display", "desktop");
    DisplayMode mode;
    char extra = 0;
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
        backend = Choose();
    return *backend;
}

}

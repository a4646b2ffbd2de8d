// The choice of the backend, apart from the backend's interface so that the backends
// build on the interface and the interface on none of them.

#include "backend/Backend.h"
#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlBackend.h"
#include "core/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace plat::backend {

namespace {

bool DisplayAvailable()
{
    char const* x11 = std::getenv("DISPLAY");
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}

std::unique_ptr<Backend> ChooseBackend()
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

}

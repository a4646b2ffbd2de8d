#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace plat::backend {

// The X11 window behind an SDL window, or 0 on another window system. Kept apart
// because the X11 headers define names that clash with ours.
std::uint64_t X11WindowOf(SDL_Window* window);

// A backend with a real window for each visible top-level window; null when the
// video system cannot be started.
std::unique_ptr<Backend> CreateSdlBackend();

}

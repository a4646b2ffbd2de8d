#pragma once

#include "backend/KeyTable.h"

#include <SDL_scancode.h>

#include <optional>

namespace plat::backend {

// The key of an SDL scancode, or none for a key the keyboard table does not know.
std::optional<KeyCode> KeyForSdlScancode(SDL_Scancode scancode);

}

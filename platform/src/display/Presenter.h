#pragma once
// Presentation: after something was drawn on the emulated screen, each visible
// top-level window's client image (the part of the screen under its client area, or
// the whole front while it holds the exclusive level) goes to the backend, with the
// part of it that was drawn.

#include <win32/base.h>

namespace plat::display {

// Presents every visible top-level window over what was drawn since the last time.
void PresentDirty();

}

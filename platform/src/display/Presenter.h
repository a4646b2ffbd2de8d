#pragma once
// Presentation: the client image of each visible top-level window is taken from the
// emulated screen after something was drawn, and kept as the window's last frame,
// which the test hooks read.

#include <win32/base.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::display {

struct Image {
    int width = 0;
    int height = 0;
    // 0xAARRGGBB, row by row from the top.
    std::vector<std::uint32_t> argb;
};

// The part of the screen under the window's client area (all of the front while the
// window holds the exclusive level), as it is now.
Image ClientImage(HWND window);
// Presents every visible top-level window when the screen changed since the last time.
void PresentDirty();
// The frame last presented for the window; an empty image when none was.
Image PresentedFrame(HWND window);
// Writes the image as an 8-bit RGBA PNG; false when the file cannot be written.
bool WritePng(Image const& image, std::string const& path);

}

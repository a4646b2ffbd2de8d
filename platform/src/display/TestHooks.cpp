// The test levers of the emulated display: format changes, losses and the screen's pixels.

#include "display/Display.h"

#include <plat/test.h>

namespace plat::test {

// Lets tests count a surface loss, change the desktop's depth and read back the front memory as
// ARGB pixels, all through the one Display.
void SimulateSurfaceLoss()
{
    display::Display::Current().LoseSurfaces();
}

void SimulateDisplayChange(int bits)
{
    // The broadcast comes second because it reads the mode in force from Display; a refused depth
    // sends no message.
    if (display::Display::Current().ChangeDesktopDepth(bits))
        display::BroadcastDisplayChange();
}

PresentedFrame PrimaryPixels()
{
    PresentedFrame frame;
    auto const front = display::Display::Current().Front();
    // Without front memory the caller gets a default frame with no pixels copied.
    if (!front)
        return frame;
    pixels::Buffer const screen = front->View();
    frame.width = screen.width;
    frame.height = screen.height;
    frame.pixels.assign(static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height), 0);
    pixels::Buffer const target { reinterpret_cast<std::uint8_t*>(frame.pixels.data()), screen.width * 4L, screen.width,
        screen.height, pixels::Layout::Argb8888(), {} };
    pixels::Blit(target, target.Bounds(), target.Bounds(), screen, screen.Bounds(), {});
    return frame;
}

}

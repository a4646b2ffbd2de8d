// The test levers of the emulated display: format changes, losses and frame capture.

#include "display/Display.h"
#include "display/Presenter.h"

#include <plat/test.h>

namespace plat::test {

namespace {

Picture ToFrame(display::Image image)
{
    return Picture { image.width, image.height, std::move(image.argb) };
}

}

void SimulateSurfaceLoss()
{
    display::Display::Current().LoseSurfaces();
}

void SimulateDisplayChange(int bits)
{
    display::Display::Current().ChangeDesktopDepth(bits);
    display::BroadcastDisplayChange();
}

Picture WindowPixels(HWND window)
{
    display::PresentDirty();
    return ToFrame(display::PresentedFrame(window));
}

bool CaptureWindow(HWND window, std::string const& pngPath)
{
    display::PresentDirty();
    return display::WritePng(display::PresentedFrame(window), pngPath);
}

Picture PrimaryPixels()
{
    auto const front = display::Display::Current().Front();
    display::Image image;
    if (front) {
        pixels::Buffer const screen = front->View();
        image.width = screen.width;
        image.height = screen.height;
        image.argb.assign(static_cast<std::size_t>(screen.width) * screen.height, 0);
        pixels::Buffer target { reinterpret_cast<std::uint8_t*>(image.argb.data()), screen.width * 4L, screen.width,
            screen.height, pixels::Layout::Argb8888(), {} };
        pixels::Blit(target, target.Bounds(), target.Bounds(), screen, screen.Bounds(), {});
    }
    return ToFrame(std::move(image));
}

}

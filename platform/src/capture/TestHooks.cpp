// The test lever that writes a window's presented frame as a PNG.

#include "capture/Png.h"

#include <plat/test.h>

namespace plat::test {

bool CaptureWindow(HWND window, std::string const& pngPath)
{
    PresentedFrame const frame = Frame(window);
    return capture::WritePng(frame.width, frame.height, frame.pixels, pngPath);
}

}

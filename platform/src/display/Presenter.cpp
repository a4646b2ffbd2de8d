#include "display/Presenter.h"

#include "display/Display.h"
#include "core/Settings.h"
#include "user/WindowTable.h"

#include <cstring>
#include <map>

namespace plat::display {

namespace {

std::map<HWND, Image>& Frames()
{
    static std::map<HWND, Image> frames;
    return frames;
}

bool const s_registered = (RegisterReset([] { Frames().clear(); }), true);

void CopyToArgb(pixels::Buffer const& screen, RECT const& area, Image& image)
{
    image.width = area.right - area.left;
    image.height = area.bottom - area.top;
    image.argb.assign(static_cast<std::size_t>(image.width) * image.height, 0xFF000000);
    pixels::Buffer target { reinterpret_cast<std::uint8_t*>(image.argb.data()), image.width * 4L, image.width, image.height,
        pixels::Layout::Argb8888(), {} };
    // Screen pixels outside the screen stay black.
    RECT const visible = pixels::Intersect(area, screen.Bounds());
    if (pixels::IsEmpty(visible))
        return;
    RECT const into { visible.left - area.left, visible.top - area.top, visible.right - area.left, visible.bottom - area.top };
    if (screen.layout == pixels::Layout::Xrgb8888()) {
        for (int y = 0; y < into.bottom - into.top; ++y) {
            auto const* from = reinterpret_cast<std::uint32_t const*>(screen.Row(visible.top + y)) + visible.left;
            std::uint32_t* to = image.argb.data() + static_cast<std::size_t>(into.top + y) * image.width + into.left;
            for (int x = 0; x < into.right - into.left; ++x)
                to[x] = from[x] | 0xFF000000;
        }
        return;
    }
    pixels::Blit(target, into, target.Bounds(), screen, visible, {});
}

}

Image ClientImage(HWND window)
{
    Image image;
    user::Window const* found = user::WindowTable::Current().Find(window);
    if (found == nullptr)
        return image;
    auto const& display = Display::Current();
    auto const front = display.Front();
    if (!front)
        return image;
    pixels::Buffer const screen = front->View();
    if (display.ExclusiveWindow() == window) {
        CopyToArgb(screen, screen.Bounds(), image);
        return image;
    }
    POINT const origin = user::ClientOrigin(*found);
    RECT const area { origin.x, origin.y, origin.x + found->ClientWidth(), origin.y + found->ClientHeight() };
    if (pixels::IsEmpty(area))
        return image;
    CopyToArgb(screen, area, image);
    return image;
}

void PresentDirty()
{
    bool const dirty = Display::Current().TakeDirty();
    auto& table = user::WindowTable::Current();
    for (HWND const handle : table.Windows()) {
        user::Window const* window = table.Find(handle);
        if (window == nullptr || !window->IsTopLevel() || !user::IsShowing(*window))
            continue;
        // A window shown since the last drawing gets its first frame too.
        if (dirty || !Frames().contains(handle))
            Frames()[handle] = ClientImage(handle);
    }
}

Image PresentedFrame(HWND window)
{
    auto const found = Frames().find(window);
    return found != Frames().end() ? found->second : Image {};
}

}

/*
 * Brings what was drawn on the emulated screen to the backend's windows. PresentDirty takes the
 * dirty area from Display once, then offers it to each showing top-level window. Present works out
 * which part of the front memory the window displays and skips windows the area does not reach. It
 * passes the screen's own rows when their layout allows and otherwise an ARGB copy made by
 * CopyToArgb.
 */
#include "display/Presenter.h"

#include "backend/Backend.h"
#include "display/Display.h"
#include "user/WindowTable.h"

#include <span>
#include <vector>

namespace plat::display {

namespace {

// The screen's pixels under the area as opaque ARGB8888; what lies off the screen is black.
void CopyToArgb(pixels::Buffer const& screen, RECT const& area, std::vector<std::uint32_t>& image)
{
    int const width = area.right - area.left;
    int const height = area.bottom - area.top;
    RECT const visible = pixels::Intersect(area, screen.Bounds());
    std::size_t const count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    bool const covered = visible.left == area.left && visible.top == area.top && visible.right == area.right
        && visible.bottom == area.bottom;
    // The vector is reused and may hold an older image. A covered area is overwritten in full, so
    // the black fill is needed only when some of the area lies off the screen.
    if (covered)
        image.resize(count);
    else
        image.assign(count, 0xFF000000);
    if (pixels::IsEmpty(visible))
        return;
    pixels::Buffer const target { reinterpret_cast<std::uint8_t*>(image.data()), width * 4L, width, height,
        pixels::Layout::Argb8888(), {} };
    // The visible part moved into the image's coordinates: an area starting at x = -20 whose
    // visible part starts at 0 is written from column 20.
    RECT const into { visible.left - area.left, visible.top - area.top, visible.right - area.left, visible.bottom - area.top };
    // Between these two layouts the copy only has to set the alpha byte; other layouts go through
    // Blit for conversion.
    if (screen.layout == pixels::Layout::Xrgb8888()) {
        for (int y = 0; y < into.bottom - into.top; ++y) {
            auto const* from = reinterpret_cast<std::uint32_t const*>(screen.Row(visible.top + y)) + visible.left;
            std::uint32_t* to = image.data() + static_cast<std::size_t>(into.top + y) * static_cast<std::size_t>(width) + into.left;
            for (int x = 0; x < into.right - into.left; ++x)
                to[x] = from[x] | 0xFF000000;
        }
        return;
    }
    pixels::Blit(target, into, target.Bounds(), screen, visible, {});
}

// Presents the window when the dirty area (screen coordinates) reaches its client image,
// naming the part it reaches unless that is the whole image.
void Present(HWND handle, user::Window const& window, RECT const& dirty)
{
    auto const& display = Display::Current();
    auto const front = display.Front();
    if (!front)
        return;
    pixels::Buffer const screen = front->View();
    RECT area = screen.Bounds();
    // The window with the exclusive level shows the entire front memory, wherever its own client
    // area lies.
    if (display.ExclusiveWindow() != handle) {
        POINT const origin = user::ClientOrigin(window);
        area = RECT { origin.x, origin.y, origin.x + window.ClientWidth(), origin.y + window.ClientHeight() };
    }
    RECT const reached = pixels::Intersect(area, dirty);
    if (pixels::IsEmpty(area) || pixels::IsEmpty(reached))
        return;
    int const width = area.right - area.left;
    int const height = area.bottom - area.top;
    RECT const visible = pixels::Intersect(area, screen.Bounds());
    bool const covered = visible.left == area.left && visible.top == area.top && visible.right == area.right
        && visible.bottom == area.bottom;
    // Kept between calls to reuse its storage. The client image may point into it, so those pixels
    // hold only until the next copy.
    static std::vector<std::uint32_t> image;
    backend::ClientImage client { backend::PixelLayout::Argb8888, width, height, static_cast<std::size_t>(width) * 4,
        nullptr };
    if (covered && screen.layout == pixels::Layout::Xrgb8888()) {
        // A 32-bit screen under the whole client area is shown from its own rows.
        client = { backend::PixelLayout::Xrgb8888, width, height, static_cast<std::size_t>(screen.pitch),
            screen.Row(area.top) + static_cast<std::size_t>(area.left) * 4 };
    } else {
        CopyToArgb(screen, area, image);
        client.pixels = image.data();
    }
    // The part is relative to the client image: dirty ground (110,60,150,90) in a client area
    // starting at (100,50) becomes (10,10,50,40).
    RECT const part { reached.left - area.left, reached.top - area.top, reached.right - area.left,
        reached.bottom - area.top };
    bool const whole = part.left == 0 && part.top == 0 && part.right == client.width && part.bottom == client.height;
    backend::Current().Present(handle, client, whole ? std::span<RECT const> {} : std::span<RECT const>(&part, 1));
}

}

void PresentDirty()
{
    // Taken before the windows are visited, so anything marked dirty during the loop is kept for
    // the next call.
    RECT const dirty = Display::Current().TakeDirty();
    if (pixels::IsEmpty(dirty))
        return;
    auto& table = user::WindowTable::Current();
    for (HWND const handle : table.Windows()) {
        // A handle may no longer name a window by the time its turn comes, hence the null check.
        user::Window const* window = table.Find(handle);
        if (window == nullptr || !window->IsTopLevel() || !user::IsShowing(*window))
            continue;
        Present(handle, *window, dirty);
    }
}

}

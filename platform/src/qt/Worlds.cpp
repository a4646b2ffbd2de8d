// Off-screen worlds over caller memory and the ports of windows.

#include "qt/Model.h"

#include "display/Display.h"
#include "user/WindowTable.h"

#include <algorithm>

// What a PixMapHandle points to: a link back to its world, through which the lock calls find the
// lock count. Add creates it and Remove deletes it together with the world.
struct QT::PixMapRecord {
    GWorldPtr world = nullptr;
};

namespace plat::qt {

namespace {

// The world format that stores pixels as the screen does; 0 for none.
QT::OSType ScreenFormat(pixels::Layout const& layout)
{
    // The layouts are named from the highest bits down, the world formats by bytes in memory.
    // Rgb888 therefore pairs with 24BGR, as a little-endian pixel has its lowest byte, blue,
    // first.
    if (layout == pixels::Layout::Rgb555())
        return QT::k16LE555PixelFormat;
    if (layout == pixels::Layout::Rgb565())
        return QT::k16LE565PixelFormat;
    if (layout == pixels::Layout::Rgb888())
        return QT::k24BGRPixelFormat;
    // The fourth byte of the screen's pixels is unused: the world keeps it 0.
    if (layout == pixels::Layout::Xrgb8888())
        return QT::k32BGRAPixelFormat;
    return 0;
}

QT::GWorldPtr Add(std::unique_ptr<QT::GWorldRecord> world)
{
    // The list holds plain pointers. From here the record and its pixMap live until Remove deletes
    // them.
    world->pixMap = new QT::PixMapRecord { world.get() };
    Worlds().push_back(world.get());
    return world.release();
}

// Forgets a world or port: movies that drew there draw nowhere.
void Remove(QT::GWorldPtr world)
{
    // Movies and controllers keep bare pointers to worlds, so these are cleared before the record
    // is deleted; otherwise they would dangle.
    for (auto const movie : Movies()) {
        if (movie->world == world)
            movie->world = nullptr;
    }
    for (auto const controller : Controllers()) {
        if (controller->port == world)
            controller->port = nullptr;
    }
    auto& worlds = Worlds();
    // The world must be in the list, since erasing the end iterator is undefined. Callers check
    // with IsWorld first.
    worlds.erase(std::find(worlds.begin(), worlds.end(), world));
    delete world->pixMap;
    delete world;
}

}

int PixelBytes(QT::OSType format)
{
    // A result of 0 marks a format that worlds cannot have; NewGWorldFromPtr relies on it to
    // refuse one.
    switch (format) {
    case QT::k8IndexedPixelFormat: return 1;
    case QT::k16LE555PixelFormat:
    case QT::k16LE565PixelFormat: return 2;
    case QT::k24RGBPixelFormat:
    case QT::k24BGRPixelFormat: return 3;
    case QT::k32ARGBPixelFormat:
    case QT::k32BGRAPixelFormat:
    case QT::k32RGBAPixelFormat:
    case QT::k32ABGRPixelFormat: return 4;
    default: return 0;
    }
}

bool IsWorld(QT::GWorldPtr world)
{
    auto const& worlds = Worlds();
    // Compares addresses without reading through the pointer, so it can be asked about a world
    // already disposed of.
    return world && std::find(worlds.begin(), worlds.end(), world) != worlds.end();
}

bool TargetOf(QT::GWorldRecord const& port, DrawTarget& target)
{
    target = DrawTarget {};
    // A record without a window is an off-screen world and is its own target. It can be drawn to
    // once it has pixels.
    if (!port.window) {
        target.world = port;
        return port.pixels != nullptr;
    }
    auto const& display = display::Display::Current();
    user::Window const* window = user::WindowTable::Current().Find(port.window);
    auto const front = display.Front();
    if (!window || !front || !user::IsShowing(*window))
        return false;
    pixels::Buffer const screen = front->View();
    QT::OSType const format = ScreenFormat(screen.layout);
    if (format == 0)
        return false;
    // The exclusive window is drawn from the screen's corner, wherever its client area is said to
    // be.
    POINT const origin = display.ExclusiveWindow() == port.window ? POINT {} : user::ClientOrigin(*window);
    RECT const client { origin.x, origin.y, origin.x + window->ClientWidth(), origin.y + window->ClientHeight() };
    // Only the part of the client area that lies on the screen can be drawn. On a 640x480 screen,
    // a 320x240 client at (-10, 20) leaves columns 0 to 310 and rows 20 to 260.
    RECT const visible = pixels::Intersect(client, screen.Bounds());
    if (pixels::IsEmpty(visible))
        return false;
    target.world.format = format;
    // The bounds are in the window's coordinates: that example gives left 10, top 0, right 320,
    // bottom 240. The pixel pointer belongs to this visible corner, not to the client's origin, so
    // drawing code must subtract the bounds' left and top.
    target.world.bounds = QT::Rect { static_cast<short>(visible.top - origin.y), static_cast<short>(visible.left - origin.x),
        static_cast<short>(visible.bottom - origin.y), static_cast<short>(visible.right - origin.x) };
    target.world.pixels = screen.Row(visible.top) + static_cast<std::ptrdiff_t>(visible.left) * PixelBytes(format);
    target.world.rowBytes = screen.pitch;
    target.onScreen = true;
    target.origin = origin;
    target.paints = window->paints;
    return true;
}

void MarkDrawn(DrawTarget const& target, QT::Rect const& box)
{
    if (!target.onScreen)
        return;
    auto const& bounds = target.world.bounds;
    // The box is in window coordinates. It is clipped to the visible bounds and then moved by the
    // origin. With the origin at (-10, 20) and left bound 10, a box of columns 0 to 20 and rows 0
    // to 10 marks screen columns 0 to 10 and rows 20 to 30.
    RECT const drawn = pixels::Intersect(RECT { box.left, box.top, box.right, box.bottom },
        RECT { bounds.left, bounds.top, bounds.right, bounds.bottom });
    if (pixels::IsEmpty(drawn))
        return;
    display::Display::Current().MarkDirty(RECT { drawn.left + target.origin.x, drawn.top + target.origin.y,
        drawn.right + target.origin.x, drawn.bottom + target.origin.y });
}

}

namespace QT {

using plat::qt::SetError;

CGrafPtr CreatePortAssociation(HWND window, Ptr, long)
{
    if (plat::qt::Injected("CreatePortAssociation"))
        return nullptr;
    if (!window) {
        SetError(paramErr);
        return nullptr;
    }
    // A window has one port at most, so a second call returns the first one. A failed lookup
    // leaves paramErr set, which the noErr below replaces.
    if (auto* port = GetNativeWindowPort(window))
        return port;
    auto world = std::make_unique<GWorldRecord>();
    world->window = window;
    SetError(noErr);
    return plat::qt::Add(std::move(world));
}

void DestroyPortAssociation(CGrafPtr port)
{
    // Off-screen worlds are refused here; DisposeGWorld is the call for them.
    if (!plat::qt::IsWorld(port) || !port->window) {
        SetError(paramErr);
        return;
    }
    plat::qt::Remove(port);
    SetError(noErr);
}

GrafPtr GetNativeWindowPort(HWND window)
{
    for (auto* world : plat::qt::Worlds()) {
        // Off-screen worlds have a null window, so without the first test a null argument would
        // match one of them.
        if (window && world->window == window) {
            SetError(noErr);
            return world;
        }
    }
    SetError(paramErr);
    return nullptr;
}

OSErr NewGWorldFromPtr(GWorldPtr* world, OSType pixelFormat, Rect const* bounds, CTabHandle, GDHandle, long,
    Ptr pixels, long rowBytes)
{
    if (plat::qt::Injected("NewGWorldFromPtr"))
        return GetMoviesError();
    if (!world || !bounds || !pixels)
        return SetError(paramErr);
    *world = nullptr;
    int const bytes = plat::qt::PixelBytes(pixelFormat);
    long const width = long(bounds->right) - bounds->left;
    long const height = long(bounds->bottom) - bounds->top;
    // A row must hold its pixels: 100 pixels of 24 bits need a rowBytes of 300 or more. Negative
    // strides fail the same test, and empty or reversed bounds fail the others.
    if (bytes == 0 || width <= 0 || height <= 0 || rowBytes < width * bytes)
        return SetError(paramErr);
    auto created = std::make_unique<GWorldRecord>();
    created->format = pixelFormat;
    created->bounds = *bounds;
    // The pixels are not copied. The memory stays the caller's and must outlast the world.
    created->pixels = reinterpret_cast<std::uint8_t*>(pixels);
    created->rowBytes = rowBytes;
    *world = plat::qt::Add(std::move(created));
    return SetError(noErr);
}

PixMapHandle GetGWorldPixMap(GWorldPtr world)
{
    return plat::qt::IsWorld(world) ? world->pixMap : nullptr;
}

Boolean LockPixels(PixMapHandle pixels)
{
    if (!pixels || !plat::qt::IsWorld(pixels->world))
        return 0;
    ++pixels->world->lockCount;
    return 1;
}

void UnlockPixels(PixMapHandle pixels)
{
    // An unlock without a matching lock leaves the count at 0.
    if (pixels && plat::qt::IsWorld(pixels->world))
        pixels->world->lockCount = std::max(0, pixels->world->lockCount - 1);
}

void DisposeGWorld(GWorldPtr world)
{
    if (!plat::qt::IsWorld(world)) {
        SetError(paramErr);
        return;
    }
    // Frees the record and its pixMap; the caller's pixel memory is left alone.
    plat::qt::Remove(world);
    SetError(noErr);
}

}

// Device contexts and the objects selected into them.

#include "display/Display.h"
#include "core/Fail.h"
#include "gdi/Objects.h"
#include "user/WindowTable.h"

#include <algorithm>
#include <utility>

using namespace plat::gdi;

namespace {

Objects& Table()
{
    return Objects::Current();
}

// No rectangle gives NULLREGION, one gives SIMPLEREGION and two or more give COMPLEXREGION.
int RegionKind(std::vector<RECT> const& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}

// Every successful call adds a new context with its own handle and default objects; nothing is
// shared between two calls for one window. It stays in the table until ReleaseDC or a reset.
HDC WINAPI GetDC(HWND window)
{
    if (Table().Injected("GetDC"))
        return plat::Fail(ERROR_NOT_ENOUGH_MEMORY, HDC { nullptr });
    auto context = std::make_unique<Context>();
    if (window == nullptr) {
        context->kind = ContextKind::Screen;
    } else if (window == plat::user::DesktopWindow()) {
        // The desktop window is tested before the table lookup, so its context covers the whole
        // screen just as a null window does, with no client origin and no clipping around
        // children.
        context->kind = ContextKind::Screen;
    } else if (plat::user::WindowTable::Current().Find(window) != nullptr) {
        context->kind = ContextKind::Window;
        context->window = window;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return Table().AddContext(std::move(context));
}

// The window argument plays no part; the handle alone finds the context. The kind check keeps
// memory contexts for DeleteDC and borrowed ones for DeleteBorrowedContext.
int WINAPI ReleaseDC(HWND, HDC handle)
{
    Context const* context = Table().FindContext(handle);
    if (context == nullptr || (context->kind != ContextKind::Screen && context->kind != ContextKind::Window))
        return 0;
    return Table().RemoveContext(handle) ? 1 : 0;
}

// The given context is only checked for existence and none of its settings carry over. A null
// handle is allowed.
HDC WINAPI CreateCompatibleDC(HDC handle)
{
    if (handle != nullptr && Table().FindContext(handle) == nullptr)
        return nullptr;
    auto context = std::make_unique<Context>();
    context->kind = ContextKind::Memory;
    // A memory context must have a bitmap from the start: Resolve and SelectObject both follow
    // this pointer without a null check.
    context->bitmap = Table().DefaultBitmap();
    return Table().AddContext(std::move(context));
}

// Removing the context also frees its bitmap to be selected elsewhere, which RemoveContext takes
// care of.
BOOL WINAPI DeleteDC(HDC handle)
{
    Context const* context = Table().FindContext(handle);
    if (context == nullptr || context->kind != ContextKind::Memory)
        return FALSE;
    return Table().RemoveContext(handle) ? TRUE : FALSE;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour)
{
    // The top byte of a COLORREF is no part of the colour, so only the low 24 bits are kept.
    return reinterpret_cast<HBRUSH>(Table().Add(std::make_shared<Brush>(colour & 0xFFFFFF, false)));
}

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom)
{
    // Windows orders the corners; an empty rectangle makes an empty region.
    RECT const rect { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
    std::vector<RECT> rects;
    // An empty region is still a valid object with a handle. Selected as a clip it leaves no
    // rectangles, so drawing changes nothing.
    if (!plat::pixels::IsEmpty(rect))
        rects.push_back(rect);
    return reinterpret_cast<HRGN>(Table().Add(std::make_shared<Region>(std::move(rects))));
}

HGDIOBJ WINAPI GetStockObject(int index)
{
    // Stock numbers with no object behind them come back as null, both out of range and in the
    // gaps between the brushes, the font and the palette.
    auto const object = Table().Stock(index);
    return object ? object->handle : nullptr;
}

// Sets the clip from a copy of the region's rectangles, so the region can be changed or deleted
// afterwards without touching the context.
int WINAPI SelectClipRgn(HDC handle, HRGN regionHandle)
{
    Context* context = Table().FindContext(handle);
    if (context == nullptr)
        return ERROR;
    if (regionHandle == nullptr) {
        // Having no clip is not the same as an empty one: without a clip ClipRects takes the whole
        // target, with an empty one it returns nothing.
        context->clip.reset();
        return SIMPLEREGION;
    }
    auto const region = Table().FindAs<Region>(reinterpret_cast<HGDIOBJ>(regionHandle), ObjectKind::Region);
    if (!region)
        return ERROR;
    context->clip = region->rects;
    return RegionKind(region->rects);
}

// Dispatches on the object's kind, replaces the matching one in the context and returns the handle
// it replaced, so that the caller can select it back. The context shares ownership of what is
// selected.
HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ objectHandle)
{
    Context* context = Table().FindContext(handle);
    auto const object = Table().Find(objectHandle);
    if (context == nullptr || !object)
        return nullptr;
    switch (object->kind) {
    case ObjectKind::Brush: {
        // The old handle must be read before the assignment, which may drop the last owner of the
        // old brush if it was already deleted.
        HGDIOBJ const previous = context->brush->handle;
        context->brush = object;
        return previous;
    }
    case ObjectKind::Font: {
        HGDIOBJ const previous = context->font->handle;
        context->font = object;
        return previous;
    }
    // A region is copied and not held, so there is no earlier object to return; the result is the
    // region kind in the form of a handle.
    case ObjectKind::Region:
        return reinterpret_cast<HGDIOBJ>(
            static_cast<LONG_PTR>(SelectClipRgn(handle, reinterpret_cast<HRGN>(objectHandle))));
    case ObjectKind::Bitmap: {
        // The cast is unchecked and relies on the kind tested by the switch.
        auto bitmap = std::static_pointer_cast<Bitmap>(object);
        // A bitmap lives in one memory context at a time.
        if (context->kind != ContextKind::Memory || (!bitmap->stock && bitmap->selectedInto != nullptr && bitmap->selectedInto != handle))
            return nullptr;
        HGDIOBJ const previous = context->bitmap->handle;
        // The old bitmap is released before the new one is marked. When a bitmap is selected again
        // into the context that holds it, both are the same object, and the other order would
        // leave it marked as free.
        if (!context->bitmap->stock)
            context->bitmap->selectedInto = nullptr;
        // Stock bitmaps are never marked, because many memory contexts hold the default one at
        // once.
        if (!bitmap->stock)
            bitmap->selectedInto = handle;
        context->bitmap = std::move(bitmap);
        return previous;
    }
    case ObjectKind::Palette:
    case ObjectKind::Icon:
        // SelectPalette selects palettes; icons are not selected.
        return nullptr;
    }
    return nullptr;
}

// Deleting takes the handle out of the table. An object still selected in a context lives on there
// until it is replaced or the context goes. Icons are left to DestroyIcon.
BOOL WINAPI DeleteObject(HGDIOBJ objectHandle)
{
    auto const object = Table().Find(objectHandle);
    if (!object || object->kind == ObjectKind::Icon)
        return FALSE;
    // Stock objects report success but stay, since new contexts keep taking them as defaults.
    if (object->stock)
        return TRUE;
    return Table().Remove(objectHandle) ? TRUE : FALSE;
}

int WINAPI GetDeviceCaps(HDC handle, int index)
{
    Context const* context = Table().FindContext(handle);
    if (context == nullptr)
        return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return plat::display::Display::Current().Dpi();
    case PLANES:
        return 1;
    // In a palette mode the screen reports the mode's depth, whatever layout the front buffer
    // really has. Memory contexts report the depth of their bitmap, so 1 before a bitmap is
    // selected.
    case BITSPIXEL: {
        int const paletteBits = plat::display::Display::Current().PaletteBits();
        bool const onScreen = context->kind == ContextKind::Screen || context->kind == ContextKind::Window;
        return onScreen && paletteBits != 0 ? paletteBits : Resolve(*context).buffer.layout.bits;
    }
    case HORZRES:
        return Resolve(*context).bounds.right;
    case VERTRES:
        return Resolve(*context).bounds.bottom;
    default:
        return 0;
    }
}

// Like the setters below, this stores the new value and returns the one it replaces, or the
// function's error value when the handle is unknown.
COLORREF WINAPI SetTextColor(HDC handle, COLORREF colour)
{
    Context* context = Table().FindContext(handle);
    if (context == nullptr)
        return CLR_INVALID;
    return std::exchange(context->textColour, colour);
}

COLORREF WINAPI SetBkColor(HDC handle, COLORREF colour)
{
    Context* context = Table().FindContext(handle);
    if (context == nullptr)
        return CLR_INVALID;
    return std::exchange(context->backgroundColour, colour);
}

// Other modes are refused without a change. Neither valid mode is 0, so 0 can stand for failure.
int WINAPI SetBkMode(HDC handle, int mode)
{
    Context* context = Table().FindContext(handle);
    if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(context->backgroundMode, mode);
}

UINT WINAPI SetTextAlign(HDC handle, UINT align)
{
    Context* context = Table().FindContext(handle);
    if (context == nullptr)
        return GDI_ERROR;
    return std::exchange(context->textAlign, align);
}

// Only MM_TEXT is accepted, as drawing takes coordinates for pixels and adds nothing but the
// target's origin.
int WINAPI SetMapMode(HDC handle, int mode)
{
    Context* context = Table().FindContext(handle);
    if (context == nullptr || mode != MM_TEXT)
        return 0;
    return std::exchange(context->mapMode, mode);
}

int WINAPI SetTextCharacterExtra(HDC handle, int extra)
{
    Context* context = Table().FindContext(handle);
    // The error value is the lowest int and not 0, because 0 is an ordinary spacing to get back.
    if (context == nullptr)
        return static_cast<int>(0x80000000u);
    return std::exchange(context->characterExtra, extra);
}

BOOL WINAPI SetTextJustification(HDC handle, int extra, int count)
{
    // Only "no justification" is carried out.
    return Table().FindContext(handle) != nullptr && extra == 0 ? TRUE : FALSE;
}

int WINAPI SetStretchBltMode(HDC handle, int mode)
{
    Context* context = Table().FindContext(handle);
    if (context == nullptr || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(context->stretchMode, mode);
}

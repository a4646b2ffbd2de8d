// Icons: a colour picture over a mask, drawn as Windows draws them.

#include "gdi/Objects.h"

using namespace plat::gdi;

namespace {

// A copy of a bitmap's pixels, so that the icon keeps them after the bitmap is deleted.
std::shared_ptr<Bitmap> CopyOf(Bitmap const& bitmap)
{
    // The pixel memory and palette are duplicated; the copy is neither stock nor selected
    // anywhere.
    auto copy = std::make_shared<Bitmap>();
    copy->memory = bitmap.memory;
    copy->palette = bitmap.palette;
    // This also copies the pointer into the original's memory, so it must be followed by the
    // correction below. Without it the icon would read freed memory once the bitmap is gone.
    copy->rows = bitmap.rows;
    // The rows keep their place and direction in the copied memory.
    copy->rows.pixels = copy->memory.data() + (bitmap.rows.pixels - bitmap.memory.data());
    return copy;
}

}

// Both pictures must be of one size, because DrawIcon uses the colour picture's rectangle for the
// mask as well. The caller still owns the two bitmaps and has to delete them.
HICON WINAPI CreateIconIndirect(const ICONINFO* info)
{
    if (info == nullptr)
        return nullptr;
    auto& objects = Objects::Current();
    auto const colour = objects.FindAs<Bitmap>(info->hbmColor, ObjectKind::Bitmap);
    auto const mask = objects.FindAs<Bitmap>(info->hbmMask, ObjectKind::Bitmap);
    if (!colour || !mask || colour->stock || mask->stock || colour->rows.width != mask->rows.width
        || colour->rows.height != mask->rows.height)
        return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->colour = CopyOf(*colour);
    icon->mask = CopyOf(*mask);
    return reinterpret_cast<HICON>(objects.Add(std::move(icon)));
}

// The kind is checked first, so the handle of a brush or bitmap cannot be removed this way.
BOOL WINAPI DestroyIcon(HICON handle)
{
    auto& objects = Objects::Current();
    HGDIOBJ const object = reinterpret_cast<HGDIOBJ>(handle);
    if (!objects.FindAs<Icon>(object, ObjectKind::Icon))
        return FALSE;
    return objects.Remove(object) ? TRUE : FALSE;
}

// Draws the icon at its own size in two passes, mask first and colour second.
BOOL WINAPI DrawIcon(HDC handle, int x, int y, HICON iconHandle)
{
    auto& objects = Objects::Current();
    Context const* context = objects.FindContext(handle);
    auto const icon = objects.FindAs<Icon>(reinterpret_cast<HGDIOBJ>(iconHandle), ObjectKind::Icon);
    if (context == nullptr || !icon)
        return FALSE;
    Target const target = Resolve(*context);
    if (target.buffer.pixels == nullptr)
        return FALSE;
    plat::pixels::Buffer const colour = icon->colour->View();
    plat::pixels::Buffer const mask = icon->mask->View();
    RECT const whole = colour.Bounds();
    RECT const placed { x + target.origin.x, y + target.origin.y, x + colour.width + target.origin.x,
        y + colour.height + target.origin.y };
    // The same byte that RopIndex takes from an operation code.
    constexpr std::uint8_t kAnd = SRCAND >> 16;
    constexpr std::uint8_t kXor = SRCINVERT >> 16;
    for (RECT const& clip : ClipRects(*context, target)) {
        // AND must come before XOR. For a channel holding 0x5A, a mask of 0xFF and colour 0 give
        // 0x5A again, so it is transparent; a mask of 0 and colour 0x33 clear it and leave 0x33.
        plat::pixels::Blit(target.buffer, placed, clip, mask, whole, plat::pixels::BlitOptions { false, 0, kAnd });
        plat::pixels::Blit(target.buffer, placed, clip, colour, whole, plat::pixels::BlitOptions { false, 0, kXor });
    }
    Drawn(target);
    return TRUE;
}

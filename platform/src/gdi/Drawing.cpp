// Fills and blits through device contexts.

#include "gdi/Objects.h"

using namespace plat::gdi;
using plat::pixels::Buffer;

namespace {

// The raster operation's index is the third byte of the code: SRCCOPY, 0x00CC0020, gives 0xCC. The
// low word is dropped.
std::uint8_t RopIndex(DWORD rop)
{
    return static_cast<std::uint8_t>(rop >> 16);
}

// Both layouts must be readable: palette pixels convert only through a palette.
bool Convertible(Buffer const& destination, Buffer const& source)
{
    // Equal layouts pass before palettes are looked at, so two 8-bit buffers are accepted even
    // when neither has colours.
    if (destination.layout == source.layout)
        return true;
    auto const readable = [](Buffer const& buffer) { return !buffer.layout.Indexed() || buffer.palette.size > 0; };
    return readable(destination) && readable(source);
}

// The common path of BitBlt and StretchBlt. Both rectangles arrive in context coordinates with
// sizes above zero, are moved to buffer coordinates by each target's origin, and are then drawn
// once per clip rectangle. Equal sizes mean a plain copy, different sizes a stretch, and the two
// treat a source that reaches outside its bounds differently.
BOOL Blit(HDC destinationHandle, RECT const& destinationRect, HDC sourceHandle, RECT const& sourceRect, DWORD rop)
{
    auto& objects = Objects::Current();
    Context const* destination = objects.FindContext(destinationHandle);
    std::uint8_t const index = RopIndex(rop);
    // Operations with a pattern (a brush) are not carried out.
    if (destination == nullptr || plat::pixels::RopReadsPattern(index))
        return FALSE;
    Target const target = Resolve(*destination);
    // Resolve returns an empty target when there is no front buffer or the window is gone; the
    // null pixel pointer is the sign of it.
    if (target.buffer.pixels == nullptr)
        return FALSE;
    auto const clips = ClipRects(*destination, target);
    RECT const placed { destinationRect.left + target.origin.x, destinationRect.top + target.origin.y,
        destinationRect.right + target.origin.x, destinationRect.bottom + target.origin.y };

    // Operations such as BLACKNESS or DSTINVERT need no source, so the source handle is not looked
    // up here and may be null. The pixel value 0 is only a filler, as the result depends on the
    // operation and the destination.
    if (!plat::pixels::RopReadsSource(index)) {
        for (RECT const& clip : clips)
            plat::pixels::Fill(target.buffer, placed, clip, 0, index);
        Drawn(target);
        return TRUE;
    }
    Context const* source = objects.FindContext(sourceHandle);
    if (source == nullptr)
        return FALSE;
    Target const from = Resolve(*source);
    // This is checked before any pixel is written, so a pair that cannot be converted leaves the
    // destination unchanged.
    if (from.buffer.pixels == nullptr || !Convertible(target.buffer, from.buffer))
        return FALSE;
    RECT read { sourceRect.left + from.origin.x, sourceRect.top + from.origin.y, sourceRect.right + from.origin.x,
        sourceRect.bottom + from.origin.y };
    RECT written = placed;
    bool const stretched = read.right - read.left != written.right - written.left || read.bottom - read.top != written.bottom - written.top;
    // Bounds are relative to the context, so they get the same shift as the rectangle they are
    // compared with.
    RECT const sourceBounds { from.bounds.left + from.origin.x, from.bounds.top + from.origin.y, from.bounds.right + from.origin.x,
        from.bounds.bottom + from.origin.y };
    if (!stretched) {
        // A source partly outside its bitmap copies the part inside.
        RECT const inside = plat::pixels::Intersect(read, sourceBounds);
        // Each edge of the destination moves by as much as the source edge did. Reading from -2 to
        // 8 in a source that starts at 0 becomes 0 to 8, and a destination from 50 to 60 becomes
        // 52 to 60, so pixels keep their place.
        written = RECT { written.left + inside.left - read.left, written.top + inside.top - read.top,
            written.right + inside.right - read.right, written.bottom + inside.bottom - read.bottom };
        read = inside;
        // A source wholly outside its bounds counts as success with nothing drawn, and the display
        // is not marked as changed.
        if (plat::pixels::IsEmpty(read))
            return TRUE;
    } else {
        // Cutting a stretched source would need fractions of destination pixels to keep the scale,
        // so one that is not fully inside is refused.
        RECT const inside = plat::pixels::Intersect(read, sourceBounds);
        if (inside.left != read.left || inside.top != read.top || inside.right != read.right || inside.bottom != read.bottom)
            return FALSE;
    }
    plat::pixels::BlitOptions const options { false, 0, index };
    for (RECT const& clip : clips) {
        if (!plat::pixels::Blit(target.buffer, written, clip, from.buffer, read, options))
            return FALSE;
    }
    Drawn(target);
    return TRUE;
}

}

BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    // Negative sizes fail, but an empty area succeeds before any handle is looked at.
    if (width < 0 || height < 0)
        return FALSE;
    if (width == 0 || height == 0)
        return TRUE;
    return Blit(destination, RECT { x, y, x + width, y + height }, source, RECT { sourceX, sourceY, sourceX + width, sourceY + height }, rop);
}

BOOL WINAPI StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, DWORD rop)
{
    // Mirroring by negative sizes is not carried out.
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return FALSE;
    // An empty destination is tested before an empty source, so with both at zero the call
    // succeeds. A zero source for a real destination fails, since there is nothing to scale.
    if (width == 0 || height == 0)
        return TRUE;
    if (sourceWidth == 0 || sourceHeight == 0)
        return FALSE;
    return Blit(destination, RECT { x, y, x + width, y + height }, source,
        RECT { sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight }, rop);
}

// Fills with the brush's colour through each clip rectangle. The right and bottom edges are handed
// on as they are, with only the origin added.
int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    auto& objects = Objects::Current();
    Context const* context = objects.FindContext(handle);
    auto const brush = objects.FindAs<Brush>(reinterpret_cast<HGDIOBJ>(brushHandle), ObjectKind::Brush);
    if (context == nullptr || rect == nullptr || !brush)
        return 0;
    // A hollow brush paints nothing and is a success, even if the context has no buffer at the
    // moment.
    if (brush->hollow)
        return 1;
    Target const target = Resolve(*context);
    if (target.buffer.pixels == nullptr)
        return 0;
    RECT const placed { rect->left + target.origin.x, rect->top + target.origin.y, rect->right + target.origin.x,
        rect->bottom + target.origin.y };
    // The colour is converted once to the destination's own pixel format, so the fills write a
    // ready value.
    std::uint32_t const pixel = PixelFor(target.buffer, brush->colour);
    for (RECT const& clip : ClipRects(*context, target))
        plat::pixels::Fill(target.buffer, placed, clip, pixel);
    Drawn(target);
    return 1;
}

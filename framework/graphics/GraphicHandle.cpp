/*
 * Draws on a picture in two layers. The public calls refuse a read-only picture or a null
 * argument, cut the figure to the clip rectangle where that can be done up front, and hand the
 * rest to a Do operation, which works through a software effect or through locked pixels. Colour
 * overloads first turn the colour into a pixel, and the shortest overloads take the stored pen,
 * fill and raster operation. A figure that is clipped away entirely counts as success; false means
 * a refusal or a failure. Lock as defined here answers false, so the steps that begin with it fail
 * on the base itself.
 */
#include "framework/graphics/GraphicHandle.h"

#include "framework/core/Error.h"
#include "framework/graphics/BlitEffect.h"
#include "framework/graphics/Clipping.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicEvent.h"
#include "framework/graphics/LineEffects.h"
#include "framework/graphics/PixelAccess.h"

#include <algorithm>
#include <limits>

namespace Ravo::Omk {

GraphicHandle::GraphicHandle(ResourceEngine* engine)
    : ResourceHandle(engine)
{
}

GraphicHandle::~GraphicHandle()
{
    m_graphics.clear();
}

std::int32_t GraphicHandle::GetPitch() const
{
    // A pitch of 0 is the mark of an unlocked picture, so it is reported and the comma expression
    // then yields 0. A negative pitch passes as valid.
    if (m_pitch == 0)
        return ReportFailure(GraphicSystemError::kNotLocked), 0;
    return m_pitch;
}

std::uint8_t* GraphicHandle::GetBits() const
{
    if (!m_bits)
        return ReportFailureNull(GraphicSystemError::kNotLocked);
    return m_bits;
}

void GraphicHandle::AddGraphic(Graphic* graphic)
{
    m_graphics.push_back(graphic);
}

void GraphicHandle::RemoveGraphic(Resource const* resource)
{
    // The stored pointer is converted up to Resource before the comparison, so both sides name the
    // same base part of the object. Only addresses are compared.
    m_graphics.remove_if([&](Graphic const* graphic) { return static_cast<Resource const*>(graphic) == resource; });
}

bool GraphicHandle::IsValid() const
{
    return false;
}

bool GraphicHandle::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    return true;
}

bool GraphicHandle::SetClipRect(Rect const* rect)
{
    if (!rect)
        return false;
    // The clip is stored before it is judged, so a false answer for an area of no width or height
    // still leaves the new clip in force; only a null rectangle keeps the old one. On a 640 by 480
    // picture, (-10, 5, 700, 100) becomes (0, 5, 640, 100).
    m_clipRect = *rect;
    m_clipRect.left = std::max(m_clipRect.left, 0);
    m_clipRect.top = std::max(m_clipRect.top, 0);
    // The width is unsigned and the edge signed; comparing in 64 bits keeps a negative edge from
    // turning into a huge number.
    m_clipRect.right = std::int32_t(std::min<std::int64_t>(m_clipRect.right, m_width));
    m_clipRect.bottom = std::int32_t(std::min<std::int64_t>(m_clipRect.bottom, m_height));
    return m_clipRect.left != m_clipRect.right && m_clipRect.top != m_clipRect.bottom;
}

bool GraphicHandle::SetPenColour(Colour const* colour)
{
    // Only the converted pixel is kept. A later change of the pixel format through SetDescription
    // does not convert it again, so the pen must then be set anew.
    return SetPenPixel(ColourToPixel(colour));
}

Colour GraphicHandle::GetPenColour()
{
    // Rebuilt from the stored pixel, so this is the colour the format could hold, which may differ
    // from the one that was set.
    return PixelToColour(m_penPixel);
}

bool GraphicHandle::SetPenPixel(std::uint32_t pixel)
{
    m_penPixel = pixel;
    return true;
}

bool GraphicHandle::SetFill(bool fill)
{
    m_fill = fill;
    return true;
}

bool GraphicHandle::SetColourKeyEnabled(bool enabled)
{
    m_colourKeyEnabled = enabled;
    return true;
}

bool GraphicHandle::SetColourKey(Colour const* colour)
{
    // Like the pen, the key is kept as a pixel of the format in use at this moment.
    return SetColourKeyPixel(ColourToPixel(colour));
}

Colour GraphicHandle::GetColourKey()
{
    return PixelToColour(m_colourKeyPixel);
}

bool GraphicHandle::SetColourKeyPixel(std::uint32_t pixel)
{
    m_colourKeyPixel = pixel;
    return true;
}

bool GraphicHandle::SetPenWidth(std::int32_t width)
{
    m_penWidth = width;
    return true;
}

bool GraphicHandle::SetRasterOp(std::uint32_t op)
{
    m_rasterOp = op;
    return true;
}

bool GraphicHandle::Blit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op)
{
    if (!destination || !source || !sourceRect)
        return false;
    ClipBox d(*destination);
    ClipBox s(*sourceRect);
    // Equal sizes need no stretching, so the work goes to the overload that takes a point, which
    // makes its own read-only test.
    if (d.Width() == s.Width() && d.Height() == s.Height()) {
        Point const at(destination->left, destination->top);
        return Blit(&at, source, sourceRect, op);
    }
    if (m_readOnly)
        return false;
    // The proportions divide by both sizes: an empty or inverted rectangle has nothing
    // to draw.
    if (d.IsEmpty() || s.IsEmpty())
        return true;
    // Both boxes go through each clipping step together, because a cut in one has to be matched in
    // the other to keep the scale: with 10 source columns stretched over 20, losing 4 destination
    // columns corresponds to losing 2 source columns. The source bounds come first, then the clip
    // rectangle.
    if (!ClipStretchedToSource(d, s, source->Width(), source->Height()) || d.IsEmpty())
        return true;
    if (!ClipStretchedToClip(d, s, ClipBox(m_clipRect)))
        return true;
    Rect const clippedDestination = d.ToRect();
    Rect const clippedSource = s.ToRect();
    return DoBlit(&clippedDestination, source, &clippedSource, op);
}

bool GraphicHandle::Blit(Rect const* destination, GraphicHandle* source, std::uint32_t op)
{
    if (!destination || !source)
        return false;
    ClipBox d(*destination);
    std::int64_t const width = source->Width();
    std::int64_t const height = source->Height();
    if (d.Width() == width && d.Height() == height) {
        Point const at(destination->left, destination->top);
        return Blit(&at, source, op);
    }
    if (m_readOnly)
        return false;
    // An empty source or destination is a success with nothing drawn, and it must leave here
    // before the stretched clipping.
    if (width <= 0 || height <= 0 || d.IsEmpty())
        return true;
    // The source box is the whole source picture, so it cannot reach beyond the source and needs
    // clipping only against the destination's clip rectangle.
    ClipBox s(0, 0, width, height);
    if (!ClipStretchedToClip(d, s, ClipBox(m_clipRect)))
        return true;
    Rect const clippedDestination = d.ToRect();
    Rect const clippedSource = s.ToRect();
    return DoBlit(&clippedDestination, source, &clippedSource, op);
}

bool GraphicHandle::Blit(Point const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op)
{
    if (!destination || !source || !sourceRect)
        return false;
    if (m_readOnly)
        return false;
    ClipPoint d(*destination);
    ClipBox s(*sourceRect);
    // The source rectangle comes from the caller and may reach outside the source picture, so it
    // is cut to that picture before the destination clip is applied. If either step leaves
    // nothing, the call succeeds without drawing.
    if (!ClipUnstretchedToSource(d, s, source->Width(), source->Height()))
        return true;
    if (!ClipUnstretchedToClip(d, s, ClipBox(m_clipRect)))
        return true;
    Point const clippedDestination = d.ToPoint();
    Rect const clippedSource = s.ToRect();
    return DoBlit(&clippedDestination, source, &clippedSource, op);
}

bool GraphicHandle::Blit(Point const* destination, GraphicHandle* source, std::uint32_t op)
{
    if (!destination || !source)
        return false;
    if (m_readOnly)
        return false;
    if (source->Width() == 0 || source->Height() == 0)
        return true;
    ClipPoint d(*destination);
    ClipBox s(0, 0, source->Width(), source->Height());
    if (!ClipUnstretchedToClip(d, s, ClipBox(m_clipRect)))
        return true;
    Point const clippedDestination = d.ToPoint();
    Rect const clippedSource = s.ToRect();
    return DoBlit(&clippedDestination, source, &clippedSource, op);
}

bool GraphicHandle::Clear()
{
    if (m_readOnly)
        return false;
    // DoClear draws through DrawRectangle, which obeys the clip, so the clip has to cover the
    // whole picture first. It is not put back afterwards: a caller that needs a smaller clip must
    // set it again.
    m_clipRect = Rect(0, 0, std::int32_t(m_width), std::int32_t(m_height));
    return DoClear();
}

bool GraphicHandle::DrawLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op)
{
    if (!p || !q)
        return false;
    // Level and upright lines go to the simpler routines, which do their own read-only test and
    // clipping. A line whose two ends coincide takes the first branch and becomes a horizontal
    // line of one pixel.
    if (p->y == q->y)
        return DrawHorizontalLine(p->x, q->x, p->y, pixel, op);
    if (p->x == q->x)
        return DrawVerticalLine(p->x, p->y, q->y, pixel, op);
    if (m_readOnly)
        return false;
    // The clip is a rectangle, so a line with both ends inside lies inside entirely and needs no
    // clipping.
    if (InsideClip(*p) && InsideClip(*q))
        return DoLine(p, q, pixel, op);
    // ClipLine works on copies because the caller's points are const; when it leaves nothing, the
    // call still succeeds.
    Point from = *p;
    Point to = *q;
    if (!ClipLine(from, to, m_clipRect))
        return true;
    return DoLine(&from, &to, pixel, op);
}

bool GraphicHandle::DrawLine(Point const* p, Point const* q, Colour const* colour, std::uint32_t op)
{
    return DrawLine(p, q, ColourToPixel(colour), op);
}

bool GraphicHandle::DrawLine(Point const* p, Point const* q)
{
    return DrawLine(p, q, m_penPixel, m_rasterOp);
}

bool GraphicHandle::DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel,
    std::uint32_t op)
{
    if (m_readOnly)
        return false;
    if (y < m_clipRect.top || y >= m_clipRect.bottom)
        return true;
    // Ends may come in either order, and both belong to the line. Ordering them first lets the
    // clipping below treat x1 as the left end.
    if (x1 > x2)
        std::swap(x1, x2);
    std::int64_t const from = std::max<std::int64_t>(x1, m_clipRect.left);
    // The clip's right edge is exclusive, so the last drawable column is one less; the subtraction
    // is done in 64 bits so that it cannot overflow. With clip columns 0 to 100, a line given as
    // 120 and -5 is ordered to -5 and 120, then drawn from 0 to 99.
    std::int64_t const to = std::min<std::int64_t>(x2, std::int64_t(m_clipRect.right) - 1);
    if (from > to)
        return true;
    return DoHorizontalLine(std::int32_t(from), std::int32_t(to), y, pixel, op);
}

bool GraphicHandle::DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, Colour const* colour,
    std::uint32_t op)
{
    return DrawHorizontalLine(x1, x2, y, ColourToPixel(colour), op);
}

bool GraphicHandle::DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y)
{
    return DrawHorizontalLine(x1, x2, y, m_penPixel, m_rasterOp);
}

bool GraphicHandle::DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel,
    std::uint32_t op)
{
    if (m_readOnly)
        return false;
    if (x < m_clipRect.left || x >= m_clipRect.right)
        return true;
    if (y1 > y2)
        std::swap(y1, y2);
    std::int64_t const from = std::max<std::int64_t>(y1, m_clipRect.top);
    // The bottom edge is exclusive like the right one: with a clip from 10 to 50, a line from y 0
    // to y 60 is drawn from 10 to 49.
    std::int64_t const to = std::min<std::int64_t>(y2, std::int64_t(m_clipRect.bottom) - 1);
    if (from > to)
        return true;
    return DoVerticalLine(x, std::int32_t(from), std::int32_t(to), pixel, op);
}

bool GraphicHandle::DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, Colour const* colour,
    std::uint32_t op)
{
    return DrawVerticalLine(x, y1, y2, ColourToPixel(colour), op);
}

bool GraphicHandle::DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2)
{
    return DrawVerticalLine(x, y1, y2, m_penPixel, m_rasterOp);
}

bool GraphicHandle::DrawRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    if (m_readOnly || !rect)
        return false;
    // The rectangle goes on unclipped. Cutting it here would turn the clip's own border into an
    // edge of the outline, so DoRectangle clips the filled area or each side by itself.
    return DoRectangle(rect, pixel, fill, op);
}

bool GraphicHandle::DrawRectangle(Rect const* rect, Colour const* colour, bool fill, std::uint32_t op)
{
    return DrawRectangle(rect, ColourToPixel(colour), fill, op);
}

bool GraphicHandle::DrawRectangle(Rect const* rect)
{
    return DrawRectangle(rect, m_penPixel, m_fill, m_rasterOp);
}

bool GraphicHandle::DrawCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    if (m_readOnly || !centre)
        return false;
    // Centre and radius are handed over unclipped, since a partly visible circle cannot be
    // described by a smaller circle.
    return DoCircle(centre, radius, pixel, fill, op);
}

bool GraphicHandle::DrawCircle(Point const* centre, std::int32_t radius, Colour const* colour, bool fill, std::uint32_t op)
{
    return DrawCircle(centre, radius, ColourToPixel(colour), fill, op);
}

bool GraphicHandle::DrawCircle(Point const* centre, std::int32_t radius)
{
    return DrawCircle(centre, radius, m_penPixel, m_fill, m_rasterOp);
}

bool GraphicHandle::DrawShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    if (m_readOnly)
        return false;
    // The shape pointer is passed on without a null test, so a DoShape that uses it has to check
    // it.
    return DoShape(shape, pixel, fill, op);
}

bool GraphicHandle::DrawShape(void const* shape, Colour const* colour, bool fill, std::uint32_t op)
{
    return DrawShape(shape, ColourToPixel(colour), fill, op);
}

bool GraphicHandle::DrawShape(void const* shape)
{
    return DrawShape(shape, m_penPixel, m_fill, m_rasterOp);
}

std::uint32_t GraphicHandle::ColourToPixel(Colour const* colour)
{
    // The colour is first brought into the picture's own colour model; a null colour stands for
    // the value 0.
    std::uint32_t const value = colour ? ColourValueInModel(colour->colourModel, colour->value, m_colourModel) : 0;
    return ColourValueToPixel(&value);
}

std::uint32_t GraphicHandle::ColourValueToPixel(std::uint32_t const* value)
{
    std::uint32_t const wanted = value ? *value : 0;
    // Formats without a palette compute the pixel directly. For a palette, the pixel is an index
    // that has to be searched for.
    if (!m_pixelFormat.IsPaletted())
        return m_pixelFormat.PixelFromColourValue(wanted);

    // The nearest palette entry: an exact match of the colour's three bytes at once,
    // else the least squared distance, the first of equally near entries winning.
    auto const distance = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t sum = 0;
        // Only the low three bytes count; the top byte is ignored. For 0x102030 against 0x112233
        // the differences are -3, -2 and -1, giving 9 + 4 + 1 = 14. The largest possible sum, 3 *
        // 255 * 255 = 195075, fits easily in 32 bits.
        for (int shift = 0; shift < 24; shift += 8) {
            std::int32_t const delta = std::int32_t((a >> shift) & 0xFF) - std::int32_t((b >> shift) & 0xFF);
            sum += std::uint32_t(delta * delta);
        }
        return sum;
    };
    // The start value is above any possible distance, so the first entry is accepted as the best
    // so far. With an empty palette the loop does not run and the result is index 0.
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t result = 0;
    for (std::uint32_t index = 0; index < m_pixelFormat.paletteSize; ++index) {
        std::uint32_t const entry = GetPaletteEntry(index);
        if ((entry & 0xFFFFFF) == (wanted & 0xFFFFFF))
            return index;
        std::uint32_t const d = distance(entry, wanted);
        if (d < best) {
            best = d;
            result = index;
        }
    }
    return result;
}

Colour GraphicHandle::NearestColour(Colour const* colour)
{
    // Converting to a pixel and back gives the colour this picture would actually show.
    return PixelToColour(ColourToPixel(colour));
}

bool GraphicHandle::SetPaletteColour(Colour const* colour, std::uint32_t index)
{
    std::uint32_t const value = colour ? ColourValueInModel(colour->colourModel, colour->value, m_colourModel) : 0;
    return SetPaletteEntry(&value, index);
}

Colour GraphicHandle::GetPaletteColour(std::uint32_t index)
{
    // A palette entry is a colour value in the picture's own model, so it is labelled with that
    // model. The index is not checked here.
    return Colour(GetPaletteEntry(index), m_colourModel);
}

bool GraphicHandle::SetPaletteEntry(std::uint32_t const* value, std::uint32_t index)
{
    return false;
}

std::uint32_t GraphicHandle::GetPaletteEntry(std::uint32_t index)
{
    // With this answer for each index, the search in ColourValueToPixel settles on index 0
    // whatever the colour, so a paletted picture needs a version that reads real entries.
    return 0;
}

bool GraphicHandle::SetPixelColour(Colour const* colour, Point const* point)
{
    return SetPixel(ColourToPixel(colour), point);
}

Colour GraphicHandle::GetPixelColour(Point const* point)
{
    return PixelToColour(GetPixel(point));
}

bool GraphicHandle::SetPixel(std::uint32_t pixel, Point const* point)
{
    if (m_readOnly || !point)
        return false;
    // A point outside the clip is success with nothing written, so true does not prove that the
    // pixel changed.
    if (!InsideClip(*point))
        return true;
    return DoPixel(pixel, point);
}

std::uint32_t GraphicHandle::GetPixel(Point const* point)
{
    // Reading obeys the clip as well. A null point, a point outside and a failed lock all give 0,
    // which a caller cannot tell from a real pixel of 0.
    if (!point || !InsideClip(*point))
        return 0;
    return DoPixel(point);
}

bool GraphicHandle::CombinePixel(std::uint32_t pixel, Point const* point, std::uint32_t op)
{
    if (m_readOnly || !point)
        return false;
    if (!InsideClip(*point))
        return true;
    return DoCombinePixel(pixel, point, op);
}

bool GraphicHandle::SetAlpha(std::uint32_t value, Point const* point)
{
    // A separate alpha graphic takes the value before this picture's read-only state and format
    // are looked at.
    if (m_alphaGraphic)
        return m_alphaGraphic->Pixel(value, point);
    if (m_pixelFormat.IsPaletted() || !HasExtraChannel() || m_readOnly)
        return false;
    // Without the lock the pixel read below would be 0 and its other channels lost.
    if (!Lock())
        return false;
    std::uint32_t const mask = m_pixelFormat.alphaMask;
    // The old channel bits are cleared and the new ones put in, leaving the colour bits alone.
    // With mask 0xFF000000 and shift 24, value 0x80 turns pixel 0x00123456 into 0x80123456. The
    // mask after the shift keeps an oversized value out of the colour bits.
    std::uint32_t const pixel = (GetPixel(point) & ~mask) | ((value << m_pixelFormat.alphaShift) & mask);
    bool const written = SetPixel(pixel, point);
    Unlock();
    return written;
}

std::uint32_t GraphicHandle::GetAlpha(Point const* point)
{
    if (m_alphaGraphic)
        return m_alphaGraphic->Pixel(point);
    if (m_pixelFormat.IsPaletted() || !HasExtraChannel())
        return 0;
    // The reverse of SetAlpha: 0x80123456 with mask 0xFF000000 and shift 24 gives 0x80.
    return (GetPixel(point) & m_pixelFormat.alphaMask) >> m_pixelFormat.alphaShift;
}

bool GraphicHandle::SetAlphaGraphic(Graphic* graphic, std::uint32_t offset)
{
    return false;
}

bool GraphicHandle::SetAlphaGraphic(Graphic* graphic)
{
    return false;
}

Graphic* GraphicHandle::GetAlphaGraphic(std::uint32_t* offset)
{
    // The offset is optional and is filled in even when the graphic returned is null.
    if (offset)
        *offset = m_alphaGraphicOffset;
    return m_alphaGraphic;
}

bool GraphicHandle::Lock()
{
    // DoPixel, DoCombinePixel, DoRectangle and SetAlpha stop when this answers false. An
    // implementation that succeeds must bear nested calls, because several of these operations
    // call one another while holding the lock.
    return false;
}

bool GraphicHandle::Unlock()
{
    return false;
}

bool GraphicHandle::IsLocked() const
{
    return false;
}

bool GraphicHandle::IsLost() const
{
    return false;
}

bool GraphicHandle::Restore()
{
    return false;
}

void GraphicHandle::NotifyGraphics(GraphicEvent& event)
{
    // A Graphic may leave the list while it handles the event; the walk goes over a copy.
    BasicList<Graphic*> const graphics = m_graphics;
    // Every Graphic gets the same event object, so what one of them records in it is visible to
    // the next and, after the walk, to the sender.
    for (Graphic* graphic : graphics)
        graphic->HandleEvent(event);
}

// The software drawing: each step runs one effect, which draws only when the picture
// exists and is writable.
bool GraphicHandle::DoBlit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op)
{
    BlitEffect effect(this, source);
    // Draw runs only after Init has succeeded. The rectangles arrive already clipped from Blit;
    // this overload serves the stretched case, the one below the case of equal size.
    return effect.Init(*destination, *sourceRect, std::int32_t(op)) && effect.Draw();
}

bool GraphicHandle::DoBlit(Point const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op)
{
    BlitEffect effect(this, source);
    return effect.Init(*destination, *sourceRect, std::int32_t(op)) && effect.Draw();
}

bool GraphicHandle::DoLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op)
{
    BresenhamLineEffect effect(this);
    // DrawLine has already brought both ends inside the clip; a new caller must do the same.
    return effect.Init(*p, *q, pixel, std::int32_t(op)) && effect.Draw();
}

bool GraphicHandle::DoHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel,
    std::uint32_t op)
{
    HorizontalLineEffect effect(this);
    // Both ends are inclusive, ordered and clipped by DrawHorizontalLine or DoRectangle before
    // they get here.
    return effect.Init(x1, x2, y, pixel, std::int32_t(op)) && effect.Draw();
}

bool GraphicHandle::DoVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel,
    std::uint32_t op)
{
    VerticalLineEffect effect(this);
    return effect.Init(x, y1, y2, pixel, std::int32_t(op)) && effect.Draw();
}

bool GraphicHandle::DoCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    // A negative radius is as far beyond the limit as the largest unsigned one.
    BresenhamCircleEffect effect(this);
    return effect.Init(*centre, std::uint32_t(radius), pixel, fill, std::int32_t(op)) && effect.Draw();
}

bool GraphicHandle::DoClear()
{
    Rect const whole(0, 0, std::int32_t(m_width), std::int32_t(m_height));
    // Black is given as an RGB colour, not as pixel 0, so that the conversion finds the right
    // pixel for the picture's model or palette.
    Colour const black(0, kRGBColourModel);
    return DrawRectangle(&whole, &black, true, kRasterOpCopy);
}

bool GraphicHandle::DoRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    // One lock is held over the whole figure, and any lock taken by a single line nests inside it.
    if (!Lock())
        return false;
    bool drawn = true;
    if (fill) {
        // Columns left to right - 1 and rows top to bottom - 1, as every filled rectangle;
        // one clipped away is drawn.
        std::int32_t const left = std::max(rect->left, m_clipRect.left);
        std::int32_t const right = std::min(rect->right, m_clipRect.right);
        std::int32_t const top = std::max(rect->top, m_clipRect.top);
        std::int32_t const bottom = std::min(rect->bottom, m_clipRect.bottom);
        // The loop stops at the first row that fails. Testing left against right here keeps a
        // fully clipped rectangle from passing a right end that lies before the left. Columns 2 to
        // 6 and rows 1 to 3 draw columns 2 to 5 on rows 1 and 2.
        for (std::int32_t y = top; drawn && left < right && y < bottom; ++y)
            drawn = DoHorizontalLine(left, right - 1, y, pixel, op);
    } else {
        // The outline takes right and bottom as its last column and row.
        Rect const& r = *rect;
        // With top and bottom equal the outline is a single row, drawn once; a second pass would
        // undo the first under an operation such as exclusive or.
        if (r.bottom == r.top) {
            drawn = DrawHorizontalLine(r.left, r.right, r.top, pixel, op);
        } else if (std::int64_t(r.bottom) - r.top == 1) {
            // Two adjacent rows leave no room for vertical sides. The range top + 1 to bottom - 1
            // would be reversed, and DrawVerticalLine would swap it and strike both rows again.
            drawn = DrawHorizontalLine(r.left, r.right, r.bottom, pixel, op)
                && DrawHorizontalLine(r.left, r.right, r.top, pixel, op);
        } else {
            // The sides leave the corners to the horizontal lines, so that a combining operation
            // does not hit a corner twice: for top 10 and bottom 20 they run from 11 to 19. These
            // calls clip each line separately.
            drawn = DrawVerticalLine(r.left, r.top + 1, r.bottom - 1, pixel, op)
                && (std::int64_t(r.right) - r.left < 2 || DrawVerticalLine(r.right, r.top + 1, r.bottom - 1, pixel, op))
                && DrawHorizontalLine(r.left, r.right, r.bottom, pixel, op)
                && DrawHorizontalLine(r.left, r.right, r.top, pixel, op);
        }
    }
    // Reached after a failed line too, so the lock is always given back.
    Unlock();
    return drawn;
}

bool GraphicHandle::DoShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    return false;
}

bool GraphicHandle::DoPixel(std::uint32_t pixel, Point const* point)
{
    if (m_genericOnly != 0)
        return false;
    if (!Lock())
        return false;
    std::uint8_t* const bits = GetBits();
    if (!bits) {
        // The lock was obtained, so it has to be released on this early exit as well.
        Unlock();
        return false;
    }
    // The row starts at pitch times y, multiplied in 64 bits so that a large picture cannot
    // overflow: pitch 2560 and y 100 give 256000 bytes. The column goes to WritePixel with the
    // depth code, since its position depends on the pixel size. The point must already lie inside
    // the picture; SetPixel and CombinePixel see to that through the clip.
    WritePixel(bits + std::int64_t(GetPitch()) * point->y, std::uint32_t(point->x), m_pixelFormat.depthCode, pixel);
    Unlock();
    return true;
}

std::uint32_t GraphicHandle::DoPixel(Point const* point)
{
    if (!Lock())
        return 0;
    std::uint8_t* const bits = GetBits();
    if (!bits) {
        Unlock();
        return 0;
    }
    std::uint32_t const pixel
        = ReadPixel(bits + std::int64_t(GetPitch()) * point->y, std::uint32_t(point->x), m_pixelFormat.depthCode);
    Unlock();
    return pixel;
}

bool GraphicHandle::DoCombinePixel(std::uint32_t pixel, Point const* point, std::uint32_t op)
{
    if (!Lock())
        return false;
    // The outer lock spans the read and the write, each of which locks again inside DoPixel. The
    // given pixel is the source of the operation and the one read is its destination.
    std::uint32_t const destination = DoPixel(point);
    bool const written = DoPixel(ApplyRasterOp(op, pixel, destination), point);
    Unlock();
    return written;
}

void GraphicHandle::SetDescription(std::uint32_t width, std::uint32_t height, std::uint32_t colourModel,
    GraphicSystem::Memory memory, PixelFormat const& format)
{
    // Only the description changes. The clip rectangle, pen pixel and colour key keep their old
    // values, so after a change of size or format they must be set separately.
    m_width = width;
    m_height = height;
    m_colourModel = colourModel;
    m_memory = memory;
    m_pixelFormat = format;
}

void GraphicHandle::SetPixels(std::uint8_t* bits, std::int32_t pitch)
{
    // Bits and pitch belong together: a null pointer and a pitch of 0 are what GetBits and
    // GetPitch report as not locked.
    m_bits = bits;
    m_pitch = pitch;
}

Colour GraphicHandle::PixelToColour(std::uint32_t pixel)
{
    // In a paletted picture the pixel is an index, so its colour comes from the palette and not
    // from the format's masks.
    if (m_pixelFormat.IsPaletted())
        return GetPaletteColour(pixel);
    return Colour(m_pixelFormat.ColourValueFromPixel(pixel), m_colourModel);
}

bool GraphicHandle::InsideClip(Point const& point) const
{
    // Left and top are inside, right and bottom outside: with the clip (0, 0, 10, 10), the point
    // (9, 9) passes and (10, 9) does not. An empty clip contains no point.
    return point.x >= m_clipRect.left && point.x < m_clipRect.right && point.y >= m_clipRect.top
        && point.y < m_clipRect.bottom;
}

bool GraphicHandle::HasExtraChannel() const
{
    return !m_pixelFormat.alphaInfo.IsNone();
}

}

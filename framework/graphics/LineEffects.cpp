/*
 * Draws horizontal spans, circles, columns and sloping lines with plotters taken from tables by
 * depth code and, for spans and columns, by raster operation as well. An effect is bound to its
 * target when constructed; Init stores the figure and pen, and the draw routine then hands the
 * effect to its plotter, which reads them back. Circles are first turned into rows of spans and so
 * share the plotters of the horizontal line. No figure is clipped here, so callers pass
 * coordinates that already fit the picture.
 */
#include "framework/graphics/LineEffects.h"

#include "framework/graphics/GraphicHandle.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace Ravo::Omk {

namespace {

// Each depth code owns 16 neighbouring slots, one for each value of the low four bits of the
// operation: code 2 with operation 3 gives 2 * 16 + 3 = 35. Callers test for a code below 8 first,
// since slot 0 is also a real entry.
std::size_t TableIndex(GraphicHandle const* target, std::uint32_t op)
{
    std::uint32_t const depth = target->Format().depthCode;
    return depth < 8 ? depth * 16 + (op & 15) : 0;
}

// The generic routines go through the handle's own pixel operations.
bool GenericColumn(VerticalLineEffect& effect)
{
    GraphicHandle* target = effect.Target();
    // One lock spans the whole column, and it must be released on the way out because locks nest.
    if (!target->Lock())
        return false;
    // Both ends are drawn: top 3 and bottom 5 combine three pixels.
    for (std::uint32_t y = effect.Top(); y <= effect.Bottom(); ++y) {
        Point const at(effect.X(), std::int32_t(y));
        target->CombinePixel(effect.PixelValue(), &at, std::uint32_t(effect.RasterOp()));
    }
    target->Unlock();
    return true;
}

}

HorizontalPlottingEffect::HorizontalPlottingEffect(GraphicHandle* target)
    : GraphicEffect(target)
    , m_plotter(nullptr)
{
}

// Call it after SetPen, because the slot depends on the stored raster operation. True only means
// that there is a target: spans have no generic routine, so with GenericOnly set or a depth code
// of 8 or more the plotter stays null and RunPlotter answers false when drawing.
bool HorizontalPlottingEffect::SelectPlotter()
{
    GraphicHandle* target = Target();
    m_plotter = nullptr;
    if (target && target->GenericOnly() == 0 && target->Format().depthCode < 8)
        m_plotter = SpanPlotterTable[TableIndex(target, std::uint32_t(m_rasterOp))];
    SetDrawRoutine(&AsRoutine<HorizontalPlottingEffect, &HorizontalPlottingEffect::RunPlotter>);
    return target != nullptr;
}

bool HorizontalPlottingEffect::RunPlotter(HorizontalPlottingEffect& effect)
{
    return effect.m_plotter ? effect.m_plotter(effect) : false;
}

// Only the pointer is kept, so the rowCount * spansPerRow spans must outlive the drawing.
void HorizontalPlottingEffect::SetRows(Span const* spans, std::uint32_t spansPerRow, std::int64_t xOrigin,
    std::int64_t firstRow, std::uint32_t rowCount)
{
    m_spans = spans;
    m_spansPerRow = spansPerRow;
    m_xOrigin = xOrigin;
    m_firstRow = firstRow;
    m_rowCount = rowCount;
}

void HorizontalPlottingEffect::SetPen(std::uint32_t pixel, std::int32_t op)
{
    m_pixel = pixel;
    m_rasterOp = op;
}

HorizontalLineEffect::HorizontalLineEffect(GraphicHandle* target)
    : HorizontalPlottingEffect(target)
{
    SetRows(&m_span, 1, 0, 0, 1);
}

bool HorizontalLineEffect::Init(std::int32_t x0, std::int32_t x1, std::int32_t y, std::uint32_t pixel,
    std::int32_t op)
{
    // The ends may come in either order, so 9 and 4 give left 4 and right 9. They are compared as
    // unsigned and stored in 16 bits, which needs values from 0 to 32767.
    m_span.left = std::int16_t(std::min(std::uint32_t(x0), std::uint32_t(x1)));
    m_span.right = std::int16_t(std::max(std::uint32_t(x0), std::uint32_t(x1)));
    SetRows(&m_span, 1, 0, y, 1);
    SetPen(pixel, op);
    return SelectPlotter();
}

BresenhamCircleEffect::BresenhamCircleEffect(GraphicHandle* target)
    : HorizontalPlottingEffect(target)
{
}

BresenhamCircleEffect::~BresenhamCircleEffect() = default;

bool BresenhamCircleEffect::Init(Point const& centre, std::uint32_t radius, std::uint32_t pixel, bool filled,
    std::int32_t op)
{
    SetPen(pixel, op);
    if (!Target() || radius > kMaxRadius)
        return false;
    if (!MakeCircleSpans(radius, filled, m_ownSpans))
        return false;
    // Radius 5 around y 20 gives 11 rows starting at row 15. The subtraction is done in 64 bits so
    // that a centre near the lower integer limit does not wrap.
    std::uint32_t const rows = 2 * radius + 1;
    std::uint32_t const spansPerRow = filled ? 1 : 2;
    SetRows(m_ownSpans.get(), spansPerRow, centre.x, std::int64_t(centre.y) - radius, rows);
    return SelectPlotter();
}

// Fills a table running from row -radius to row +radius, with offsets relative to the centre. It
// walks one octant with the midpoint method and gets the rest by mirroring. A filled row has one
// span, an outline row two, for the right and left arcs. Too large a radius or a lack of memory
// answers false.
bool MakeCircleSpans(std::uint32_t radius, bool filled, std::unique_ptr<Span[]>& spans)
{
    if (radius > BresenhamCircleEffect::kMaxRadius)
        return false;
    auto const r = std::int32_t(radius);
    std::uint32_t const rows = 2 * radius + 1;
    std::uint32_t const perRow = filled ? 1 : 2;
    spans.reset(new (std::nothrow) Span[std::size_t(rows) * perRow]);
    if (!spans)
        return false;
    Span* const first = spans.get();
    auto const row = [&](std::int32_t dy) { return first + std::size_t(r + dy) * perRow; };
    // Radius 0 is a single pixel. The outline case below would put it in both spans and draw it
    // twice, which shows with operations that combine with the existing pixel.
    if (r == 0) {
        row(0)[0] = Span { 0, 0 };
        return true;
    }

    // The rows at and below the centre first collect the smallest and largest x offset of
    // the octant's points and their mirror images in their first span.
    for (std::int32_t dy = 0; dy <= r; ++dy)
        row(dy)[0] = Span { INT16_MAX, -1 };
    auto const add = [&](std::int32_t dy, std::int32_t offset) {
        Span& collected = row(dy)[0];
        collected.left = std::int16_t(std::min<std::int32_t>(collected.left, offset));
        collected.right = std::int16_t(std::max<std::int32_t>(collected.right, offset));
    };
    // Mirroring at the diagonal makes each point serve two rows: x 3, y 1 adds offset 3 to row 1
    // and offset 1 to row 3.
    auto const record = [&](std::int32_t x, std::int32_t y) {
        add(y, x);
        add(x, y);
    };
    // The sign of d tells whether x may stay or must step inwards; x is lowered before d is
    // updated with it. Radius 3 starts with d = -2 and records (3,0), (3,1) and (2,2), so rows 0
    // to 3 reach out to 3, 3, 2 and 1.
    std::int32_t x = r;
    std::int32_t d = 1 - r;
    record(r, 0);
    for (std::int32_t i = 1; i < x; ++i) {
        if (d < 0) {
            d += 2 * i + 1;
        } else {
            --x;
            d += 2 * (i - x) + 1;
        }
        record(x, i);
    }

    for (std::int32_t dy = r; dy >= 0; --dy) {
        // This has to be a copy: below[0] is the same span and is overwritten before below[1] is
        // worked out.
        Span const collected = row(dy)[0];
        Span* const below = row(dy);
        Span* const above = row(-dy);
        if (collected.IsEmpty()) {
            for (std::uint32_t k = 0; k < perRow; ++k)
                below[k] = above[k] = Span();
            continue;
        }
        auto const widest = collected.right;
        if (filled) {
            below[0] = above[0] = Span { std::int16_t(-widest), widest };
        } else if (dy == 0) {
            below[0] = Span { std::int16_t(-r), std::int16_t(-r) };
            below[1] = Span { std::int16_t(r), std::int16_t(r) };
        } else if (dy == r) {
            // The arcs meet in the outermost rows, so one span covers both, -1 to 1 for radius 3.
            // Two mirrored spans would draw the middle pixel twice.
            below[0] = above[0] = Span { std::int16_t(-widest), widest };
            below[1] = above[1] = Span();
        } else {
            below[0] = above[0] = collected;
            // Negating swaps the ends, so that left stays the smaller: 2 to 4 becomes -4 to -2.
            below[1] = above[1] = Span { std::int16_t(-collected.right), std::int16_t(-collected.left) };
        }
    }
    return true;
}

VerticalLineEffect::VerticalLineEffect(GraphicHandle* target)
    : GraphicEffect(target)
{
    // This choice is provisional, as Init selects again for its own operation. The test is needed
    // because SelectPlotter uses the target unchecked.
    if (target)
        SelectPlotter(3);
}

bool VerticalLineEffect::Init(std::int32_t x, std::int32_t y0, std::int32_t y1, std::uint32_t pixel, std::int32_t op)
{
    m_x = x;
    m_top = std::min(std::uint32_t(y0), std::uint32_t(y1));
    m_bottom = std::max(std::uint32_t(y0), std::uint32_t(y1));
    m_pixel = pixel;
    m_rasterOp = op;
    if (!Target()) {
        // RunPlotter calls its plotter without a null test, so an effect without a target must be
        // given another routine.
        SetDrawRoutine(&Failing);
        return false;
    }
    SelectPlotter(std::uint32_t(op));
    return true;
}

void VerticalLineEffect::SelectPlotter(std::uint32_t op)
{
    GraphicHandle* target = Target();
    m_plotter = nullptr;
    if (target->GenericOnly() == 0 && target->Format().depthCode < 8)
        m_plotter = ColumnPlotterTable[TableIndex(target, op)];
    // Unlike spans, columns have a generic routine to fall back on, so the plotter is never null
    // after this.
    if (!m_plotter)
        m_plotter = &GenericColumn;
    SetDrawRoutine(&AsRoutine<VerticalLineEffect, &VerticalLineEffect::RunPlotter>);
}

bool VerticalLineEffect::RunPlotter(VerticalLineEffect& effect)
{
    return effect.m_plotter(effect);
}

BresenhamLineEffect::BresenhamLineEffect(GraphicHandle* target)
    : GraphicEffect(target)
{
    if (!target)
        return;
    // The table is indexed by depth alone, so the choice made here holds for each later Init,
    // whatever its operation.
    if (target->GenericOnly() == 0 && target->Format().depthCode < 8)
        m_plotter = LinePlotterTable[target->Format().depthCode];
    if (!m_plotter)
        m_plotter = &GenericLine;
    SetDrawRoutine(&AsRoutine<BresenhamLineEffect, &BresenhamLineEffect::RunPlotter>);
}

bool BresenhamLineEffect::Init(Point const& p0, Point const& p1, std::uint32_t pixel, std::int32_t op)
{
    // The plotters can rely on rows running downwards: (1,9) to (4,2) is stored starting at (4,2).
    // Ends on the same row keep their order, so x may run either way.
    bool const swap = p1.y < p0.y;
    m_start = swap ? p1 : p0;
    m_end = swap ? p0 : p1;
    m_pixel = pixel;
    m_rasterOp = op;
    return true;
}

bool BresenhamLineEffect::RunPlotter(BresenhamLineEffect& effect)
{
    return effect.m_plotter(effect);
}

}

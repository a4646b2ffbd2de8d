// The span, column and line plotters of every depth code and raster operation. Each
// applies the operation to the pixels it covers with P = the pen pixel, touching only
// the pixel's own bits; the operations that ignore the destination store whole runs.
#include "framework/graphics/BlitRoutines.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/LineEffects.h"
#include "framework/graphics/RasterCombiner.h"

#include <algorithm>
#include <utility>

namespace Ravo::Omk {

namespace {

// Pixels below a byte: the leftmost pixel of a byte in its highest bits.
template <std::uint32_t Bits>
struct PackedPixels {
    // With Bits 1, 2 or 4 this gives 1, 3 or 15: the value bits of one pixel, moved down to bit 0.
    static constexpr std::uint32_t kMask = (1u << Bits) - 1;

    // Reads the byte that holds pixel x, replaces that pixel's field and writes the whole byte
    // back, so its neighbours keep their values.
    template <class Combiner>
    static void Apply(std::uint8_t* row, std::int64_t x, std::uint32_t pen)
    {
        std::uint8_t& byte = row[x * Bits / 8];
        // Counts from the low end because pixel 0 sits in the high bits. With Bits 2 and x 5, the
        // bit offset is 10: byte 1, offset 2 within it, so shift is 8 - 2 - 2 = 4 and the pixel is
        // bits 4 and 5.
        std::uint32_t const shift = 8 - Bits - std::uint32_t(x * Bits % 8);
        std::uint32_t const old = (byte >> shift) & kMask;
        // The mask is needed after combining: an inverting operation sets all the high bits, and
        // pen may be wider than a pixel. With Bits 2, operation 10 turns an old value of 1 into
        // 0xFFFFFFFE, which the mask cuts to 2.
        std::uint32_t const result = Combiner::template Combine<std::uint32_t>(pen, old) & kMask;
        byte = std::uint8_t((byte & ~(kMask << shift)) | result << shift);
    }

    // Both ends are included, and a run with to below from draws nothing. Pixels go one at a time
    // even for operations that ignore the destination, since the ends can fall inside a byte.
    template <class Combiner>
    static void Run(std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint32_t pen)
    {
        for (std::int64_t x = from; x <= to; ++x)
            Apply<Combiner>(row, x, pen);
    }
};

// Pixels of whole bytes.
template <std::uint32_t Bytes>
struct WordPixels {
    using Word = PixelWord<Bytes>;
    using Type = typename Word::Type;

    template <class Combiner>
    static void Apply(std::uint8_t* row, std::int64_t x, std::uint32_t pen)
    {
        std::uint8_t* at = row + x * Bytes;
        Word::Store(at, Combiner::template Combine<Type>(Type(pen), Word::Load(at)));
    }

    // Takes both ends as drawn pixels and expects to >= from, which PlotSpans checks first: the
    // memset length is unsigned and would wrap for a reversed run.
    template <class Combiner>
    static void Run(std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint32_t pen)
    {
        if constexpr (Combiner::kStoresOnly && Bytes != 3) {
            // The destination argument can be 0 because a kStoresOnly operation never uses it, so
            // one value serves the whole run and no pixel is read.
            Type const value = Combiner::template Combine<Type>(Type(pen), Type(0));
            if constexpr (Bytes == 1) {
                std::memset(row + from, value, std::size_t(to - from + 1));
            } else {
                for (std::int64_t x = from; x <= to; ++x)
                    Word::Store(row + x * Bytes, value);
            }
        } else {
            for (std::int64_t x = from; x <= to; ++x)
                Apply<Combiner>(row, x, pen);
        }
    }
};

// Left undefined for other depth codes, so that a plotter for a depth without a pixel layout fails
// to compile.
template <std::uint32_t Depth>
struct DepthPixels;
template <>
struct DepthPixels<kDepth1> : PackedPixels<1> { };
template <>
struct DepthPixels<kDepth2> : PackedPixels<2> { };
template <>
struct DepthPixels<kDepth4> : PackedPixels<4> { };
template <>
struct DepthPixels<kDepth8> : WordPixels<1> { };
template <>
struct DepthPixels<kDepth16> : WordPixels<2> { };
template <>
struct DepthPixels<kDepth24> : WordPixels<3> { };
template <>
struct DepthPixels<kDepth32> : WordPixels<4> { };

// Draws RowCount rows of SpansPerRow spans each, stored row after row. Rows are clipped once up
// front and columns span by span. Each span is drawn on its own, so a pixel covered by two spans
// of a row gets the operation twice; with operation 6 that brings the old value back.
template <std::uint32_t Depth, std::uint32_t Op>
bool PlotSpans(HorizontalPlottingEffect& effect)
{
    using Combiner = RasterCombiner<Op>;
    GraphicHandle* target = effect.Target();
    Rect const clip = target->ClipRect();
    std::int64_t y = effect.FirstRow();
    std::int64_t rows = effect.RowCount();
    // Nothing visible counts as success and costs no lock.
    if (y >= clip.bottom || y + rows <= clip.top)
        return true;
    std::uint32_t const perRow = effect.SpansPerRow();
    Span const* spans = effect.Spans();
    // The span pointer, the row count and y must move together, or the rows would be drawn with
    // another row's spans. With FirstRow -3, 10 rows, 2 spans per row and clip.top 0, 6 spans are
    // skipped and 7 rows remain from y 0.
    if (y < clip.top) {
        spans += (clip.top - y) * perRow;
        rows -= clip.top - y;
        y = clip.top;
    }
    rows = std::min<std::int64_t>(rows, clip.bottom - y);
    if (!target->Lock())
        return false;
    std::uint8_t* const bits = target->GetBits();
    std::int64_t const pitch = bits ? target->GetPitch() : 0;
    // The lock has been taken by now, so this failure has to release it too.
    if (!bits) {
        target->Unlock();
        return false;
    }
    std::uint32_t const pen = effect.PixelValue();
    std::int64_t const origin = effect.XOrigin();
    for (std::int64_t i = 0; i < rows; ++i, ++y) {
        std::uint8_t* const row = bits + y * pitch;
        for (std::uint32_t k = 0; k < perRow; ++k) {
            Span const span = spans[i * perRow + k];
            if (span.IsEmpty())
                continue;
            // The sums are made in 64 bits so that origin plus span cannot wrap. A span's right is
            // its last pixel, while clip.right is one past the last. With origin 90, span 5 to 20
            // and clip 0 to 100, from is 95 and to is min(110, 99) = 99: five pixels.
            std::int64_t const from = std::max<std::int64_t>(origin + span.left, clip.left);
            std::int64_t const to = std::min<std::int64_t>(origin + span.right, std::int64_t(clip.right) - 1);
            if (to >= from)
                DepthPixels<Depth>::template Run<Combiner>(row, from, to, pen);
        }
    }
    target->Unlock();
    return true;
}

// Applies the operation to one pixel in each row from Top to Bottom, the bottom row included.
// Unlike PlotSpans it does not clip, so the column must already lie inside the target.
template <std::uint32_t Depth, std::uint32_t Op>
bool PlotColumn(VerticalLineEffect& effect)
{
    using Combiner = RasterCombiner<Op>;
    GraphicHandle* target = effect.Target();
    if (!target->Lock())
        return false;
    std::uint8_t* const bits = target->GetBits();
    if (!bits) {
        target->Unlock();
        return false;
    }
    std::int64_t const pitch = target->GetPitch();
    for (std::int64_t y = effect.Top(); y <= std::int64_t(effect.Bottom()); ++y)
        DepthPixels<Depth>::template Apply<Combiner>(bits + y * pitch, effect.X(), effect.PixelValue());
    target->Unlock();
    return true;
}

// The pixels of a line from start to end (start.y <= end.y), both ends included: the
// major axis steps every pixel, the minor one when the error turns positive.
template <class Plot>
void WalkLine(Point const& start, Point const& end, Plot&& plot)
{
    std::int64_t x = start.x;
    std::int64_t y = start.y;
    // Widened before subtracting, since the difference of two 32-bit coordinates may need 33 bits.
    std::int64_t dx = std::int64_t(end.x) - start.x;
    std::int64_t const dy = std::int64_t(end.y) - start.y;
    std::int64_t step = 1;
    if (dx < 0) {
        step = -1;
        dx = -dx;
    }
    std::int64_t error = 0;
    // A negative dy would always land here, never make the error positive and so draw a flat line;
    // this is why the start must be the upper end.
    if (dx > dy) {
        for (std::int64_t i = 0; i <= dx; ++i) {
            plot(x, y);
            error += dy;
            // The error lies above -dx and at most 0 before each pass, so one minor step is
            // enough. From (0,0) to (5,2) it runs 2, so y steps and -3 is left, then -1, then 1,
            // so y steps and -4 is left, then -2 and 0: y is 0, 1, 1, 2, 2, 2 and the last pixel
            // is the end point.
            if (error > 0) {
                ++y;
                error -= dx;
            }
            x += step;
        }
    } else {
        // Also takes the exact diagonal, where x steps on each row, the vertical line, where the
        // error stays 0, and a single point, where dy is 0 and the loop runs once.
        for (std::int64_t i = 0; i <= dy; ++i) {
            plot(x, y);
            error += dx;
            if (error > 0) {
                x += step;
                error -= dy;
            }
            ++y;
        }
    }
}

// Picks the operation at run time, unlike the span and column plotters, but only once per line:
// WithRasterOp turns it into a type and the walk inside is compiled for that operation. The line
// is not clipped here, so both ends must lie inside the target.
template <std::uint32_t Depth>
bool PlotLine(BresenhamLineEffect& effect)
{
    std::uint32_t const op = std::uint32_t(effect.RasterOp()) & 15;
    // Leaves before the lock, as NoOperation does for spans and columns.
    if (op == kRasterOpDestination)
        return true;
    GraphicHandle* target = effect.Target();
    if (!target->Lock())
        return false;
    std::uint8_t* const bits = target->GetBits();
    if (!bits) {
        target->Unlock();
        return false;
    }
    std::int64_t const pitch = target->GetPitch();
    std::uint32_t const pen = effect.PixelValue();
    WithRasterOp(op, [&](auto constant) {
        using Combiner = RasterCombiner<decltype(constant)::value>;
        WalkLine(effect.Start(), effect.End(), [&](std::int64_t x, std::int64_t y) {
            DepthPixels<Depth>::template Apply<Combiner>(bits + y * pitch, x, pen);
        });
    });
    target->Unlock();
    return true;
}

// Operation 5 leaves every pixel as it is: nothing is locked.
template <class Effect>
bool NoOperation(Effect&)
{
    return true;
}

// Fills the 16 consecutive slots of one depth in both tables, one per operation. The slot is Depth
// * 16 + Ops, so depth code 4 with operation 6 is slot 70; lookups must use the same formula.
template <std::uint32_t Depth, std::uint32_t... Ops>
constexpr void FillDepth(std::array<HorizontalPlottingEffect::SpanPlotter, 128>& spans,
    std::array<VerticalLineEffect::ColumnPlotter, 128>& columns, std::integer_sequence<std::uint32_t, Ops...>)
{
    ((spans[Depth * 16 + Ops] = Ops == kRasterOpDestination ? &NoOperation<HorizontalPlottingEffect>
                                                            : &PlotSpans<Depth, Ops>),
        ...);
    ((columns[Depth * 16 + Ops]
         = Ops == kRasterOpDestination ? &NoOperation<VerticalLineEffect> : &PlotColumn<Depth, Ops>),
        ...);
}

// Eight depth codes by sixteen operations give 128 slots. The empty braces make each slot null
// until FillDepth writes it, so slots 0 to 15 stay null and must be tested before a call.
struct PlotterTables {
    std::array<HorizontalPlottingEffect::SpanPlotter, 128> spans {};
    std::array<VerticalLineEffect::ColumnPlotter, 128> columns {};
};

// Depth code 0 has no span plotter; its columns take the generic routine (null here).
constexpr PlotterTables MakePlotterTables()
{
    PlotterTables tables;
    auto const ops = std::make_integer_sequence<std::uint32_t, 16>();
    FillDepth<kDepth1>(tables.spans, tables.columns, ops);
    FillDepth<kDepth2>(tables.spans, tables.columns, ops);
    FillDepth<kDepth4>(tables.spans, tables.columns, ops);
    FillDepth<kDepth8>(tables.spans, tables.columns, ops);
    FillDepth<kDepth16>(tables.spans, tables.columns, ops);
    FillDepth<kDepth24>(tables.spans, tables.columns, ops);
    FillDepth<kDepth32>(tables.spans, tables.columns, ops);
    return tables;
}

constexpr PlotterTables kPlotterTables = MakePlotterTables();

}

// Walks the same pixels as PlotLine but leaves the pixel layout to CombinePixel, so it needs
// neither the bits nor the pitch. The lock is held over the whole walk.
bool GenericLine(BresenhamLineEffect& effect)
{
    GraphicHandle* target = effect.Target();
    if (!target->Lock())
        return false;
    WalkLine(effect.Start(), effect.End(), [&](std::int64_t x, std::int64_t y) {
        // The narrowing loses nothing: plotted points stay between the two end points, which are
        // Points themselves.
        Point const at { std::int32_t(x), std::int32_t(y) };
        target->CombinePixel(effect.PixelValue(), &at, std::uint32_t(effect.RasterOp()));
    });
    target->Unlock();
    return true;
}

// Copied from a compile-time constant, so the tables are filled before any run-time initialiser
// could use them.
std::array<HorizontalPlottingEffect::SpanPlotter, 128> const SpanPlotterTable = kPlotterTables.spans;
std::array<VerticalLineEffect::ColumnPlotter, 128> const ColumnPlotterTable = kPlotterTables.columns;
// Depth code 0 draws through the handle's pixel operations.
std::array<BresenhamLineEffect::LinePlotter, 8> const LinePlotterTable = { &GenericLine, &PlotLine<kDepth1>,
    &PlotLine<kDepth2>, &PlotLine<kDepth4>, &PlotLine<kDepth8>, &PlotLine<kDepth16>, &PlotLine<kDepth24>,
    &PlotLine<kDepth32> };

}

#pragma once

#include "framework/core/Point.h"
#include "framework/graphics/GraphicEffect.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Ravo::Omk {

// A run of pixels of one row: offsets from the effect's x origin, both inclusive; empty
// when right < left. The 16-bit offsets limit circle radii and line ends to 32767.
struct Span {
    std::int16_t left = 0;
    std::int16_t right = -1;

    bool IsEmpty() const { return right < left; }
    bool operator==(Span const&) const = default;
};

// Rows of spans drawn by a plotter chosen by the target's depth code and the raster
// operation; each span is clipped to the target's clip rectangle and the target is
// locked once around all rows. Horizontal lines and circles are drawn this way.
class HorizontalPlottingEffect : public GraphicEffect {
public:
    using SpanPlotter = bool (*)(HorizontalPlottingEffect& effect);

    explicit HorizontalPlottingEffect(GraphicHandle* target);

    // The plotter of the target's depth code and the operation; the failing routine for
    // a generic-only target or a depth without one. False only without a target.
    bool SelectPlotter();

    Span const* Spans() const { return m_spans; }
    std::uint32_t SpansPerRow() const { return m_spansPerRow; }
    std::int64_t XOrigin() const { return m_xOrigin; }
    std::int64_t FirstRow() const { return m_firstRow; }
    std::uint32_t RowCount() const { return m_rowCount; }
    std::uint32_t PixelValue() const { return m_pixel; }
    std::int32_t RasterOp() const { return m_rasterOp; }

protected:
    void SetRows(Span const* spans, std::uint32_t spansPerRow, std::int64_t xOrigin, std::int64_t firstRow,
        std::uint32_t rowCount);
    void SetPen(std::uint32_t pixel, std::int32_t op);

private:
    static bool RunPlotter(HorizontalPlottingEffect& effect);

    SpanPlotter m_plotter;
    Span const* m_spans = nullptr;
    std::uint32_t m_spansPerRow = 1;
    std::int64_t m_xOrigin = 0;
    std::int64_t m_firstRow = 0;
    std::uint32_t m_rowCount = 0;
    std::uint32_t m_pixel = 0;
    std::int32_t m_rasterOp = 3;
};

// One row from x0 to x1, both drawn; the caller has clipped it.
class HorizontalLineEffect : public HorizontalPlottingEffect {
public:
    explicit HorizontalLineEffect(GraphicHandle* target);

    bool Init(std::int32_t x0, std::int32_t x1, std::int32_t y, std::uint32_t pixel, std::int32_t op);

private:
    Span m_span;
};

// A filled or outline circle of the midpoint rule, as spans: one a row when filled, two
// when outlined. The caller does not clip; the plotter clips every span.
class BresenhamCircleEffect : public HorizontalPlottingEffect {
public:
    // The largest radius whose offsets fit a span.
    static constexpr std::uint32_t kMaxRadius = 32767;

    explicit BresenhamCircleEffect(GraphicHandle* target);
    ~BresenhamCircleEffect() override;

    // False without a target, for a radius above kMaxRadius and when the spans cannot
    // be allocated.
    bool Init(Point const& centre, std::uint32_t radius, std::uint32_t pixel, bool filled, std::int32_t op);

private:
    std::unique_ptr<Span[]> m_ownSpans;
};

// The spans of a circle of the radius, row after row from the top (2 * radius + 1 rows,
// one span a row when filled, two when outlined); false when they cannot be allocated.
bool MakeCircleSpans(std::uint32_t radius, bool filled, std::unique_ptr<Span[]>& spans);

// One column from the top row to the bottom row, both drawn; the caller has clipped it.
class VerticalLineEffect : public GraphicEffect {
public:
    using ColumnPlotter = bool (*)(VerticalLineEffect& effect);

    explicit VerticalLineEffect(GraphicHandle* target);

    bool Init(std::int32_t x, std::int32_t y0, std::int32_t y1, std::uint32_t pixel, std::int32_t op);

    std::int32_t X() const { return m_x; }
    std::uint32_t Top() const { return m_top; }
    std::uint32_t Bottom() const { return m_bottom; }
    std::uint32_t PixelValue() const { return m_pixel; }
    std::int32_t RasterOp() const { return m_rasterOp; }

private:
    void SelectPlotter(std::uint32_t op);
    static bool RunPlotter(VerticalLineEffect& effect);

    ColumnPlotter m_plotter = nullptr;
    std::int32_t m_x = 0;
    std::uint32_t m_top = 0;
    std::uint32_t m_bottom = 0;
    std::uint32_t m_pixel = 0;
    std::int32_t m_rasterOp = 3;
};

// A line of any slope between two points, both drawn; the caller has clipped it.
class BresenhamLineEffect : public GraphicEffect {
public:
    using LinePlotter = bool (*)(BresenhamLineEffect& effect);

    explicit BresenhamLineEffect(GraphicHandle* target);

    // Keeps the end point with the smaller y first; always true.
    bool Init(Point const& p0, Point const& p1, std::uint32_t pixel, std::int32_t op);

    Point const& Start() const { return m_start; }
    Point const& End() const { return m_end; }
    std::uint32_t PixelValue() const { return m_pixel; }
    std::int32_t RasterOp() const { return m_rasterOp; }

private:
    static bool RunPlotter(BresenhamLineEffect& effect);

    LinePlotter m_plotter = nullptr;
    Point m_start;
    Point m_end;
    std::uint32_t m_pixel = 0;
    std::int32_t m_rasterOp = 3;
};

// The line routine of every picture: through the handle's pixel operations.
bool GenericLine(BresenhamLineEffect& effect);

// The plotters by depth code * 16 + raster operation (null = none), and the line
// plotters by depth code.
extern std::array<HorizontalPlottingEffect::SpanPlotter, 128> const SpanPlotterTable;
extern std::array<VerticalLineEffect::ColumnPlotter, 128> const ColumnPlotterTable;
extern std::array<BresenhamLineEffect::LinePlotter, 8> const LinePlotterTable;

}

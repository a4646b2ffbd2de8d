#pragma once

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/GraphicEffect.h"
#include "framework/graphics/PixelFormat.h"

#include <array>
#include <cstdint>

namespace Ravo::Omk {

// Copies a rectangle of a source picture into the target with a raster operation, the
// source's colour key and, between two 8-bit indexed pictures, palette remapping. The
// routine comes from a table indexed by the two format ids; pairs without a routine of
// their own take the generic pixel-by-pixel copy, which does only the copy operation.
// There is no software stretching. The routines neither clip nor check bounds: the
// handle hands them a clipped area.
class BlitEffect : public GraphicEffect {
public:
    using BlitRoutine = bool (*)(BlitEffect& effect);

    // Neither picture is owned.
    BlitEffect(GraphicHandle* destination, GraphicHandle* source);

    // Unstretched: the source rectangle to the destination point. False when a picture
    // is missing; the routine is the generic one when either picture is generic-only.
    bool Init(Point const& destination, Rect const& sourceRect, std::int32_t op);
    // Stretched: the source rectangle into the destination rectangle; no routine draws.
    bool Init(Rect const& destination, Rect const& sourceRect, std::int32_t op);

    GraphicHandle* Source() const { return m_source; }
    // The unstretched form keeps its point in left and top.
    Rect const& DestinationRect() const { return m_destinationRect; }
    Rect const& SourceRect() const { return m_sourceRect; }
    std::int32_t RasterOp() const { return m_rasterOp; }

    // Every pair: through the pictures' colour operations, pixel by pixel; the copy
    // operation only.
    static bool GenericBlit(BlitEffect& effect);

    // The routine the effect draws with.
    BlitRoutine SelectedRoutine() const { return m_blitRoutine; }

private:
    // Stores the rectangles and op; false with the failing routine set when target or source is missing.
    bool Prepare(Rect const& destination, Rect const& sourceRect, std::int32_t op);
    void SelectBlitRoutine(BlitRoutine routine);
    static bool RunBlitRoutine(BlitEffect& effect);

    BlitRoutine m_blitRoutine = nullptr;
    GraphicHandle* m_source;
    Rect m_destinationRect;
    Rect m_sourceRect;
    std::int32_t m_rasterOp = 3;
};

// The routines by source format id * 20 + destination format id; null = generic.
using BlitRoutineTable = std::array<BlitEffect::BlitRoutine, PixelFormat::kFormatCount * PixelFormat::kFormatCount>;
extern BlitRoutineTable const BlitTable;

}

/*
 * Chooses the routine for a rectangle copy and leaves the drawing to a later call. The unstretched
 * Init stores the request, looks up a routine by the two pixel formats and installs a wrapper that
 * forwards to it. The stretched Init accepts the request but selects a routine that reports
 * failure. An Init must come before drawing, because construction leaves the blit routine null.
 */
#include "framework/graphics/BlitEffect.h"

#include "framework/graphics/BlitRoutines.h"
#include "framework/graphics/GraphicHandle.h"

namespace Ravo::Omk {

namespace {

constexpr std::size_t Entry(std::uint32_t source, std::uint32_t destination)
{
    // Each source format owns a row of 20 destinations: source 9 with destination 10 gives 9 * 20
    // + 10 = 190.
    return source * PixelFormat::kFormatCount + destination;
}

constexpr BlitRoutineTable MakeBlitTable()
{
    BlitRoutineTable table {};
    // Ids 0 to 18 on both sides copy pixel by pixel; id 19 stays empty, which means the same.
    for (std::uint32_t source = 0; source < PixelFormat::kOther; ++source)
        for (std::uint32_t destination = 0; destination < PixelFormat::kOther; ++destination)
            table[Entry(source, destination)] = &BlitEffect::GenericBlit;
    // The specialised entries must follow the generic fill, since they overwrite it.
    table[Entry(PixelFormat::kIndexed8, PixelFormat::kIndexed8)] = &PaletteBlit;
    for (std::uint32_t destination = PixelFormat::kARGB4444; destination <= PixelFormat::kRGB565; ++destination) {
        table[Entry(PixelFormat::kIndexed8, destination)] = &IndexedTo16Blit;
        // The routines are named by byte order in memory: RGB888 stores its lowest byte, blue,
        // first.
        table[Entry(PixelFormat::kRGB888, destination)] = &BlitBGR24To16;
        table[Entry(PixelFormat::kBGR888, destination)] = &BlitRGB24To16;
    }
    table[Entry(PixelFormat::kIndexed8, PixelFormat::kRGB888)] = &IndexedTo24Blit;
    table[Entry(PixelFormat::kIndexed8, PixelFormat::kBGR888)] = &IndexedTo24Blit;
    for (std::uint32_t destination = PixelFormat::kXRGB8888; destination <= PixelFormat::kZRGB565; ++destination)
        table[Entry(PixelFormat::kIndexed8, destination)] = &IndexedTo32Blit;
    table[Entry(PixelFormat::kXRGB1555, PixelFormat::kXRGB1555)] = &Blit555To555;
    table[Entry(PixelFormat::kXRGB1555, PixelFormat::kRGB565)] = &Blit555To565;
    table[Entry(PixelFormat::kRGB565, PixelFormat::kXRGB1555)] = &Blit565To555;
    table[Entry(PixelFormat::kRGB565, PixelFormat::kRGB565)] = &Blit565To565;
    return table;
}

bool FailingBlit(BlitEffect&)
{
    return false;
}

bool IsGenericOnly(GraphicHandle const* destination, GraphicHandle const* source)
{
    return destination->GenericOnly() != 0 || source->GenericOnly() != 0;
}

std::size_t EntryOf(GraphicHandle const* destination, GraphicHandle const* source)
{
    // The remainder keeps the index inside the table for any id; 20 would select row or column 0.
    return Entry(source->Format().Id() % PixelFormat::kFormatCount,
        destination->Format().Id() % PixelFormat::kFormatCount);
}

}

BlitRoutineTable const BlitTable = MakeBlitTable();

BlitEffect::BlitEffect(GraphicHandle* destination, GraphicHandle* source)
    : GraphicEffect(destination)
    , m_source(source)
{
}

bool BlitEffect::Init(Point const& destination, Rect const& sourceRect, std::int32_t op)
{
    // The zeros are not a size: the extent of an unstretched copy comes from the source rectangle.
    if (!Prepare(Rect(destination.x, destination.y, 0, 0), sourceRect, op))
        return false;
    GraphicHandle* target = Target();
    // A generic-only picture on either side bypasses the table even when its pair has a
    // specialised routine.
    BlitRoutine routine = IsGenericOnly(target, m_source) ? nullptr : BlitTable[EntryOf(target, m_source)];
    SelectBlitRoutine(routine ? routine : &GenericBlit);
    return true;
}

bool BlitEffect::Init(Rect const& destination, Rect const& sourceRect, std::int32_t op)
{
    if (!Prepare(destination, sourceRect, op))
        return false;
    // No stretching routine draws.
    SelectBlitRoutine(&FailingBlit);
    return true;
}

bool BlitEffect::Prepare(Rect const& destination, Rect const& sourceRect, std::int32_t op)
{
    m_destinationRect = destination;
    m_sourceRect = sourceRect;
    m_rasterOp = op;
    // The request is already stored at this point; installing the failing routine replaces
    // whatever an earlier Init had set up for drawing.
    if (!Target() || !m_source) {
        SetDrawRoutine(&Failing);
        return false;
    }
    return true;
}

void BlitEffect::SelectBlitRoutine(BlitRoutine routine)
{
    m_blitRoutine = routine;
    // The wrapper is the same for every blit, so the actual choice stays readable in
    // m_blitRoutine.
    SetDrawRoutine(&AsRoutine<BlitEffect, &BlitEffect::RunBlitRoutine>);
}

bool BlitEffect::RunBlitRoutine(BlitEffect& effect)
{
    return effect.m_blitRoutine(effect);
}

}

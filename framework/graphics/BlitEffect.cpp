#include "framework/graphics/BlitEffect.h"

#include "framework/graphics/BlitRoutines.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicHandle.h"

namespace Ravo::Omk {

namespace {

constexpr std::size_t Entry(std::uint32_t source, std::uint32_t destination)
{
    return source * PixelFormat::kFormatCount + destination;
}

constexpr BlitRoutineTable MakeBlitTable()
{
    BlitRoutineTable table {};
    // Ids 0 to 18 on both sides copy pixel by pixel; id 19 stays empty, which means the same.
    for (std::uint32_t source = 0; source < PixelFormat::kOther; ++source)
        for (std::uint32_t destination = 0; destination < PixelFormat::kOther; ++destination)
            table[Entry(source, destination)] = &BlitEffect::GenericBlit;
    table[Entry(PixelFormat::kIndexed8, PixelFormat::kIndexed8)] = &PaletteBlit;
    for (std::uint32_t destination = PixelFormat::kARGB4444; destination <= PixelFormat::kRGB565; ++destination) {
        table[Entry(PixelFormat::kIndexed8, destination)] = &IndexedTo16Blit;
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

constexpr BlitRoutineTable MakeStretchBlitTable()
{
    BlitRoutineTable table {};
    for (std::uint32_t source = 0; source < PixelFormat::kOther; ++source)
        for (std::uint32_t destination = 0; destination < PixelFormat::kOther; ++destination)
            table[Entry(source, destination)] = &FailingBlit;
    return table;
}

bool IsGenericOnly(GraphicHandle const* destination, GraphicHandle const* source)
{
    return destination->GenericOnly() != 0 || source->GenericOnly() != 0;
}

std::size_t EntryOf(GraphicHandle const* destination, GraphicHandle const* source)
{
    return Entry(source->Format().Id() % PixelFormat::kFormatCount,
        destination->Format().Id() % PixelFormat::kFormatCount);
}

}

BlitRoutineTable const BlitTable = MakeBlitTable();
BlitRoutineTable const StretchBlitTable = MakeStretchBlitTable();

BlitEffect::BlitEffect(GraphicHandle* destination, GraphicHandle* source)
    : GraphicEffect(destination)
    , m_source(source)
{
}

bool BlitEffect::Init(Point const& destination, Rect const& sourceRect, std::int32_t op)
{
    m_destinationRect = Rect(destination.x, destination.y, 0, 0);
    m_sourceRect = sourceRect;
    m_rasterOp = op;
    GraphicHandle* target = Target();
    if (!target || !m_source) {
        SetDrawRoutine(&Failing);
        return false;
    }
    BlitRoutine routine = IsGenericOnly(target, m_source) ? nullptr : BlitTable[EntryOf(target, m_source)];
    SelectBlitRoutine(routine ? routine : &GenericBlit);
    return true;
}

bool BlitEffect::Init(Rect const& destination, Rect const& sourceRect, std::int32_t op)
{
    m_destinationRect = destination;
    m_sourceRect = sourceRect;
    m_rasterOp = op;
    GraphicHandle* target = Target();
    if (!target || !m_source) {
        SetDrawRoutine(&Failing);
        return false;
    }
    BlitRoutine routine = IsGenericOnly(target, m_source) ? nullptr : StretchBlitTable[EntryOf(target, m_source)];
    SelectBlitRoutine(routine ? routine : &FailingBlit);
    return true;
}

void BlitEffect::SelectBlitRoutine(BlitRoutine routine)
{
    m_blitRoutine = routine;
    SetDrawRoutine(&AsRoutine<BlitEffect, &BlitEffect::RunBlitRoutine>);
}

bool BlitEffect::RunBlitRoutine(BlitEffect& effect)
{
    return effect.m_blitRoutine(effect);
}

bool BlitEffect::GenericBlit(BlitEffect& effect)
{
    if (effect.RasterOp() != kRasterOpCopy)
        return false;
    GraphicHandle* destination = effect.Target();
    GraphicHandle* source = effect.Source();
    if (!destination->Lock())
        return false;
    if (!source->Lock()) {
        destination->Unlock();
        return false;
    }
    bool const keyed = source->IsColourKeyEnabled();
    Colour const key = keyed ? source->GetColourKey() : Colour();
    Rect const& s = effect.SourceRect();
    Point const at(effect.DestinationRect().left, effect.DestinationRect().top);
    std::int32_t const width = s.right - s.left;
    std::int32_t const height = s.bottom - s.top;
    // Within one picture the walk reads every source pixel before it is overwritten.
    bool const sharing = destination == source;
    bool const rowsBackwards = sharing && at.y > s.top;
    bool const columnsBackwards = sharing && at.y == s.top && at.x > s.left;
    for (std::int32_t step = 0; step < height; ++step) {
        std::int32_t const i = rowsBackwards ? height - 1 - step : step;
        for (std::int32_t column = 0; column < width; ++column) {
            std::int32_t const j = columnsBackwards ? width - 1 - column : column;
            Point const from(s.left + j, s.top + i);
            Colour const colour = source->GetPixelColour(&from);
            if (keyed && colour.colourModel == key.colourModel && ((colour.value ^ key.value) & 0xFFFFFF) == 0)
                continue;
            Point const to(at.x + j, at.y + i);
            destination->SetPixelColour(&colour, &to);
        }
    }
    source->Unlock();
    destination->Unlock();
    return true;
}

}

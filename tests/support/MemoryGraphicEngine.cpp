/*
 * Draws into plain memory so that tests can read back both the pixels and the drawing calls.
 * NewHandle builds a picture from a graphic criterion; drawing then arrives at the Do methods,
 * which record the call before any drawing and so also keep calls that fail. Stretched blits are
 * drawn here, shapes are not drawn, and the other steps go on to GraphicHandle. The base class is
 * given the pixel memory only from the outermost Lock to its Unlock, while PixelAt, SetPixelAt and
 * Row reach it at any time.
 */
#include "tests/support/MemoryGraphicEngine.h"

#include "framework/core/TextHelpers.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/PixelAccess.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace Ravo::Omk {

namespace {

// The bits that one pixel of this depth can hold: 8 bits give 0xFF, 16 give 0xFFFF. A full 32 is
// answered apart, since shifting a 32-bit value by 32 is undefined.
std::uint32_t PixelMask(std::uint32_t depth)
{
    std::uint32_t const bits = BitsPerPixelFromDepth(depth);
    return bits >= 32 ? 0xFFFFFFFF : (std::uint32_t(1) << bits) - 1;
}

PixelFormat FormatOfDepth(std::uint32_t depth, PixelFormat::AlphaInfo const* alphaInfo)
{
    PixelFormat format;
    switch (depth) {
    case kDepth16: format.SetFormat(PixelFormat::kRGB565); break;
    case kDepth24: format.SetFormat(PixelFormat::kRGB888); break;
    case kDepth32:
        // Alpha information matters only at this depth; without it, or with another kind, the
        // format has no alpha channel.
        format.SetFormat(alphaInfo && alphaInfo->kind == PixelFormat::AlphaInfo::kAlpha ? PixelFormat::kARGB8888
                                                                                      : PixelFormat::kXRGB8888);
        break;
    default: format.SetIndexed(depth); break;
    }
    return format;
}

}

MemoryGraphicHandle::MemoryGraphicHandle(ResourceEngine* engine, std::uint32_t width, std::uint32_t height,
    PixelFormat const& format, std::uint32_t colourModel, GraphicSystem::Memory memory, void* bits, std::int32_t pitch)
    : GraphicHandle(engine)
{
    SetDescription(width, height, colourModel, memory, format);
    if (bits) {
        m_memory = static_cast<std::uint8_t*>(bits);
        m_rowPitch = pitch != 0 ? pitch : std::int32_t(BytesForPixels(width, format.depthCode));
    } else {
        // Rounds the row up to a multiple of 4 bytes: a row of 6 bytes gets (6 + 3) / 4 * 4 = 8.
        m_rowPitch = std::int32_t((BytesForPixels(width, format.depthCode) + 3) / 4 * 4);
        m_ownRows.assign(std::size_t(m_rowPitch) * height, 0);
        // Points into m_ownRows, so that vector must not be resized while the picture lives.
        m_memory = m_ownRows.data();
    }
    if (format.IsPaletted())
        m_palette.assign(std::min<std::uint32_t>(format.paletteSize, 256), 0);
    Rect const whole(0, 0, std::int32_t(width), std::int32_t(height));
    SetClipRect(&whole);
}

bool MemoryGraphicHandle::Lock()
{
    if (m_failLocks)
        return false;
    ++m_lockCount;
    // Only the outermost lock hands the memory to the base class; inner ones just deepen the
    // count. A failed Lock changes neither counter, so it needs no Unlock.
    if (m_lockDepth++ == 0)
        SetPixels(m_memory, m_rowPitch);
    return true;
}

bool MemoryGraphicHandle::Unlock()
{
    // An Unlock without a Lock fails and is not counted. m_failLocks is not consulted, so a lock
    // taken before failing was switched on can still be released.
    if (m_lockDepth == 0)
        return false;
    ++m_unlockCount;
    if (--m_lockDepth == 0)
        SetPixels(nullptr, 0);
    return true;
}

bool MemoryGraphicHandle::SetPaletteEntry(std::uint32_t const* value, std::uint32_t index)
{
    // A picture without a palette has an empty m_palette, so each index is refused here.
    if (!value || index >= m_palette.size())
        return false;
    m_palette[index] = *value;
    return true;
}

std::uint32_t MemoryGraphicHandle::GetPaletteEntry(std::uint32_t index)
{
    return index < m_palette.size() ? m_palette[index] : 0;
}

std::uint32_t MemoryGraphicHandle::PixelAt(std::int32_t x, std::int32_t y) const
{
    return ReadPixel(Row(y), std::uint32_t(x), Format().depthCode);
}

void MemoryGraphicHandle::SetPixelAt(std::int32_t x, std::int32_t y, std::uint32_t pixel)
{
    WritePixel(Row(y), std::uint32_t(x), Format().depthCode, pixel);
}

// Gives null for a null handle or one of another class. The null check has to precede typeid,
// which throws on a dereferenced null pointer.
MemoryGraphicHandle* MemoryGraphicHandle::AsMemory(GraphicHandle* handle) const
{
    // The exact class is the usual case, and its test is cheaper than a cast.
    if (handle && typeid(*handle) == typeid(MemoryGraphicHandle))
        return static_cast<MemoryGraphicHandle*>(handle);
    return dynamic_cast<MemoryGraphicHandle*>(handle);
}

void MemoryGraphicHandle::Record(DrawCall const& call)
{
    if (m_recording)
        m_calls.push_back(call);
}

void MemoryGraphicHandle::Combine(std::int32_t x, std::int32_t y, std::uint32_t pixel, std::uint32_t op)
{
    // The mask drops result bits above the pixel's width: 0xFFFFFFF0 in an 8-bit picture is stored
    // as 0xF0.
    SetPixelAt(x, y, ApplyRasterOp(op, pixel, PixelAt(x, y)) & PixelMask(Format().depthCode));
}

bool MemoryGraphicHandle::DoBlit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect,
    std::uint32_t op)
{
    Record({ DrawCall::StretchedBlit, *destination, *sourceRect, 0, op, false });
    MemoryGraphicHandle* from = AsMemory(source);
    // Depths are not converted. Lock is the last condition, so a refused source leaves no lock
    // behind; the source is read through PixelAt, which needs none.
    if (!from || from->Format().depthCode != Format().depthCode || !Lock())
        return false;
    // Nearest neighbour; enough to see which source pixels land where.
    Rect const& d = *destination;
    Rect const& s = *sourceRect;
    for (std::int32_t y = d.top; y < d.bottom; ++y) {
        // Scales the row's offset from destination to source, in 64 bits so that the product does
        // not overflow. Two source rows on four destination rows give offsets 0, 0, 1, 1. An empty
        // destination skips the loops and with them the division.
        std::int32_t const sy = s.top + std::int32_t(std::int64_t(y - d.top) * (s.bottom - s.top) / (d.bottom - d.top));
        for (std::int32_t x = d.left; x < d.right; ++x) {
            std::int32_t const sx
                = s.left + std::int32_t(std::int64_t(x - d.left) * (s.right - s.left) / (d.right - d.left));
            Combine(x, y, from->PixelAt(sx, sy), op);
        }
    }
    Unlock();
    return true;
}

bool MemoryGraphicHandle::DoBlit(Point const* destination, GraphicHandle* source, Rect const* sourceRect,
    std::uint32_t op)
{
    Rect const& s = *sourceRect;
    // The copied area takes its size from the source rectangle: a source of 4 by 3 pixels put at
    // (10, 20) is recorded as (10, 20, 14, 23).
    Record({ DrawCall::Blit,
        Rect(destination->x, destination->y, destination->x + (s.right - s.left), destination->y + (s.bottom - s.top)),
        s, 0, op, false });
    return GraphicHandle::DoBlit(destination, source, sourceRect, op);
}

bool MemoryGraphicHandle::DoClear()
{
    Record({ DrawCall::Clear, Rect(), Rect(), 0, 0, false });
    return GraphicHandle::DoClear();
}

bool MemoryGraphicHandle::DoLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op)
{
    Record({ DrawCall::Line, Rect(p->x, p->y, q->x, q->y), Rect(), pixel, op, false });
    return GraphicHandle::DoLine(p, q, pixel, op);
}

bool MemoryGraphicHandle::DoHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel,
    std::uint32_t op)
{
    Record({ DrawCall::HorizontalLine, Rect(x1, y, x2, y), Rect(), pixel, op, false });
    return GraphicHandle::DoHorizontalLine(x1, x2, y, pixel, op);
}

bool MemoryGraphicHandle::DoVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel,
    std::uint32_t op)
{
    Record({ DrawCall::VerticalLine, Rect(x, y1, x, y2), Rect(), pixel, op, false });
    return GraphicHandle::DoVerticalLine(x, y1, y2, pixel, op);
}

bool MemoryGraphicHandle::DoRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    Record({ DrawCall::Rectangle, *rect, Rect(), pixel, op, fill });
    return GraphicHandle::DoRectangle(rect, pixel, fill, op);
}

bool MemoryGraphicHandle::DoCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill,
    std::uint32_t op)
{
    Record({ DrawCall::Circle, Rect(centre->x, centre->y, radius, 0), Rect(), pixel, op, fill });
    return GraphicHandle::DoCircle(centre, radius, pixel, fill, op);
}

bool MemoryGraphicHandle::DoShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    Record({ DrawCall::Shape, Rect(), Rect(), pixel, op, fill });
    return m_recordedResult;
}

MemoryGraphicEngine::MemoryGraphicEngine()
    : GraphicEngine(kId, String(DefaultResourceName("Memory Graphic Engine")))
{
}

ResourceHandle* MemoryGraphicEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* wanted = dynamic_cast<GraphicSearchCriterion const*>(&criterion);
    if (!wanted || wanted->kind != GraphicSearchCriterion::kGraphic || wanted->viewport)
        return nullptr;
    auto const* source = dynamic_cast<GraphicHandle const*>(wanted->source);
    std::uint32_t width = source ? source->Width() : 1;
    std::uint32_t height = source ? source->Height() : 1;
    std::uint32_t colourModel = source ? source->ColourModel() : kRGBColourModel;
    GraphicSystem::Memory memory = source ? source->Memory() : GraphicSystem::System;
    PixelFormat format;
    if (source)
        format = source->Format();
    else
        format.SetFormat(PixelFormat::kRGB565);
    if (wanted->width)
        width = *wanted->width;
    if (wanted->height)
        height = *wanted->height;
    if (wanted->colourModel)
        colourModel = *wanted->colourModel;
    if (wanted->memory)
        memory = *wanted->memory;
    // An explicit format wins over a depth code when both are given.
    if (wanted->pixelFormat)
        format = *wanted->pixelFormat;
    else if (wanted->depth)
        format = FormatOfDepth(*wanted->depth, wanted->alphaInfo);
    // Bits and pitch come from the criterion alone. A source handle lends its size and format but
    // not its rows, so without given bits the new picture starts zeroed in rows of its own.
    void* bits = wanted->bits ? *wanted->bits : nullptr;
    std::int32_t const pitch = wanted->pitch ? *wanted->pitch : 0;
    return new MemoryGraphicHandle(this, width, height, format, colourModel, memory, bits, pitch);
}

}

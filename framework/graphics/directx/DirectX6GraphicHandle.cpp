/*
 * Keeps a picture in a DirectDraw surface and draws into it by the quickest route that will take
 * the job. A blit tries DirectDraw first, then GDI, then the base class; fills and clears go from
 * DirectDraw straight to the base class. Lock publishes the pixel address through SetPixels and
 * holds m_lock until the matching Unlock on the same thread; while the calling thread holds that
 * lock, its drawing goes to the base class. Lost surfaces refuse to draw until Restore brings them
 * back, after which listeners may repaint them or they are cleared.
 */
#include "framework/graphics/directx/DirectX6GraphicHandle.h"

#include "framework/core/Error.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicEvent.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectXErrors.h"

#include <directx/ddraw.h>
#include <win32/gdi.h>
#include <win32/kernel.h>

#include <cstdlib>

namespace Ravo::Omk {

namespace {

// Indexed by the raster op. A zero marks an op without a GDI code, which the drawing methods leave
// to the base class; BLACKNESS is itself nonzero, so zero is free for this.
constexpr DWORD kRop3[kRasterOpCount] = {
    BLACKNESS, SRCAND, SRCERASE, SRCCOPY, 0, 0, SRCINVERT, SRCPAINT,
    NOTSRCERASE, 0, DSTINVERT, 0, NOTSRCCOPY, MERGEPAINT, 0, WHITENESS,
};

// The results after which a DirectDraw blit gives way to the next route.
bool GivesWay(HRESULT result)
{
    // A lost surface falls under the default, so it ends the blit with a report instead of trying
    // another route.
    switch (result) {
    case DDERR_UNSUPPORTED:
    case DDERR_INVALIDPARAMS:
    case DDERR_NOALPHAHW:
    case DDERR_NOMIRRORHW:
    case DDERR_NORASTEROPHW:
    case DDERR_NOROTATIONHW:
    case DDERR_NOSTRETCHHW:
    case DDERR_NOZBUFFERHW:
    case DDERR_NOBLTHW:
    case DDERR_NODDROPSHW:
        return true;
    default:
        return false;
    }
}

// Pixels of the two formats may be copied as they are: the same fixed layout, or two
// other layouts with the same depth and masks.
bool SameLayout(PixelFormat const& a, PixelFormat const& b)
{
    if (a.Id() != b.Id())
        return false;
    // A fixed id settles the layout by itself; only kOther needs its fields compared.
    if (a.Id() != PixelFormat::kOther)
        return true;
    return a.depthCode == b.depthCode && a.redMask == b.redMask && a.greenMask == b.greenMask
        && a.blueMask == b.blueMask && a.alphaMask == b.alphaMask && a.paletteSize == b.paletteSize;
}

// Turns picture coordinates into surface coordinates: with an origin of (16, 8), the rectangle 0,
// 0, 10, 10 becomes 16, 8, 26, 18.
RECT Moved(Rect const& rect, Point const& by)
{
    return RECT { rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y };
}

// DirectDraw checks dwSize, so the record must carry it before it is passed to Blt.
DDBLTFX Effects()
{
    DDBLTFX effects {};
    effects.dwSize = sizeof effects;
    return effects;
}

}

DWORD RasterOpToRop3(std::uint32_t op)
{
    return op < kRasterOpCount ? kRop3[op] : 0;
}

// Returns the first result other than busy, success or failure. The call may run many times, so it
// must be repeatable.
template <class Call>
HRESULT DirectX6GraphicHandle::UntilNotBusy(Call const& call)
{
    HRESULT result;
    do
        result = call();
    while (result == DDERR_SURFACEBUSY);
    return result;
}

DirectX6GraphicHandle::DirectX6GraphicHandle(DirectX6GraphicEngine* engine)
    : DirectXGraphicHandle(engine)
    , m_engine(engine)
{
}

// Only pixel memory is freed here; the surface reference is given up through TakeSurface.
DirectX6GraphicHandle::~DirectX6GraphicHandle()
{
    FreeOwnedMemory();
}

// Clears the ownership flag, so a second call does nothing. A zero pitch is reported and makes the
// result false, but the block is still freed.
bool DirectX6GraphicHandle::FreeOwnedMemory()
{
    if (!m_ownsMemory)
        return true;
    bool result = true;
    if (m_clientPitch == 0)
        result = ReportFailure(GraphicSystemError::kNotLocked);
    // With a pitch of -64 and a height of 10, the block starts 576 bytes before row 0. The height
    // must therefore still be the one the memory was allocated for.
    std::uint8_t* first = m_clientBits;
    // Row 0 of a negative pitch is the last row of the block.
    if (m_clientPitch < 0 && Height() > 0)
        first += std::int64_t(m_clientPitch) * (std::int64_t(Height()) - 1);
    // Memory handed over as owned must come from malloc or its relatives.
    std::free(first);
    m_clientBits = nullptr;
    m_ownsMemory = false;
    return result;
}

void DirectX6GraphicHandle::Describe(std::uint32_t width, std::uint32_t height, std::uint32_t colourModel,
    GraphicSystem::Memory memory, PixelFormat const& format)
{
    SetDescription(width, height, colourModel, memory, format);
    Rect const whole(0, 0, std::int32_t(width), std::int32_t(height));
    SetClipRect(&whole);
}

// Takes over the caller's reference without adding one and releases the surface held before. Null
// just drops the old surface.
void DirectX6GraphicHandle::TakeSurface(IDirectDrawSurface4* surface)
{
    if (m_surface)
        m_surface->Release();
    m_surface = surface;
}

// The bits are the address of row 0, which is the highest row in memory when the pitch is
// negative. The address stays published, so Lock and Unlock leave it alone.
void DirectX6GraphicHandle::UseClientMemory(std::uint8_t* bits, std::int32_t pitch, bool owned)
{
    m_clientMemory = true;
    m_ownsMemory = owned;
    m_clientBits = bits;
    m_clientPitch = pitch;
    SetPixels(bits, pitch);
}

// Needs the format to be set first. A palette size of zero leaves no entries, and SetPaletteEntry
// then refuses every index.
void DirectX6GraphicHandle::MakePalette()
{
    m_palette.assign(Format().paletteSize, 0);
}

void DirectX6GraphicHandle::SetOrigin(std::int32_t x, std::int32_t y)
{
    m_originX = x;
    m_originY = y;
}

// The owner is 0 while the picture is unlocked, and no running thread has that id.
bool DirectX6GraphicHandle::LockedByCaller() const
{
    return m_ownerThread == GetCurrentThreadId();
}

// The surface is tested first because IsLost reports an error when there is none.
bool DirectX6GraphicHandle::IsValid() const
{
    return m_surface && !IsLost();
}

// The base class must store the pixel first, since ApplyColourKey reads it back. Without a surface
// the key waits until ReadSurfaceDescription applies it.
bool DirectX6GraphicHandle::SetColourKeyPixel(std::uint32_t pixel)
{
    GraphicHandle::SetColourKeyPixel(pixel);
    return m_surface ? ApplyColourKey() : true;
}

bool DirectX6GraphicHandle::SetPaletteEntry(std::uint32_t const* value, std::uint32_t index)
{
    if (!value || index >= m_palette.size())
        return false;
    m_palette[index] = *value;
    return true;
}

std::uint32_t DirectX6GraphicHandle::GetPaletteEntry(std::uint32_t index)
{
    return index < m_palette.size() ? m_palette[index] : 0;
}

bool DirectX6GraphicHandle::Lock()
{
    if (!m_surface)
        return ReportFailure(GraphicSystemError::kNoSurface);
    m_lock.Enter();
    // Only the outermost lock reaches DirectDraw. Two nested pairs take the count through 1, 2, 1
    // and 0, and the surface is locked at the first step and unlocked at the last.
    if (m_lockCount++ > 0)
        return true;
    DDSURFACEDESC2 description {};
    description.dwSize = sizeof description;
    HRESULT const result = UntilNotBusy(
        [&] { return m_surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr); });
    // A failed lock undoes the count and leaves m_lock, so it must not be followed by Unlock.
    if (FAILED(result)) {
        ReportDirectXError(result);
        --m_lockCount;
        m_ownerThread = 0;
        m_lock.Leave();
        return false;
    }
    m_ownerThread = GetCurrentThreadId();
    if (m_clientMemory)
        return true;
    // The published address is that of the picture's own first pixel, not the surface's. With a
    // pitch of 1280 and an origin y of 2, the rows add 2560 bytes before the column offset.
    std::uint32_t leftover = std::uint32_t(m_originX);
    std::int64_t const offset = std::int64_t(description.lPitch) * m_originY + BytesForPixelOffset(leftover, Format().depthCode);
    SetPixels(static_cast<std::uint8_t*>(description.lpSurface) + offset, description.lPitch);
    return true;
}

bool DirectX6GraphicHandle::Unlock()
{
    // An unlocked picture has no owner.
    if (m_ownerThread != GetCurrentThreadId())
        return false;
    // Each Lock entered m_lock once, so inner unlocks must leave it once too.
    if (--m_lockCount > 0) {
        m_lock.Leave();
        return true;
    }
    // The address holds only while the surface is locked; the next lock may give another one.
    if (!m_clientMemory)
        SetPixels(nullptr, 0);
    bool result = true;
    if (!m_surface) {
        result = ReportFailure(GraphicSystemError::kNoSurface);
    } else if (HRESULT const unlocked = m_surface->Unlock(nullptr); FAILED(unlocked)) {
        result = ReportDirectXError(unlocked);
    }
    // The owner is cleared before m_lock is left; afterwards another thread could already have
    // written its own id here.
    m_ownerThread = 0;
    m_lock.Leave();
    return result;
}

bool DirectX6GraphicHandle::IsLocked() const
{
    return m_lockCount != 0;
}

// A missing surface counts as lost, while a picture on client memory never does. Failures other
// than DDERR_SURFACELOST read as not lost.
bool DirectX6GraphicHandle::IsLost() const
{
    if (!m_surface) {
        ReportFailure(GraphicSystemError::kNoSurface);
        return true;
    }
    if (m_clientMemory)
        return false;
    return m_surface->IsLost() == DDERR_SURFACELOST;
}

bool DirectX6GraphicHandle::Restore()
{
    if (!m_surface)
        return ReportFailure(GraphicSystemError::kNoSurface);
    if (!IsLost())
        return true;
    // DirectDraw gives back the memory but not the old pixels, hence the announcement at the end.
    HRESULT const result = m_surface->Restore();
    if (result == DDERR_WRONGMODE || result == DDERR_NOEXCLUSIVEMODE) {
        // The display changed under the surface: a new one of the same description.
        DDSURFACEDESC2 description {};
        description.dwSize = sizeof description;
        if (!m_engine->FillSurfaceDescription(description, *this))
            return false;
        IDirectDraw4* directDraw = m_engine->GetDirectDraw();
        if (!directDraw)
            return ReportFailure(GraphicSystemError::kViewportNotValid);
        IDirectDrawSurface4* made = nullptr;
        // The replacement is made before the old surface is released, so a failure here leaves the
        // handle with the surface it had.
        if (HRESULT const created = directDraw->CreateSurface(&description, &made, nullptr); FAILED(created))
            return ReportDirectXError(created);
        TakeSurface(made);
        // The new surface may differ in memory kind or format and has no colour key yet.
        if (!ReadSurfaceDescription())
            return false;
    } else if (FAILED(result)) {
        return ReportDirectXError(result);
    }
    AnnounceRestored();
    return true;
}

// A listener that repaints the picture sets handled; otherwise the undefined pixels are cleared.
void DirectX6GraphicHandle::AnnounceRestored()
{
    RestoredGraphicEvent event;
    NotifyGraphics(event);
    if (event.handled)
        return;
    // The clip is saved and put back so that clearing leaves the caller's clip as it was.
    Rect const clip = ClipRect();
    Clear();
    SetClipRect(&clip);
}

bool DirectX6GraphicHandle::ReadSurfaceDescription()
{
    return ReadSurfaceFormat() && ApplyColourKey();
}

bool DirectX6GraphicHandle::ReadSurfaceFormat()
{
    if (!m_surface)
        return ReportFailure(GraphicSystemError::kNoSurface);
    DDSURFACEDESC2 description {};
    description.dwSize = sizeof description;
    if (HRESULT const result = m_surface->GetSurfaceDesc(&description); FAILED(result))
        return ReportDirectXError(result);
    DWORD const caps = description.ddsCaps.dwCaps;
    // Without the video flag the memory is System; video memory is Hardware when local and
    // Accelerated otherwise.
    GraphicSystem::Memory memory = GraphicSystem::System;
    if ((caps & DDSCAPS_VIDEOMEMORY) != 0)
        memory = (caps & DDSCAPS_LOCALVIDMEM) != 0 ? GraphicSystem::Hardware : GraphicSystem::Accelerated;
    DDPIXELFORMAT const& record = description.ddpfPixelFormat;
    constexpr DWORD kIndexed = DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8;
    if ((record.dwFlags & (kIndexed | DDPF_RGB | DDPF_YUV)) == 0)
        return false;
    // Size and colour model are kept; only the memory kind and the format come from the surface.
    SetDescription(Width(), Height(), ColourModel(), memory, PixelFormatOf(record));
    return true;
}

// Both ends of the range are the same pixel, so one colour is keyed. Callers must have checked the
// surface. Whether the key is used is decided at each blit.
bool DirectX6GraphicHandle::ApplyColourKey()
{
    DDCOLORKEY key { ColourKeyPixel(), ColourKeyPixel() };
    if (HRESULT const result = m_surface->SetColorKey(DDCKEY_SRCBLT, &key); FAILED(result))
        return ReportDirectXError(result);
    return true;
}

// A missing surface is reported; a lost one just gives false.
bool DirectX6GraphicHandle::BothDrawable(DirectX6GraphicHandle const& from) const
{
    if (!m_surface)
        return ReportFailure(GraphicSystemError::kNoSurface, "Destination");
    if (!from.m_surface)
        return ReportFailure(GraphicSystemError::kNoSurface, "Source");
    return !IsLost() && !from.IsLost();
}

bool DirectX6GraphicHandle::DoBlit(Point const* destination, GraphicHandle* source, Rect const* sourceRect,
    std::uint32_t op)
{
    auto* from = dynamic_cast<DirectX6GraphicHandle*>(source);
    if (RasterOpToRop3(op) == 0 || !from)
        return GraphicHandle::DoBlit(destination, source, sourceRect, op);
    if (!BothDrawable(*from))
        return false;
    // A surface this thread has locked can answer busy to a blit, and UntilNotBusy would then wait
    // for an unlock that cannot come.
    if (!LockedByCaller() && !from->LockedByCaller()) {
        Rect const& s = *sourceRect;
        // The target takes the source's size: 5, 5, 15, 25 drawn at (100, 50) covers 100, 50, 110,
        // 70.
        Rect const target(destination->x, destination->y, destination->x + (s.right - s.left),
            destination->y + (s.bottom - s.top));
        bool drawn = false;
        if (AcceleratedBlit(Moved(target, Origin()), *from, Moved(s, from->Origin()), op, false, drawn))
            return drawn;
    }
    return GraphicHandle::DoBlit(destination, source, sourceRect, op);
}

bool DirectX6GraphicHandle::DoBlit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect,
    std::uint32_t op)
{
    auto* from = dynamic_cast<DirectX6GraphicHandle*>(source);
    // The pen width tells a stretch which routes it may take: 1 all, 2 GDI and software.
    if (RasterOpToRop3(op) == 0 || !from || (PenWidth() != 1 && PenWidth() != 2))
        return GraphicHandle::DoBlit(destination, source, sourceRect, op);
    if (!BothDrawable(*from))
        return false;
    if (!LockedByCaller() && !from->LockedByCaller()) {
        bool drawn = false;
        if (AcceleratedBlit(Moved(*destination, Origin()), *from, Moved(*sourceRect, from->Origin()), op, true, drawn))
            return drawn;
    }
    return GraphicHandle::DoBlit(destination, source, sourceRect, op);
}

// Both rectangles are in surface coordinates. True means the blit is settled and drawn holds its
// outcome, even a failure; false sends the caller to the base class.
bool DirectX6GraphicHandle::AcceleratedBlit(RECT const& to, DirectX6GraphicHandle& from, RECT const& read,
    std::uint32_t op, bool stretched, bool& drawn)
{
    bool const keyed = from.IsColourKeyEnabled();
    DWORD const rop = RasterOpToRop3(op);
    // DirectDraw is tried only between equal layouts; other pairs go on to GDI, which converts
    // colours.
    if ((!stretched || PenWidth() == 1) && SameLayout(Format(), from.Format())) {
        DWORD flags = DDBLT_WAIT | DDBLT_ASYNC | (keyed ? DDBLT_KEYSRC : 0);
        DDBLTFX effects = Effects();
        DDBLTFX* passed = nullptr;
        if (op != kRasterOpCopy) {
            flags |= DDBLT_ROP;
            effects.dwROP = rop;
            passed = &effects;
        }
        RECT target = to;
        RECT area = read;
        HRESULT const result = UntilNotBusy([&] { return m_surface->Blt(&target, from.m_surface, &area, flags, passed); });
        if (SUCCEEDED(result) || !GivesWay(result)) {
            drawn = SUCCEEDED(result) || ReportDirectXError(result);
            return true;
        }
    }
    // GDI knows no source key.
    if (keyed)
        return false;
    HDC target = nullptr;
    if (FAILED(m_surface->GetDC(&target)))
        return false;
    HDC origin = nullptr;
    // Every path from here on must release the target's DC, because the surface stays locked while
    // a DC is out.
    if (FAILED(from.m_surface->GetDC(&origin))) {
        m_surface->ReleaseDC(target);
        return false;
    }
    BOOL const copied = stretched
        ? StretchBlt(target, to.left, to.top, to.right - to.left, to.bottom - to.top, origin, read.left, read.top,
              read.right - read.left, read.bottom - read.top, rop)
        : BitBlt(target, to.left, to.top, to.right - to.left, to.bottom - to.top, origin, read.left, read.top, rop);
    from.m_surface->ReleaseDC(origin);
    m_surface->ReleaseDC(target);
    // A failed GDI call is not reported, as the base class still gets its turn.
    drawn = copied != FALSE;
    return drawn;
}

bool DirectX6GraphicHandle::DoClear()
{
    // An empty picture counts as cleared, even without a surface.
    if (Width() < 1 || Height() < 1)
        return true;
    if (!m_surface)
        return ReportFailure(GraphicSystemError::kNoSurface);
    if (IsLost())
        return false;
    if (LockedByCaller())
        return GraphicHandle::DoClear();
    // Covers the whole picture and does not consult the clip rectangle.
    RECT whole = Moved(Rect(0, 0, std::int32_t(Width()), std::int32_t(Height())), Origin());
    DDBLTFX effects = Effects();
    effects.dwFillColor = 0;
    HRESULT const result
        = UntilNotBusy([&] { return m_surface->Blt(&whole, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects); });
    if (SUCCEEDED(result))
        return true;
    if (GivesWay(result))
        return GraphicHandle::DoClear();
    return ReportDirectXError(result);
}

bool DirectX6GraphicHandle::DoRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    if (!m_surface)
        return ReportFailure(GraphicSystemError::kNoSurface);
    if (IsLost())
        return false;
    DWORD const rop = RasterOpToRop3(op);
    // Outlines, ops without a GDI code and pictures locked by this thread go to the base class.
    if (fill && rop != 0 && !LockedByCaller()) {
        // The clip is in picture coordinates, so it is applied before the origin. A rectangle 0,
        // 0, 100, 100 with a clip of 50, 50, 200, 200 leaves 50, 50, 100, 100, and an origin of
        // (10, 0) moves that to 60, 50, 110, 100.
        Rect const area = rect->Intersection(ClipRect());
        // Clipped away counts as drawn.
        if (!area.HasArea())
            return true;
        RECT target = Moved(area, Origin());
        DWORD flags = DDBLT_COLORFILL | DDBLT_WAIT | DDBLT_ASYNC;
        DDBLTFX effects = Effects();
        effects.dwFillColor = pixel;
        if (op != kRasterOpCopy) {
            flags |= DDBLT_ROP;
            effects.dwROP = rop;
        }
        HRESULT const result = UntilNotBusy([&] { return m_surface->Blt(&target, nullptr, nullptr, flags, &effects); });
        if (SUCCEEDED(result))
            return true;
        if (!GivesWay(result))
            return ReportDirectXError(result);
    }
    return GraphicHandle::DoRectangle(rect, pixel, fill, op);
}

}

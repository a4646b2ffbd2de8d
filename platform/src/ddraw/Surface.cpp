/*
 * Carries out DirectDraw surface calls on plain pixel memory: a block of the surface's own, the
 * caller's, or the emulated screen. Public calls first answer any result TakeFault has waiting,
 * then check arguments and loss, do the work and pass their result through Logged. Work on pixels
 * runs between Enter and Leave, and Changed follows it so that visible surfaces reach the windows.
 * Lock and GetDC keep the lock after they return, until Unlock or ReleaseDC gives it back.
 * Surfaces of a flip chain share one member list, and Flip moves memory between them. When the
 * display's loss count moves on, losable surfaces refuse pixel work until Restore.
 */
#include "ddraw/Surface.h"

#include "ddraw/CallLog.h"
#include "ddraw/Clipper.h"
#include "ddraw/Formats.h"
#include "display/Display.h"
#include "display/Presenter.h"
#include "gdi/Objects.h"

#include <win32/gdi.h>

#include <algorithm>

namespace plat::ddraw {

namespace {

constexpr DWORD kVideoCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
constexpr DWORD kChainCaps = DDSCAPS_FLIP | DDSCAPS_COMPLEX;
// DoBlt refuses a call with any flag outside this set. The wait and async flags are accepted but
// not read again, as the blit is done before Blt returns.
constexpr DWORD kHandledBltFlags = DDBLT_WAIT | DDBLT_ASYNC | DDBLT_KEYSRC | DDBLT_ROP | DDBLT_COLORFILL;

// The raster operations Blt carries out, on raw pixel values.
bool IsCarriedOut(DWORD rop)
{
    // Codes that need a brush pattern, such as PATCOPY, fall to the default, and Blt answers them
    // with DDERR_NORASTEROPHW.
    switch (rop) {
    case BLACKNESS:
    case NOTSRCERASE:
    case NOTSRCCOPY:
    case SRCERASE:
    case DSTINVERT:
    case SRCINVERT:
    case SRCAND:
    case MERGEPAINT:
    case SRCCOPY:
    case SRCPAINT:
    case WHITENESS:
        return true;
    default:
        return false;
    }
}

bool Inside(RECT const& inner, RECT const& outer)
{
    // Shared edges count as inside, so a surface's full bounds pass. An empty or reversed
    // rectangle can pass too, which is why callers test IsEmpty first.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}

Surface::Surface(Description const& description, void const* creator)
    : m_description(description)
    , m_creator(creator)
{
    // The display's state at creation is the yardstick for later: Lost compares the loss count,
    // Restore the format and size.
    auto const& display = display::Display::Current();
    m_lossCount = display.LossCount();
    m_displayFormat = display.Format();
    m_displayWidth = display.CurrentMode().width;
    m_displayHeight = display.CurrentMode().height;
}

Surface::~Surface()
{
    // A context that outlives its surface would draw into freed memory.
    for (HDC const context : m_contexts)
        gdi::DeleteBorrowedContext(context);
    // Gives back the reference SetClipper took.
    if (m_clipper != nullptr)
        m_clipper->Release();
}

Surface* Surface::MakeOwned(Description const& description, void const* creator)
{
    // The memory is made before the surface, so a failure leaves nothing to undo.
    auto memory = pixels::Memory::Make(description.width, description.height, description.layout);
    if (!memory)
        return nullptr;
    auto* surface = new Surface(description, creator);
    surface->m_memory = std::move(memory);
    return surface;
}

Surface* Surface::MakeOnCallerMemory(Description const& description, std::uint8_t* pixels, long pitch, void const* creator)
{
    // m_memory stays null, which is how View and Lost recognise caller memory.
    auto* surface = new Surface(description, creator);
    surface->m_callerPixels = pixels;
    surface->m_callerPitch = pitch;
    return surface;
}

// Size, format and layout come from the current display mode; only caps and the number of back
// buffers are the caller's choice. Returns null when a back buffer cannot be had.
Surface* Surface::MakePrimary(DWORD caps, int backBuffers, void const* creator)
{
    auto& display = display::Display::Current();
    Description description;
    description.width = display.CurrentMode().width;
    description.height = display.CurrentMode().height;
    description.layout = display.Format();
    description.format = FormatFromLayout(description.layout);
    // The primary is reported as local video memory whatever the caller asked for, so the
    // contradicting system and non-local bits are dropped first.
    description.caps = (caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_NONLOCALVIDMEM)) | DDSCAPS_PRIMARYSURFACE | kVideoCaps;
    if (backBuffers > 0)
        description.caps |= DDSCAPS_FRONTBUFFER | kChainCaps;
    auto* front = new Surface(description, creator);
    // The primary shares the display's screen memory rather than holding a copy.
    front->m_memory = display.Screen();
    display.SetFront(nullptr);
    if (backBuffers == 0)
        return front;

    auto chain = std::make_shared<std::vector<Surface*>>();
    chain->push_back(front);
    // Back buffers take the front's size and format, so their memory can change places in Flip.
    // Only the caps that mark the front are exchanged.
    Description back = description;
    back.caps = (description.caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
    for (int i = 0; i < backBuffers; ++i) {
        Surface* buffer = MakeOwned(back, creator);
        if (buffer == nullptr) {
            // Nothing has been handed out yet and no member knows the chain, so plain deletion
            // takes down the front and the buffers made so far.
            for (Surface* made : *chain)
                delete made;
            return nullptr;
        }
        chain->push_back(buffer);
    }
    // The members learn of the chain only once it is complete. Each buffer's initial reference
    // becomes the one the front holds.
    for (Surface* member : *chain)
        member->m_chain = chain;
    return front;
}

HRESULT Surface::QueryInterface(REFIID interfaceId, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // The two interfaces are cast separately so that each caller gets the pointer belonging to the
    // interface it asked for.
    if (interfaceId == IID_IDirectDrawSurface)
        *object = static_cast<IDirectDrawSurface*>(this);
    else if (interfaceId == IID_IDirectDrawSurface4)
        *object = static_cast<IDirectDrawSurface4*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG Surface::AddRef()
{
    return ++m_references;
}

ULONG Surface::Release()
{
    // The decremented value is kept in a local because the object may be gone after the last
    // release.
    ULONG const left = --m_references;
    if (left != 0)
        return left;
    // The front of a flip chain holds the chain's other surfaces.
    if (m_chain && m_chain->front() == this) {
        auto const chain = m_chain;
        // Starts at 1 to pass over the front itself. Each buffer leaves the chain before its
        // reference is dropped, so one the program still holds lives on as a single surface: Flip
        // then answers DDERR_NOTFLIPPABLE and GetAttachedSurface DDERR_NOTFOUND.
        for (std::size_t i = 1; i < chain->size(); ++i) {
            (*chain)[i]->m_chain.reset();
            (*chain)[i]->Release();
        }
        display::Display::Current().SetFront(nullptr);
    }
    delete this;
    return 0;
}

pixels::Buffer Surface::View() const
{
    // The result points at the memory of this moment. Flip, Restore and SetSurfaceDesc can replace
    // that memory, so a view should not be kept across them.
    if (m_memory)
        return m_memory->View();
    return pixels::Buffer { m_callerPixels, m_callerPitch, m_description.width, m_description.height, m_description.layout, {} };
}

bool Surface::Lost() const
{
    // Caller memory and system memory are never lost. Other surfaces are lost as soon as the
    // display's count differs from the one noted at creation or at the last Restore.
    if (!m_memory || (m_description.caps & DDSCAPS_SYSTEMMEMORY) != 0)
        return false;
    return display::Display::Current().LossCount() != m_lossCount;
}

void Surface::Enter()
{
    std::unique_lock lock(m_mutex);
    auto const self = std::this_thread::get_id();
    // A thread that already owns the lock passes straight through and only raises the count, so
    // Blt works on a surface the same thread has locked. Another thread sleeps until the count is
    // back to 0.
    m_released.wait(lock, [&] { return m_lockCount == 0 || m_owner == self; });
    m_owner = self;
    ++m_lockCount;
}

bool Surface::Leave()
{
    std::lock_guard lock(m_mutex);
    if (m_lockCount == 0 || m_owner != std::this_thread::get_id())
        return false;
    // Only the outermost Leave frees the surface: after two Enters the first Leave takes the count
    // from 2 to 1 and wakes nobody, the second takes it to 0 and wakes all waiters.
    if (--m_lockCount == 0) {
        m_owner = {};
        m_released.notify_all();
    }
    return true;
}

void Surface::Changed()
{
    // What the screen shows changed: the windows show it at once, so that a frame copied
    // to the screen is seen in the pass that drew it, not after the next pump.
    if (Primary() || (m_chain && display::Display::Current().Front() == m_memory)) {
        display::Display::Current().MarkDirty();
        display::PresentDirty();
    }
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface4** surface)
{
    if (auto const fault = TakeFault("GetAttachedSurface"))
        return Logged("GetAttachedSurface", *fault);
    if (caps == nullptr || surface == nullptr)
        return Logged("GetAttachedSurface", DDERR_INVALIDPARAMS);
    *surface = nullptr;
    // The caps must name the flip chain or a back buffer; any other attachment is reported as not
    // found.
    if (!m_chain || (caps->dwCaps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER)) == 0)
        return Logged("GetAttachedSurface", DDERR_NOTFOUND, caps->dwCaps);
    auto const& chain = *m_chain;
    auto const here = std::find(chain.begin(), chain.end(), this) - chain.begin();
    // The chain is walked as a ring. With a front and two back buffers, the front gives buffer 1,
    // buffer 1 gives buffer 2, and buffer 2 gives the front again, since (2 + 1) % 3 is 0. The
    // caller owns the added reference.
    Surface* next = chain[static_cast<std::size_t>(here + 1) % chain.size()];
    next->AddRef();
    *surface = next;
    return Logged("GetAttachedSurface", DD_OK, caps->dwCaps);
}

void Surface::Describe(DDSURFACEDESC2& description) const
{
    // The whole record is overwritten, dwSize included, so callers must check the size they were
    // given before coming here.
    description = DDSURFACEDESC2 {};
    description.dwSize = sizeof(DDSURFACEDESC2);
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    description.dwWidth = static_cast<DWORD>(m_description.width);
    description.dwHeight = static_cast<DWORD>(m_description.height);
    description.lPitch = static_cast<LONG>(View().pitch);
    description.ddpfPixelFormat = m_description.format;
    description.ddsCaps.dwCaps = m_description.caps;
    if (m_chain && m_chain->front() == this) {
        description.dwFlags |= DDSD_BACKBUFFERCOUNT;
        // The front is in the list but is no back buffer, hence the subtraction.
        description.dwBackBufferCount = static_cast<DWORD>(m_chain->size() - 1);
    }
    if (m_keyed) {
        description.dwFlags |= DDSD_CKSRCBLT;
        // SetColorKey accepts only single values, so both ends of the range are the same key.
        description.ddckCKSrcBlt = DDCOLORKEY { m_key, m_key };
    }
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 description)
{
    if (auto const fault = TakeFault("GetSurfaceDesc"))
        return Logged("GetSurfaceDesc", *fault);
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2))
        return Logged("GetSurfaceDesc", DDERR_INVALIDPARAMS);
    Describe(*description);
    return Logged("GetSurfaceDesc", DD_OK);
}

// On success the surface stays entered by the calling thread until that thread calls Unlock. All
// failing paths return before Enter, so a failed Lock needs no Unlock. The flags are only logged.
HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE)
{
    if (auto const fault = TakeFault("Lock"))
        return Logged("Lock", *fault, flags, rect);
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2))
        return Logged("Lock", DDERR_INVALIDPARAMS, flags, rect);
    if (rect != nullptr && (pixels::IsEmpty(*rect) || !Inside(*rect, View().Bounds())))
        return Logged("Lock", DDERR_INVALIDRECT, flags, rect);
    if (Lost())
        return Logged("Lock", DDERR_SURFACELOST, flags, rect);
    Enter();
    Describe(*description);
    pixels::Buffer const view = View();
    std::uint8_t* pixels = view.pixels;
    // Moves to the rectangle's first pixel: its row, then left times the bytes per pixel. A left
    // of 10 at 16 bits gives 10 * 16 / 8 = 20 bytes. The reported pitch remains that of the whole
    // surface.
    if (rect != nullptr)
        pixels = view.Row(rect->top) + static_cast<long>(rect->left) * view.layout.bits / 8;
    description->dwFlags |= DDSD_LPSURFACE;
    description->lpSurface = pixels;
    return Logged("Lock", DD_OK, flags, rect);
}

HRESULT Surface::Unlock(LPRECT rect)
{
    if (auto const fault = TakeFault("Unlock"))
        return Logged("Unlock", *fault, 0, rect);
    // The lock is given back before loss is looked at, so a surface lost while locked does not
    // stay locked, although the caller gets DDERR_SURFACELOST.
    if (!Leave())
        return Logged("Unlock", DDERR_NOTLOCKED, 0, rect);
    if (Lost())
        return Logged("Unlock", DDERR_SURFACELOST, 0, rect);
    Changed();
    return Logged("Unlock", DD_OK, 0, rect);
}

HRESULT Surface::Blt(LPRECT destination, IDirectDrawSurface4* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX effects)
{
    if (auto const fault = TakeFault("Blt"))
        return Logged("Blt", *fault, flags, destination, sourceRect);
    // Every surface of this layer is a Surface.
    auto* from = static_cast<Surface*>(source);
    // A null rectangle means the whole surface. With neither source nor source rectangle the read
    // area is empty, which does no harm to fills because they never look at it.
    RECT const to = destination != nullptr ? *destination : View().Bounds();
    RECT const read = sourceRect != nullptr ? *sourceRect : from != nullptr ? from->View().Bounds() : RECT {};
    return Logged("Blt", DoBlt(to, from, read, flags, effects), flags, destination, sourceRect);
}

// Checks run from the flags to the effects, loss and rectangles, and nothing is drawn until those
// that apply have passed. Operations that need no source finish in their own branch before the
// source checks.
HRESULT Surface::DoBlt(RECT const& destinationRect, Surface* source, RECT const& sourceRect, DWORD flags, DDBLTFX const* effects)
{
    if ((flags & ~kHandledBltFlags) != 0)
        return DDERR_NOBLTHW;
    // Only these two flags read the effects record; without them it may be null.
    bool const needsEffects = (flags & (DDBLT_ROP | DDBLT_COLORFILL)) != 0;
    if (needsEffects && (effects == nullptr || effects->dwSize != sizeof(DDBLTFX)))
        return DDERR_INVALIDPARAMS;
    if (Lost() || (source != nullptr && source->Lost()))
        return DDERR_SURFACELOST;
    if (pixels::IsEmpty(destinationRect))
        return DDERR_INVALIDRECT;
    std::uint8_t rop = pixels::kRopCopy;
    if ((flags & DDBLT_ROP) != 0) {
        if (!IsCarriedOut(effects->dwROP))
            return DDERR_NORASTEROPHW;
        // Bits 16 to 23 of a raster operation code hold its truth table, which is what the pixel
        // code takes: SRCCOPY, 0x00CC0020, becomes 0xCC.
        rop = static_cast<std::uint8_t>(effects->dwROP >> 16);
    }
    pixels::Buffer const view = View();
    // The destination may reach past the surface, since it is not tested against the bounds; the
    // clip passed along marks the area that may be written.
    RECT const clip = m_clipper != nullptr ? m_clipper->ClipRect(view.Bounds()) : view.Bounds();

    // Operations such as BLACKNESS and DSTINVERT come here without a fill colour. Their result
    // does not depend on the source value, so 0 serves.
    if ((flags & DDBLT_COLORFILL) != 0 || !pixels::RopReadsSource(rop)) {
        std::uint32_t const value = (flags & DDBLT_COLORFILL) != 0 ? effects->dwFillColor : 0;
        Enter();
        pixels::Fill(view, destinationRect, clip, value, rop);
        Leave();
        Changed();
        return DD_OK;
    }
    if (source == nullptr)
        return DDERR_INVALIDPARAMS;
    pixels::Buffer const from = source->View();
    // The source rectangle, unlike the destination, must lie wholly inside its surface.
    if (pixels::IsEmpty(sourceRect) || !Inside(sourceRect, from.Bounds()))
        return DDERR_INVALIDRECT;
    if ((flags & DDBLT_KEYSRC) != 0 && !source->m_keyed)
        return DDERR_INVALIDPARAMS;
    // Palette indices mean nothing in another layout, so an indexed surface blits only to its own
    // layout. Two differing RGB layouts are let through.
    if (!(view.layout == from.layout) && (view.layout.Indexed() || from.layout.Indexed()))
        return DDERR_NOBLTHW;
    pixels::BlitOptions const options { (flags & DDBLT_KEYSRC) != 0, source->m_key, rop };
    Enter();
    // A blit within one surface is already covered by its own lock.
    if (source != this)
        source->Enter();
    pixels::Blit(view, destinationRect, clip, from, sourceRect, options);
    if (source != this)
        source->Leave();
    Leave();
    Changed();
    return DD_OK;
}

// Shows another member of the chain. Only the front can be flipped, and a null target means the
// next buffer.
HRESULT Surface::Flip(IDirectDrawSurface4* target, DWORD flags)
{
    if (auto const fault = TakeFault("Flip"))
        return Logged("Flip", *fault, flags);
    if (!m_chain || m_chain->front() != this)
        return Logged("Flip", DDERR_NOTFLIPPABLE, flags);
    if (Lost())
        return Logged("Flip", DDERR_SURFACELOST, flags);
    auto& chain = *m_chain;
    // The target's distance from the front is how far the memory rotates. The front itself is no
    // valid target, because that would move nothing.
    std::size_t steps = 1;
    if (target != nullptr) {
        auto const found = std::find(chain.begin(), chain.end(), static_cast<Surface*>(target));
        if (found == chain.end() || found == chain.begin())
            return Logged("Flip", DDERR_INVALIDPARAMS, flags);
        steps = static_cast<std::size_t>(found - chain.begin());
    }
    auto& display = display::Display::Current();
    if ((flags & DDFLIP_NOVSYNC) == 0)
        display.WaitForVerticalBlank(true);
    // The surfaces keep their identity; their memory moves along the chain.
    std::vector<std::shared_ptr<pixels::Memory>> memory;
    // All pointers are copied first, as the loop below overwrites them while later members still
    // need the old ones.
    for (Surface* member : chain)
        memory.push_back(member->m_memory);
    // With three members and one step, the front takes buffer 1's memory, buffer 1 takes buffer
    // 2's, and buffer 2 takes the front's. With buffer 2 as target the front takes buffer 2's
    // memory, buffer 1 the front's, and buffer 2 that of buffer 1.
    for (std::size_t i = 0; i < chain.size(); ++i)
        chain[i]->m_memory = memory[(i + steps) % chain.size()];
    display.SetFront(m_memory);
    display::PresentDirty();
    return Logged("Flip", DD_OK, flags);
}

HRESULT Surface::GetDC(HDC* context)
{
    if (auto const fault = TakeFault("GetDC"))
        return Logged("GetDC", *fault);
    if (context == nullptr)
        return Logged("GetDC", DDERR_INVALIDPARAMS);
    *context = nullptr;
    if (Lost())
        return Logged("GetDC", DDERR_SURFACELOST);
    // The surface stays entered for as long as the context is out, until ReleaseDC.
    Enter();
    *context = gdi::CreateBorrowedContext([this] {
        // The view is made anew on each call of this function, so the context follows the surface
        // when Flip changes its memory. It captures this, so the context must be deleted before
        // the surface.
        pixels::Buffer const view = View();
        return gdi::Target { view, {}, view.Bounds(), Primary() || (m_chain && display::Display::Current().Front() == m_memory) };
    });
    m_contexts.push_back(*context);
    return Logged("GetDC", DD_OK);
}

HRESULT Surface::ReleaseDC(HDC context)
{
    if (auto const fault = TakeFault("ReleaseDC"))
        return Logged("ReleaseDC", *fault);
    // Only contexts this surface gave out are accepted. Leave counts down only for the thread that
    // holds the lock, so the call belongs on the thread that called GetDC.
    auto const found = std::find(m_contexts.begin(), m_contexts.end(), context);
    if (found == m_contexts.end())
        return Logged("ReleaseDC", DDERR_INVALIDPARAMS);
    m_contexts.erase(found);
    gdi::DeleteBorrowedContext(context);
    Leave();
    Changed();
    return Logged("ReleaseDC", DD_OK);
}

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key)
{
    if (auto const fault = TakeFault("SetColorKey"))
        return Logged("SetColorKey", *fault, flags);
    if (flags != DDCKEY_SRCBLT)
        return Logged("SetColorKey", DDERR_UNSUPPORTED, flags);
    // A null key switches keying off; DDBLT_KEYSRC then fails until a key is set again.
    if (key == nullptr) {
        m_keyed = false;
        return Logged("SetColorKey", DD_OK, flags);
    }
    // Only single-value keys.
    if (key->dwColorSpaceLowValue != key->dwColorSpaceHighValue)
        return Logged("SetColorKey", DDERR_UNSUPPORTED, flags);
    m_keyed = true;
    m_key = key->dwColorSpaceLowValue;
    return Logged("SetColorKey", DD_OK, flags);
}

HRESULT Surface::IsLost()
{
    if (auto const fault = TakeFault("IsLost"))
        return Logged("IsLost", *fault);
    return Logged("IsLost", Lost() ? DDERR_SURFACELOST : DD_OK);
}

HRESULT Surface::Restore()
{
    if (auto const fault = TakeFault("Restore"))
        return Logged("Restore", *fault);
    if (!Lost())
        return Logged("Restore", DD_OK);
    auto& display = display::Display::Current();
    // Chain members come back only while their creator holds exclusive mode.
    if (m_chain && display.ExclusiveOwner() != m_creator)
        return Logged("Restore", DDERR_NOEXCLUSIVEMODE);
    bool const primary = Primary() || m_chain;
    bool const sizeChanged
        = display.CurrentMode().width != m_displayWidth || display.CurrentMode().height != m_displayHeight;
    // The pixel format must match the one at creation for any surface. The size matters only to
    // the primary and chain members, which are as large as the screen; an ordinary surface
    // survives a change of resolution.
    if (!(display.Format() == m_displayFormat) || (primary && sizeChanged))
        return Logged("Restore", DDERR_WRONGMODE);
    // Restoring any member restores the whole chain, so its surfaces do not disagree about being
    // lost.
    std::vector<Surface*> members { this };
    if (m_chain)
        members = *m_chain;
    for (Surface* member : members) {
        if (member->Primary())
            member->m_memory = display.Screen();
        // Contents do not come back: the memory is cleared and the program must draw it again.
        // Taking the new loss count is what ends the lost state.
        member->m_memory->Zero();
        member->m_lossCount = display.LossCount();
    }
    // A null front stands for the screen's own memory.
    if (m_chain)
        display.SetFront(m_chain->front()->m_memory == display.Screen() ? nullptr : m_chain->front()->m_memory);
    Changed();
    return Logged("Restore", DD_OK);
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper)
{
    if (auto const fault = TakeFault("SetClipper"))
        return Logged("SetClipper", *fault);
    // The new clipper is referenced before the old one is released, so that setting the same
    // clipper again cannot destroy it in between.
    if (clipper != nullptr)
        clipper->AddRef();
    if (m_clipper != nullptr)
        m_clipper->Release();
    // Every clipper of this layer is a Clipper.
    m_clipper = static_cast<Clipper*>(clipper);
    return Logged("SetClipper", DD_OK);
}

// Points the surface at memory the caller provides. The pointer is required, and fields not
// flagged keep their present values, except the pitch, which falls back to the packed row size.
// The primary and chain members are refused because their memory belongs to the display or moves
// in Flip.
HRESULT Surface::SetSurfaceDesc(LPDDSURFACEDESC2 description, DWORD flags)
{
    if (auto const fault = TakeFault("SetSurfaceDesc"))
        return Logged("SetSurfaceDesc", *fault, flags);
    constexpr DWORD kSettable = DDSD_LPSURFACE | DDSD_PITCH | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_CAPS;
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2) || flags != 0
        || (description->dwFlags & ~kSettable) != 0 || (description->dwFlags & DDSD_LPSURFACE) == 0
        || description->lpSurface == nullptr || Primary() || m_chain)
        return Logged("SetSurfaceDesc", DDERR_INVALIDPARAMS, description != nullptr ? description->dwFlags : 0);
    DWORD const fields = description->dwFlags;
    // Changes are gathered in a copy, so a refused call leaves the surface as it was.
    Description next = m_description;
    if ((fields & DDSD_WIDTH) != 0)
        next.width = static_cast<int>(description->dwWidth);
    if ((fields & DDSD_HEIGHT) != 0)
        next.height = static_cast<int>(description->dwHeight);
    if ((fields & DDSD_PIXELFORMAT) != 0) {
        if (!LayoutFromFormat(description->ddpfPixelFormat, next.layout))
            return Logged("SetSurfaceDesc", DDERR_INVALIDPIXELFORMAT, fields);
        next.format = description->ddpfPixelFormat;
    }
    long const rowBytes = pixels::RowBytes(next.width, next.layout.bits);
    long const pitch = (fields & DDSD_PITCH) != 0 ? description->lPitch : rowBytes;
    // A negative pitch, for rows stored bottom-up, is allowed; its magnitude must still hold a
    // full row. If a row needs 200 bytes, -200 passes and 199 does not.
    if (next.width <= 0 || next.height <= 0 || (pitch < 0 ? -pitch : pitch) < rowBytes)
        return Logged("SetSurfaceDesc", DDERR_INVALIDPARAMS, fields);
    m_description = next;
    // With m_memory null the surface uses the caller's pixels and can no longer be lost. The
    // caller must keep them alive as long as the surface uses them.
    m_memory.reset();
    m_callerPixels = static_cast<std::uint8_t*>(description->lpSurface);
    m_callerPitch = pitch;
    return Logged("SetSurfaceDesc", DD_OK, fields);
}

}

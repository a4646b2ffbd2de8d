// The display object: cooperative level, display modes, vertical blank, and the
// factory of surfaces and clippers.

#include "backend/Backend.h"
#include "ddraw/CallLog.h"
#include "ddraw/Clipper.h"
#include "ddraw/Formats.h"
#include "ddraw/Surface.h"
#include "display/Display.h"
#include "display/Presenter.h"
#include "user/WindowTable.h"

#include <directx/ddraw.h>

#include <atomic>

// The layer's own interface identifiers; callers compare them by name only.
const IID IID_IDirectDraw = { 0x7652BD01, 0x0001, 0x4C01, { 0x9A, 0x61, 0x64, 0x64, 0x72, 0x61, 0x77, 0x01 } };
const IID IID_IDirectDraw4 = { 0x7652BD01, 0x0004, 0x4C01, { 0x9A, 0x61, 0x64, 0x64, 0x72, 0x61, 0x77, 0x04 } };
const IID IID_IDirectDrawSurface = { 0x7652BD02, 0x0001, 0x4C01, { 0x9A, 0x61, 0x64, 0x64, 0x72, 0x61, 0x77, 0x11 } };
const IID IID_IDirectDrawSurface4 = { 0x7652BD02, 0x0004, 0x4C01, { 0x9A, 0x61, 0x64, 0x64, 0x72, 0x61, 0x77, 0x14 } };
const IID IID_IDirectDrawClipper = { 0x7652BD03, 0x0001, 0x4C01, { 0x9A, 0x61, 0x64, 0x64, 0x72, 0x61, 0x77, 0x21 } };

namespace plat::ddraw {

namespace {

// Width and height are checked against this as unsigned values before they are converted, so what
// passes fits an int.
constexpr int kLargestSide = 16384;
constexpr int kMostBackBuffers = 8;

DDSURFACEDESC2 DescribeMode(display::Mode const& mode)
{
    DDSURFACEDESC2 description {};
    description.dwSize = sizeof(DDSURFACEDESC2);
    description.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    description.dwWidth = static_cast<DWORD>(mode.width);
    description.dwHeight = static_cast<DWORD>(mode.height);
    int const bits = display::StoredBits(mode.bits);
    // The row size is rounded up to a multiple of 16 bytes: 2732 becomes (2732 + 15) / 16 * 16 =
    // 2736.
    description.lPitch = static_cast<LONG>((pixels::RowBytes(mode.width, bits) + 15) / 16 * 16);
    description.dwRefreshRate = static_cast<DWORD>(mode.refresh);
    description.ddpfPixelFormat = FormatFromLayout(display::LayoutForDepth(mode.bits));
    return description;
}

// The object itself stores just a reference count and whether it set a mode; the exclusive level
// is kept in the shared Display, which knows its owner by this object's address. The operations
// from SetCooperativeLevel to WaitForVerticalBlank return a planted fault before doing anything
// else, and pass their result through Logged.
class DisplayObject final : public IDirectDraw4 {
public:
    HRESULT QueryInterface(REFIID interfaceId, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // Each branch casts to the interface asked for before the pointer becomes a void*, since
        // the caller will read it back as that type.
        if (interfaceId == IID_IDirectDraw)
            *object = static_cast<IDirectDraw*>(this);
        else if (interfaceId == IID_IDirectDraw4)
            *object = static_cast<IDirectDraw4*>(this);
        else
            return Logged("QueryInterface", E_NOINTERFACE);
        // The pointer handed out carries a reference of its own, which the caller has to release.
        AddRef();
        return Logged("QueryInterface", S_OK);
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        ULONG const left = --m_references;
        if (left == 0) {
            // This has to come before the delete: the Display would otherwise keep a dead object
            // as owner, and other objects would be refused the exclusive level.
            LeaveExclusive();
            delete this;
        }
        return left;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (auto const fault = TakeFault("SetCooperativeLevel"))
            return Logged("SetCooperativeLevel", *fault, flags);
        return Logged("SetCooperativeLevel", DoSetCooperativeLevel(window, flags), flags);
    }

    // The filter description is ignored and the flags are only logged, so the callback is offered
    // every mode until it cancels. Cancelling still counts as success.
    HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2, LPVOID context, LPDDENUMMODESCALLBACK2 callback) override
    {
        if (auto const fault = TakeFault("EnumDisplayModes"))
            return Logged("EnumDisplayModes", *fault, flags);
        if (callback == nullptr)
            return Logged("EnumDisplayModes", DDERR_INVALIDPARAMS, flags);
        // A copy: the callback may change the modes.
        auto const modes = display::Display::Current().Modes();
        for (display::Mode const& mode : modes) {
            // The description is built anew for each mode, so whatever the callback writes into it
            // does not reach the next one.
            DDSURFACEDESC2 description = DescribeMode(mode);
            if (callback(&description, context) == DDENUMRET_CANCEL)
                break;
        }
        return Logged("EnumDisplayModes", DD_OK, flags);
    }

    HRESULT GetDisplayMode(LPDDSURFACEDESC2 description) override
    {
        if (auto const fault = TakeFault("GetDisplayMode"))
            return Logged("GetDisplayMode", *fault);
        // The caller must fill in dwSize beforehand; it shows that the memory is large enough for
        // the structure written below.
        if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2))
            return Logged("GetDisplayMode", DDERR_INVALIDPARAMS);
        *description = DescribeMode(display::Display::Current().CurrentMode());
        return Logged("GetDisplayMode", DD_OK);
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) override
    {
        if (auto const fault = TakeFault("SetDisplayMode"))
            return Logged("SetDisplayMode", *fault, flags);
        auto& display = display::Display::Current();
        // Only the object that holds the exclusive level may change the mode, which lets
        // LeaveExclusive undo the change later.
        if (display.ExclusiveOwner() != this)
            return Logged("SetDisplayMode", DDERR_NOEXCLUSIVEMODE, flags);
        display::Mode const* mode
            = display.FindMode(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bits));
        // A refresh of 0 accepts the rate of the mode found. Any other value must equal it: asking
        // for 75 when the mode found has 60 is an invalid mode.
        if (mode == nullptr || (refresh != 0 && static_cast<int>(refresh) != mode->refresh))
            return Logged("SetDisplayMode", DDERR_INVALIDMODE, flags);
        ChangeMode(*mode);
        // This is set even if the requested mode was already current; restoring is then cheap,
        // because ChangeMode returns early for equal modes.
        m_modeSet = true;
        return Logged("SetDisplayMode", DD_OK, flags);
    }

    HRESULT RestoreDisplayMode() override
    {
        if (auto const fault = TakeFault("RestoreDisplayMode"))
            return Logged("RestoreDisplayMode", *fault);
        // Without a mode set by this object there is nothing to undo, and the call still succeeds.
        // The exclusive level is kept either way.
        if (m_modeSet) {
            ChangeMode(display::Display::Current().Desktop());
            m_modeSet = false;
        }
        return Logged("RestoreDisplayMode", DD_OK);
    }

    HRESULT CreateSurface(LPDDSURFACEDESC2 description, IDirectDrawSurface4** surface, IUnknown* outer) override
    {
        if (auto const fault = TakeFault("CreateSurface"))
            return Logged("CreateSurface", *fault);
        if (description == nullptr || surface == nullptr || outer != nullptr || description->dwSize != sizeof(DDSURFACEDESC2))
            return Logged("CreateSurface", DDERR_INVALIDPARAMS);
        *surface = nullptr;
        DWORD const fields = description->dwFlags;
        HRESULT const result = DoCreateSurface(*description, *surface);
        // The log receives the capabilities as requested, or 0 when the caps field was not marked
        // valid, not the completed set that DoCreateSurface works out.
        return Logged("CreateSurface", result, (fields & DDSD_CAPS) != 0 ? description->ddsCaps.dwCaps : 0);
    }

    // The new clipper starts with a count of one, and that reference belongs to the caller.
    // Aggregation through outer is refused.
    HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override
    {
        if (auto const fault = TakeFault("CreateClipper"))
            return Logged("CreateClipper", *fault, flags);
        if (clipper == nullptr || outer != nullptr || flags != 0)
            return Logged("CreateClipper", DDERR_INVALIDPARAMS, flags);
        *clipper = new Clipper;
        return Logged("CreateClipper", DD_OK, flags);
    }

    HRESULT GetVerticalBlankStatus(BOOL* inBlank) override
    {
        if (auto const fault = TakeFault("GetVerticalBlankStatus"))
            return Logged("GetVerticalBlankStatus", *fault);
        if (inBlank == nullptr)
            return Logged("GetVerticalBlankStatus", DDERR_INVALIDPARAMS);
        *inBlank = display::Display::Current().InVerticalBlank() ? TRUE : FALSE;
        return Logged("GetVerticalBlankStatus", DD_OK);
    }

    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE) override
    {
        if (auto const fault = TakeFault("WaitForVerticalBlank"))
            return Logged("WaitForVerticalBlank", *fault, flags);
        // The flags must equal one of the two values exactly, so a combination or the event
        // variant is unsupported; the handle is ignored.
        if (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND)
            return Logged("WaitForVerticalBlank", DDERR_UNSUPPORTED, flags);
        display::Display::Current().WaitForVerticalBlank(flags == DDWAITVB_BLOCKBEGIN);
        // Presenting comes after the wait, so it follows the edge of the blank that the caller
        // asked for.
        display::PresentDirty();
        return Logged("WaitForVerticalBlank", DD_OK, flags);
    }

private:
    ~DisplayObject() = default;

    // Decides the result of SetCooperativeLevel without logging. Checks run from flags to window
    // to current owner, and nothing changes until all have passed.
    HRESULT DoSetCooperativeLevel(HWND window, DWORD flags)
    {
        auto& display = display::Display::Current();
        // The window is not looked at on this path, and an object that does not own the exclusive
        // level succeeds without effect.
        if (flags == DDSCL_NORMAL) {
            LeaveExclusive();
            return DD_OK;
        }
        DWORD constexpr kExclusive = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
        // Full screen and exclusive must come together, and only the reboot flag may join them.
        // DDSCL_EXCLUSIVE alone is refused, as is any mix with DDSCL_NORMAL.
        if ((flags & kExclusive) != kExclusive || (flags & DDSCL_NORMAL) != 0 || (flags & ~(kExclusive | DDSCL_ALLOWREBOOT)) != 0)
            return DDERR_INVALIDPARAMS;
        user::Window const* found = user::WindowTable::Current().Find(window);
        if (found == nullptr || !found->IsTopLevel())
            return DDERR_INVALIDPARAMS;
        if (display.ExclusiveOwner() != nullptr && display.ExclusiveOwner() != this)
            return DDERR_EXCLUSIVEMODEALREADYSET;
        if (display.ExclusiveOwner() != this) {
            // The owner and window have to be stored first, because ShowFullScreen reads the
            // window back from the Display.
            display.SetExclusive(this, window);
            ShowFullScreen();
        }
        display.MarkDirty();
        return DD_OK;
    }

    // Leaving the exclusive level puts the desktop back and loses the surfaces made in it.
    void LeaveExclusive()
    {
        auto& display = display::Display::Current();
        // An object that never took the level, or lost it, must not end the exclusive level of
        // another one.
        if (display.ExclusiveOwner() != this)
            return;
        if (m_modeSet) {
            // The mode goes back while this object is still the owner, so ChangeMode also refits
            // the exclusive window to the desktop size.
            ChangeMode(display.Desktop());
            m_modeSet = false;
        }
        // The backend call needs the exclusive window, so it must precede SetExclusive, which
        // clears it. The empty size takes the place of a mode's size.
        backend::Current().SetFullScreen(display.ExclusiveWindow(), SIZE {});
        display.SetExclusive(nullptr, nullptr);
        display.LoseSurfaces();
        display.MarkDirty();
    }

    void ChangeMode(display::Mode const& mode)
    {
        auto& display = display::Display::Current();
        // An unchanged mode returns here, so windows get no needless display change message.
        if (display.CurrentMode() == mode)
            return;
        // The order matters: ShowFullScreen takes its size from the current mode, and the
        // broadcast comes last so that windows reacting to it find the new mode in place.
        display.SetMode(mode);
        if (display.ExclusiveOwner() == this)
            ShowFullScreen();
        display::BroadcastDisplayChange();
    }

    // The exclusive window covers the display with the emulated mode; the real mode stays.
    static void ShowFullScreen()
    {
        auto const& display = display::Display::Current();
        display::Mode const mode = display.CurrentMode();
        backend::Current().SetFullScreen(display.ExclusiveWindow(), SIZE { mode.width, mode.height });
    }

    // Takes one of three routes: a primary surface, a surface on the caller's memory, or one that
    // owns its memory. The output is assigned only on success; CreateSurface has cleared it
    // beforehand.
    HRESULT DoCreateSurface(DDSURFACEDESC2 const& request, IDirectDrawSurface4*& made)
    {
        auto& display = display::Display::Current();
        DWORD const fields = request.dwFlags;
        // A request without the caps field is treated as a plain offscreen surface.
        DWORD const caps = (fields & DDSD_CAPS) != 0 ? request.ddsCaps.dwCaps : DDSCAPS_OFFSCREENPLAIN;
        if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
            bool const chain = (caps & DDSCAPS_FLIP) != 0;
            int const backBuffers = (fields & DDSD_BACKBUFFERCOUNT) != 0 ? static_cast<int>(request.dwBackBufferCount) : 0;
            // A primary surface takes no size, format or memory from the request. The flip flag
            // and a back buffer count must also agree: flip with 2 buffers passes, while flip with
            // 0, or 2 buffers without flip, is refused, as are more than 8.
            if ((fields & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_LPSURFACE)) != 0 || chain != (backBuffers > 0)
                || backBuffers > kMostBackBuffers)
                return DDERR_INVALIDPARAMS;
            // A single primary surface is allowed at the normal level; only a flipping chain needs
            // the exclusive one.
            if (chain && display.ExclusiveOwner() != this)
                return DDERR_NOEXCLUSIVEMODE;
            Surface* surface = Surface::MakePrimary(caps, backBuffers, this);
            if (surface == nullptr)
                return DDERR_OUTOFVIDEOMEMORY;
            made = surface;
            return DD_OK;
        }
        // Flipping chains exist only for the primary surface, which has been dealt with above.
        if ((caps & DDSCAPS_FLIP) != 0)
            return DDERR_INVALIDPARAMS;
        // Both dimensions must be marked valid and lie between 1 and kLargestSide.
        if ((fields & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || request.dwWidth == 0 || request.dwHeight == 0
            || request.dwWidth > kLargestSide || request.dwHeight > kLargestSide)
            return DDERR_INVALIDPARAMS;
        Surface::Description description;
        description.width = static_cast<int>(request.dwWidth);
        description.height = static_cast<int>(request.dwHeight);
        if ((fields & DDSD_PIXELFORMAT) != 0) {
            if (!LayoutFromFormat(request.ddpfPixelFormat, description.layout))
                return DDERR_INVALIDPIXELFORMAT;
            // The caller's own format is kept for reporting, next to the layout derived from it.
            description.format = request.ddpfPixelFormat;
        } else {
            // Without a format the surface takes the one the display has at this moment.
            description.layout = display.Format();
            description.format = FormatFromLayout(description.layout);
        }
        // The memory kind asked for is reported back; none asked means video memory.
        DWORD constexpr kMemoryCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM | DDSCAPS_SYSTEMMEMORY;
        // A request for DDSCAPS_OFFSCREENPLAIN alone gains the video and local video flags; one
        // that names system memory keeps its flags as they are.
        description.caps = (caps & kMemoryCaps) != 0 ? caps : caps | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;

        Surface* surface = nullptr;
        if ((fields & DDSD_LPSURFACE) != 0) {
            long const rowBytes = pixels::RowBytes(description.width, description.layout.bits);
            long const pitch = (fields & DDSD_PITCH) != 0 ? request.lPitch : rowBytes;
            // The pitch may be negative, so its size is what counts: for rows of 300 bytes, 304
            // and -304 pass and 296 is refused.
            if (request.lpSurface == nullptr || (pitch < 0 ? -pitch : pitch) < rowBytes)
                return DDERR_INVALIDPARAMS;
            // Caller memory is reported as system memory, even if the request named video memory.
            description.caps = (description.caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM))
                | DDSCAPS_SYSTEMMEMORY;
            surface = Surface::MakeOnCallerMemory(description, static_cast<std::uint8_t*>(request.lpSurface), pitch, this);
        } else {
            surface = Surface::MakeOwned(description, this);
            // The error names the kind of memory that ran out, judged by the completed flags, so
            // an unspecified kind reports video memory.
            if (surface == nullptr)
                return (description.caps & DDSCAPS_SYSTEMMEMORY) != 0 ? DDERR_OUTOFMEMORY : DDERR_OUTOFVIDEOMEMORY;
        }
        made = surface;
        return DD_OK;
    }

    // The count starts at one for the reference that DirectDrawCreate hands to its caller.
    std::atomic<ULONG> m_references { 1 };
    // True while this object has a mode change to undo; RestoreDisplayMode and LeaveExclusive
    // clear it after going back to the desktop mode.
    bool m_modeSet = false;
};

}

}

HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer)
{
    using plat::ddraw::Logged;
    if (auto const fault = plat::ddraw::TakeFault("DirectDrawCreate"))
        return Logged("DirectDrawCreate", *fault);
    // Only the default driver, given as null, can be opened, and aggregation is refused. On these
    // failures the output pointer is left untouched.
    if (directDraw == nullptr || outer != nullptr || driver != nullptr)
        return Logged("DirectDrawCreate", DDERR_INVALIDPARAMS);
    *directDraw = new plat::ddraw::DisplayObject;
    return Logged("DirectDrawCreate", DD_OK);
}

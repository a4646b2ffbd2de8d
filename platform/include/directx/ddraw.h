#pragma once
// DirectDraw at the level the graphic engine uses: the display object, surfaces in
// memory, clippers, and the records and result codes callers tell apart. Implemented
// on Linux by the layer over an emulated display.

#include <directx/com.h>
#include <win32/base.h>

// Result codes of the DirectDraw facility.
constexpr HRESULT MakeDirectDrawResult(DWORD code) { return HresultFromBits(0x88760000u | code); }

inline constexpr HRESULT DD_OK = S_OK;
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_INVALIDMODE = MakeDirectDrawResult(90);
inline constexpr HRESULT DDERR_INVALIDOBJECT = MakeDirectDrawResult(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDirectDrawResult(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MakeDirectDrawResult(150);
inline constexpr HRESULT DDERR_NOALPHAHW = MakeDirectDrawResult(180);
inline constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDirectDrawResult(205);
inline constexpr HRESULT DDERR_NODDROPSHW = MakeDirectDrawResult(210);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDirectDrawResult(225);
inline constexpr HRESULT DDERR_NOFLIPHW = MakeDirectDrawResult(230);
inline constexpr HRESULT DDERR_NOMIRRORHW = MakeDirectDrawResult(250);
inline constexpr HRESULT DDERR_NOTFOUND = MakeDirectDrawResult(255);
inline constexpr HRESULT DDERR_NORASTEROPHW = MakeDirectDrawResult(280);
inline constexpr HRESULT DDERR_NOROTATIONHW = MakeDirectDrawResult(290);
inline constexpr HRESULT DDERR_NOSTRETCHHW = MakeDirectDrawResult(310);
inline constexpr HRESULT DDERR_NOZBUFFERHW = MakeDirectDrawResult(330);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDirectDrawResult(380);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDirectDrawResult(430);
inline constexpr HRESULT DDERR_SURFACELOST = MakeDirectDrawResult(450);
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDirectDrawResult(581);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDirectDrawResult(582);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDirectDrawResult(584);
inline constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDirectDrawResult(563);
inline constexpr HRESULT DDERR_NOEMULATION = MakeDirectDrawResult(565);
inline constexpr HRESULT DDERR_NOHWND = MakeDirectDrawResult(569);
inline constexpr HRESULT DDERR_NOBLTHW = MakeDirectDrawResult(575);
inline constexpr HRESULT DDERR_WRONGMODE = MakeDirectDrawResult(587);

// Cooperative levels.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x1;
inline constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
inline constexpr DWORD DDSCL_NORMAL = 0x8;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// Surface-description fields present.
inline constexpr DWORD DDSD_CAPS = 0x1;
inline constexpr DWORD DDSD_HEIGHT = 0x2;
inline constexpr DWORD DDSD_WIDTH = 0x4;
inline constexpr DWORD DDSD_PITCH = 0x8;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr DWORD DDSD_LPSURFACE = 0x800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
inline constexpr DWORD DDSD_CKSRCBLT = 0x10000;
inline constexpr DWORD DDSD_REFRESHRATE = 0x40000;

// Surface capabilities.
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x8;
inline constexpr DWORD DDSCAPS_FLIP = 0x10;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
inline constexpr DWORD DDSCAPS_OWNDC = 0x40000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
inline constexpr DWORD DDSCAPS_NONLOCALVIDMEM = 0x20000000;

// Pixel-format flags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
inline constexpr DWORD DDPF_PALETTEINDEXED4 = 0x8;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr DWORD DDPF_RGB = 0x40;
inline constexpr DWORD DDPF_YUV = 0x200;
inline constexpr DWORD DDPF_PALETTEINDEXED1 = 0x800;
inline constexpr DWORD DDPF_PALETTEINDEXED2 = 0x1000;
inline constexpr DWORD DDPF_ZPIXELS = 0x2000;

inline constexpr DWORD DDLOCK_WAIT = 0x1;
inline constexpr DWORD DDLOCK_NOSYSLOCK = 0x800;

// Blt flags.
inline constexpr DWORD DDBLT_ASYNC = 0x200;
inline constexpr DWORD DDBLT_COLORFILL = 0x400;
inline constexpr DWORD DDBLT_KEYSRC = 0x8000;
inline constexpr DWORD DDBLT_ROP = 0x20000;
inline constexpr DWORD DDBLT_WAIT = 0x1000000;

inline constexpr DWORD DDFLIP_WAIT = 0x1;
inline constexpr DWORD DDFLIP_NOVSYNC = 0x8;

inline constexpr DWORD DDCKEY_SRCBLT = 0x8;

inline constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
inline constexpr DWORD DDWAITVB_BLOCKEND = 0x4;

// Answers of a mode-enumeration callback.
inline constexpr HRESULT DDENUMRET_CANCEL = 0;
inline constexpr HRESULT DDENUMRET_OK = 1;

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    // The alpha mask with DDPF_ALPHAPIXELS, the Z mask with DDPF_ZPIXELS.
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwRGBZBitMask;
    };
};
using LPDDPIXELFORMAT = DDPIXELFORMAT*;

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};
using LPDDCOLORKEY = DDCOLORKEY*;

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};
using LPDDSCAPS2 = DDSCAPS2*;

struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // Bytes from one row to the next; negative for rows stored bottom-up.
    LONG lPitch;
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};
using LPDDSURFACEDESC2 = DDSURFACEDESC2*;

// The 100-byte effects record of Blt; only the raster operation and the fill value are read.
struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwUnused[17];
    DWORD dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};
using LPDDBLTFX = DDBLTFX*;

using LPDDENUMMODESCALLBACK2 = HRESULT(WINAPI*)(LPDDSURFACEDESC2 mode, LPVOID context);

extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDraw4;
extern const IID IID_IDirectDrawSurface;
extern const IID IID_IDirectDrawSurface4;
extern const IID IID_IDirectDrawClipper;

class IDirectDrawClipper : public IUnknown {
public:
    // Binds the clipper to a window: blits to the surface are clipped to its client area.
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;

protected:
    ~IDirectDrawClipper() = default;
};
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;

// The old surface interface; the newer one below is the same object.
class IDirectDrawSurface : public IUnknown {
protected:
    ~IDirectDrawSurface() = default;
};
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;

class IDirectDrawSurface4 : public IDirectDrawSurface {
public:
    // The next surface of a flip chain (DDSCAPS_FLIP), with a reference for the caller.
    virtual HRESULT GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface4** surface) = 0;
    // The surface's size, caps, pitch and pixel format; DDERR_INVALIDPARAMS unless dwSize is
    // the record's.
    virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 description) = 0;
    // The whole surface's memory (the rectangle must be null); nests per thread.
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) = 0;
    // Leaves one lock; DDERR_NOTLOCKED when the thread holds none, DDERR_SURFACELOST when the
    // memory was lost meanwhile.
    virtual HRESULT Unlock(LPRECT rect) = 0;
    // Copies, fills, keys, stretches and combines by a raster operation; null rectangles
    // mean the whole surface.
    virtual HRESULT Blt(LPRECT destination, IDirectDrawSurface4* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX effects) = 0;
    // Swaps the front's memory with the next back surface's (or the target's) and presents
    // it; DDERR_NOTFLIPPABLE on a surface other than a chain's front, DDERR_SURFACELOST.
    virtual HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) = 0;
    // A device context on the surface's memory; the surface stays locked until ReleaseDC.
    virtual HRESULT GetDC(HDC* context) = 0;
    // Gives back a context of GetDC and unlocks; DDERR_INVALIDPARAMS for another context.
    virtual HRESULT ReleaseDC(HDC context) = 0;
    // The source key of blits with DDBLT_KEYSRC (null removes it); DDERR_UNSUPPORTED for a
    // key other than DDCKEY_SRCBLT.
    virtual HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    // DDERR_SURFACELOST when the memory was lost; DD_OK otherwise.
    virtual HRESULT IsLost() = 0;
    // Gives a lost surface zeroed memory again.
    virtual HRESULT Restore() = 0;
    // Clips blits to the surface by the clipper's window (null removes it), holding a
    // reference to it.
    virtual HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) = 0;
    // Repoints the surface at the caller's memory, which stays the caller's.
    virtual HRESULT SetSurfaceDesc(LPDDSURFACEDESC2 description, DWORD flags) = 0;

protected:
    ~IDirectDrawSurface4() = default;
};
using LPDIRECTDRAWSURFACE4 = IDirectDrawSurface4*;

// The old display-object interface; QueryInterface gives the newer one.
class IDirectDraw : public IUnknown {
protected:
    ~IDirectDraw() = default;
};
using LPDIRECTDRAW = IDirectDraw*;

class IDirectDraw4 : public IDirectDraw {
public:
    // DDSCL_NORMAL, or DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE on a top-level window, which takes
    // the display; DDERR_INVALIDPARAMS for other flags or windows,
    // DDERR_EXCLUSIVEMODEALREADYSET while another object holds it.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // One callback per display mode offered, until it answers DDENUMRET_CANCEL.
    virtual HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 filter, LPVOID context, LPDDENUMMODESCALLBACK2 callback) = 0;
    // The mode in force: size, pitch and pixel format; DDERR_INVALIDPARAMS unless dwSize is
    // the record's.
    virtual HRESULT GetDisplayMode(LPDDSURFACEDESC2 description) = 0;
    // DDERR_INVALIDMODE for a mode not offered; needs the exclusive level.
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) = 0;
    // Puts back the desktop's mode after SetDisplayMode; DD_OK when none was set.
    virtual HRESULT RestoreDisplayMode() = 0;
    // A primary, flip chain or off-screen surface in memory (or on the caller's memory);
    // DDERR_INVALIDPARAMS for a description it cannot take or an outer object.
    virtual HRESULT CreateSurface(LPDDSURFACEDESC2 description, IDirectDrawSurface4** surface, IUnknown* outer) = 0;
    // A clipper without a window; DDERR_INVALIDPARAMS for flags or an outer object.
    virtual HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) = 0;
    // Non-zero in *inBlank while the emulated beam is in the vertical blank.
    virtual HRESULT GetVerticalBlankStatus(BOOL* inBlank) = 0;
    // Waits on the layer's clock for the blank's beginning or end (DDWAITVB_BLOCKBEGIN,
    // DDWAITVB_BLOCKEND); DDERR_UNSUPPORTED for other flags.
    virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;

protected:
    ~IDirectDraw4() = default;
};
using LPDIRECTDRAW4 = IDirectDraw4*;

// A display object on the emulated display (the GUID must be null).
HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer);

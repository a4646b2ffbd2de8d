#pragma once

#include "framework/graphics/directx/CriticalSection.h"
#include "framework/graphics/directx/DirectXGraphicHandle.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Ravo::Omk {

class DirectX6GraphicEngine;

// The GDI ternary raster operation of a raster operation, or 0 where GDI has none.
DWORD RasterOpToRop3(std::uint32_t op);

// A picture in a DirectDraw surface. Its pixels are locked under a critical section,
// nested by count, and belong to the locking thread until the last Unlock. Blits,
// clears and filled rectangles go to DirectDraw first, then GDI, then the software
// drawing, never through DirectDraw or GDI on a surface the calling thread has locked.
class DirectX6GraphicHandle : public DirectXGraphicHandle {
public:
    explicit DirectX6GraphicHandle(DirectX6GraphicEngine* engine);
    // Frees the pixel memory the handle allocated and the palette; the engine releases
    // the surface.
    ~DirectX6GraphicHandle() override;

    // A surface that is not lost.
    bool IsValid() const override;
    // Also the surface's source key; false (reported) when DirectDraw refuses it.
    bool SetColourKeyPixel(std::uint32_t pixel) override;
    // Only the stored palette; false for an index past it.
    bool SetPaletteEntry(std::uint32_t const* value, std::uint32_t index) override;
    // Black for an index past the palette.
    std::uint32_t GetPaletteEntry(std::uint32_t index) override;
    // The outermost lock locks the surface; false (reported) without a surface or when
    // DirectDraw refuses.
    bool Lock() override;
    // False for a thread that does not hold the lock.
    bool Unlock() override;
    bool IsLocked() const override;
    // True (reported) without a surface; caller memory is never lost.
    bool IsLost() const override;
    // Restores a lost surface, or makes it anew when the display mode changed, and tells
    // the Graphics; a picture no Graphic redraws is cleared.
    bool Restore() override;
    IDirectDrawSurface4* GetSurface() const override { return m_surface; }

    // Reads memory kind and pixel format from the surface and sets its source key.
    virtual bool ReadSurfaceDescription();

    // The engine's set-up of a new handle.
    DirectX6GraphicEngine* Engine6() const { return m_engine; }
    void Describe(std::uint32_t width, std::uint32_t height, std::uint32_t colourModel, GraphicSystem::Memory memory,
        PixelFormat const& format);
    // Takes the surface's reference (null for none); the old one is released.
    void TakeSurface(IDirectDrawSurface4* surface);
    // The pixels live in memory given at creation (owned when the handle allocated it).
    void UseClientMemory(std::uint8_t* bits, std::int32_t pitch, bool owned);
    bool IsClientMemory() const { return m_clientMemory; }
    bool OwnsMemory() const { return m_ownsMemory; }
    std::uint8_t* ClientBits() const { return m_clientBits; }
    std::int32_t ClientPitch() const { return m_clientPitch; }
    // Tells the Graphics the surface is new; clears the picture when none redraws it,
    // keeping the clip rectangle.
    void AnnounceRestored();
    // A palette of the format's size, all black.
    void MakePalette();
    void SetOrigin(std::int32_t x, std::int32_t y);
    Point Origin() const { return Point(m_originX, m_originY); }
    // The thread holding the lock, 0 when none.
    DWORD OwnerThread() const { return m_ownerThread; }
    std::uint32_t LockCount() const { return m_lockCount; }

protected:
    bool DoBlit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op) override;
    bool DoBlit(Point const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op) override;
    bool DoClear() override;
    bool DoRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op) override;

    // Steps 1 to 3 of ReadSurfaceDescription: memory kind and pixel format.
    bool ReadSurfaceFormat();
    // Sets the colour key pixel as the surface's source key.
    bool ApplyColourKey();

private:
    friend class DirectX6ViewportHandle;

    // Both pictures have surfaces (else reported, naming the one without) that are not lost.
    bool BothDrawable(DirectX6GraphicHandle const& from) const;
    // True when the calling thread holds the lock of the picture.
    bool LockedByCaller() const;
    // The DirectDraw and GDI part of a blit: true when one of them settled it, with its
    // answer in drawn; false leaves the blit to the software.
    bool AcceleratedBlit(RECT const& to, DirectX6GraphicHandle& from, RECT const& read, std::uint32_t op,
        bool stretched, bool& drawn);
    // Repeats the DirectDraw call while the surface is busy.
    template <class Call>
    static HRESULT UntilNotBusy(Call const& call);
    bool FreeOwnedMemory();

    DirectX6GraphicEngine* m_engine;
    IDirectDrawSurface4* m_surface = nullptr;
    bool m_clientMemory = false;
    bool m_ownsMemory = false;
    std::uint8_t* m_clientBits = nullptr;
    std::int32_t m_clientPitch = 0;
    std::atomic<std::uint32_t> m_lockCount { 0 };
    std::atomic<DWORD> m_ownerThread { 0 };
    CriticalSection m_lock;
    std::vector<std::uint32_t> m_palette;
    std::int32_t m_originX = 0;
    std::int32_t m_originY = 0;
};

}

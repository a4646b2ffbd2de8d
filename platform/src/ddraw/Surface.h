#pragma once
// A DirectDraw surface: memory of its own, the caller's, or the emulated screen's, with
// the caps it was made with, a source colour key, a clipper and a per-thread lock.

#include "pixels/Memory.h"

#include <directx/ddraw.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat::ddraw {

class Clipper;

class Surface final : public IDirectDrawSurface4 {
public:
    struct Description {
        DWORD caps = 0;
        int width = 0;
        int height = 0;
        DDPIXELFORMAT format {};
        pixels::Layout layout;
    };

    // A surface on memory of its own (zeroed); null when it cannot be had.
    static Surface* MakeOwned(Description const& description, void const* creator);
    // A surface on the caller's memory, which stays the caller's.
    static Surface* MakeOnCallerMemory(Description const& description, std::uint8_t* pixels, long pitch, void const* creator);
    // The primary: the emulated screen, and with backBuffers a flip chain behind it.
    static Surface* MakePrimary(DWORD caps, int backBuffers, void const* creator);

    HRESULT QueryInterface(REFIID interfaceId, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface4** surface) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 description) override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) override;
    HRESULT Unlock(LPRECT rect) override;
    HRESULT Blt(LPRECT destination, IDirectDrawSurface4* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX effects) override;
    HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) override;
    HRESULT GetDC(HDC* context) override;
    HRESULT ReleaseDC(HDC context) override;
    HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;
    HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
    HRESULT SetSurfaceDesc(LPDDSURFACEDESC2 description, DWORD flags) override;

    // The memory as it is now.
    pixels::Buffer View() const;

private:
    Surface(Description const& description, void const* creator);
    ~Surface();

    bool Lost() const;
    // The description GetSurfaceDesc gives.
    void Describe(DDSURFACEDESC2& description) const;
    bool Primary() const { return (m_description.caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    // Enters the lock for the calling thread: nested on the same thread, waiting while
    // another holds it.
    void Enter();
    // False when the calling thread holds no lock.
    bool Leave();
    void Changed();
    HRESULT DoBlt(RECT const& destinationRect, Surface* source, RECT const& sourceRect, DWORD flags, DDBLTFX const* effects);

    std::atomic<ULONG> m_references { 1 };
    Description m_description;
    void const* m_creator;
    std::shared_ptr<pixels::Memory> m_memory;
    // Caller memory, when m_memory is null.
    std::uint8_t* m_callerPixels = nullptr;
    long m_callerPitch = 0;

    bool m_keyed = false;
    std::uint32_t m_key = 0;
    Clipper* m_clipper = nullptr;

    // Surfaces of a flip chain, the front first; the front holds one reference to each
    // other member.
    std::shared_ptr<std::vector<Surface*>> m_chain;

    // The display's loss count and format when the memory was last good.
    std::uint64_t m_lossCount = 0;
    pixels::Layout m_displayFormat;
    int m_displayWidth = 0;
    int m_displayHeight = 0;

    // The device contexts given out and not yet released.
    std::vector<HDC> m_contexts;

    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_lockCount = 0;
};

}

#pragma once
// A clipper: the window whose client area bounds blits to its surface.

#include <directx/ddraw.h>

#include <atomic>

namespace plat::ddraw {

class Clipper final : public IDirectDrawClipper {
public:
    Clipper() = default;

    HRESULT QueryInterface(REFIID interfaceId, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetHWnd(DWORD flags, HWND window) override;

    HWND Window() const { return m_window; }
    // The window's client area on the screen; the whole screen (of bounds) when the
    // window holds the exclusive level, bounds when there is no window.
    RECT ClipRect(RECT const& bounds) const;

private:
    ~Clipper() = default;

    std::atomic<ULONG> m_references { 1 };
    HWND m_window = nullptr;
};

}

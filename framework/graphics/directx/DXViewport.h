#pragma once

#include "framework/graphics/Viewport.h"

#include <win32/user.h>

namespace Ravo::Omk {
class DirectXViewportHandle;
class DirectXWindow;
}

// A Viewport that reaches the window of its DirectX viewport handle; the application
// uses that window as the owner of its message boxes.
class DXViewport : public Ravo::Omk::Viewport {
public:
    DXViewport();
    ~DXViewport() override;

    // Keeps the handle, its view as a viewport handle and as a DirectX viewport handle.
    void Attach(Ravo::Omk::ResourceHandle* handle) override;
    // Shares the other's handle; true only when it is a DirectX viewport handle. Another
    // kind of handle stays attached and the answer is false.
    bool OpenShared(Ravo::Omk::Viewport const* other) override;

    // The window of the DirectX viewport handle, or null.
    Ravo::Omk::DirectXWindow* GetDirectXWindow() const;
    // That window's handle, or null when any link is missing.
    HWND GetWindowHandle() const;

    Ravo::Omk::DirectXViewportHandle* GetDirectXViewportHandle() const { return m_directXHandle; }

private:
    Ravo::Omk::DirectXViewportHandle* m_directXHandle = nullptr;
};

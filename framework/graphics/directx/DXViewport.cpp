/*
 * Keeps a DirectX-typed pointer beside the base class's handle and follows it to the window,
 * answering null at the first missing link.
 */
#include "framework/graphics/directx/DXViewport.h"

#include "framework/graphics/directx/DirectXViewportHandle.h"
#include "framework/graphics/directx/DirectXWindow.h"

using namespace Ravo::Omk;

DXViewport::DXViewport() = default;

DXViewport::~DXViewport() = default;

void DXViewport::Attach(ResourceHandle* handle)
{
    Viewport::Attach(handle);
    // Another kind of handle, or null, gives null here and so replaces an earlier DirectX pointer.
    m_directXHandle = dynamic_cast<DirectXViewportHandle*>(handle);
}

bool DXViewport::OpenShared(Viewport const* other)
{
    return Viewport::OpenShared(other) && m_directXHandle;
}

DirectXWindow* DXViewport::GetDirectXWindow() const
{
    return m_directXHandle ? m_directXHandle->GetDirectXWindow() : nullptr;
}

HWND DXViewport::GetWindowHandle() const
{
    DirectXWindow const* window = GetDirectXWindow();
    return window ? window->Handle() : nullptr;
}

/*
 * Passes window messages on to DirectX viewport handles and undoes the links on destruction. Two
 * separate pointers are involved: m_viewportHandle records the registration and is kept by
 * DirectXViewportHandle, while m_handle is where messages go and is set through SetHandle.
 * Messages that arrive while m_handle is null are dropped.
 */
#include "framework/graphics/directx/DirectXViewportEventHandler.h"

#include "framework/graphics/directx/DirectX6ViewportHandle.h"
#include "framework/graphics/directx/DirectXViewportHandle.h"

namespace Ravo::Omk {

DirectXWindowEventHandler::DirectXWindowEventHandler() = default;

DirectXWindowEventHandler::~DirectXWindowEventHandler() = default;

DirectXViewportEventHandler::DirectXViewportEventHandler() = default;

DirectXViewportEventHandler::~DirectXViewportEventHandler()
{
    // The handle takes the handler off its window and its list; otherwise the list would keep a
    // pointer to a destroyed object.
    if (m_viewportHandle)
        m_viewportHandle->RemoveEventHandler(this);
}

DirectX6ViewportEventHandler::DirectX6ViewportEventHandler() = default;

DirectX6ViewportEventHandler::~DirectX6ViewportEventHandler()
{
    // A handle that names another handler as its own is left alone. The base destructor runs next
    // and removes the registration.
    if (m_handle && m_handle->OwnHandler() == this) {
        m_handle->ForgetOwnHandler();
        m_handle = nullptr;
    }
}

void DirectX6ViewportEventHandler::OnActivate(WORD state, bool minimised, LPARAM otherWindow)
{
    if (m_handle)
        m_handle->OnActivate(state, minimised, otherWindow);
}

bool DirectX6ViewportEventHandler::OnClose()
{
    return m_handle ? m_handle->OnClose() : true;
}

void DirectX6ViewportEventHandler::OnDestroy()
{
    if (m_handle)
        m_handle->OnDestroy();
}

void DirectX6ViewportEventHandler::OnDisplayChange(WPARAM bitsPerPixel, WORD width, WORD height)
{
    if (m_handle)
        m_handle->OnDisplayChange();
}

void DirectX6ViewportEventHandler::OnMove(int x, int y)
{
    if (m_handle)
        m_handle->OnMove(x, y);
}

void DirectX6ViewportEventHandler::OnPaint(WPARAM deviceContext)
{
    if (m_handle)
        m_handle->OnPaint();
}

void DirectX6ViewportEventHandler::OnSize(WPARAM kind, WORD width, WORD height)
{
    if (m_handle)
        m_handle->OnSize(kind, width, height);
}

void DirectX6ViewportEventHandler::OnShowWindow(bool shown, LPARAM status)
{
    if (m_handle)
        m_handle->OnShowWindow(shown);
}

}

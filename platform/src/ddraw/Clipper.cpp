/*
 * Implements a reference-counted clipper that holds a window handle and turns it into a clipping
 * rectangle. SetHWnd accepts null or a handle found in the window table; ClipRect looks the handle
 * up again on each call, so a window no longer found there gives the full bounds.
 */
#include "ddraw/Clipper.h"

#include "ddraw/CallLog.h"
#include "display/Display.h"
#include "user/WindowTable.h"

namespace plat::ddraw {

HRESULT Clipper::QueryInterface(REFIID interfaceId, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (!(interfaceId == IID_IDirectDrawClipper))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectDrawClipper*>(this);
    return S_OK;
}

ULONG Clipper::AddRef()
{
    return ++m_references;
}

ULONG Clipper::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    ULONG const left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND window)
{
    if (auto const fault = TakeFault("SetHWnd"))
        return Logged("SetHWnd", *fault, flags);
    if (flags != 0 || (window != nullptr && user::WindowTable::Current().Find(window) == nullptr))
        return Logged("SetHWnd", DDERR_INVALIDPARAMS, flags);
    m_window = window;
    return Logged("SetHWnd", DD_OK, flags);
}

RECT Clipper::ClipRect(RECT const& bounds) const
{
    user::Window const* window = user::WindowTable::Current().Find(m_window);
    if (window == nullptr || display::Display::Current().ExclusiveWindow() == m_window)
        return bounds;
    POINT const origin = user::ClientOrigin(*window);
    // With a client origin of (100, 50) and a 640 by 480 client area this gives 100, 50, 740, 530.
    // It is not intersected with bounds.
    return RECT { origin.x, origin.y, origin.x + window->ClientWidth(), origin.y + window->ClientHeight() };
}

}

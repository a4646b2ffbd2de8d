/*
 * Keeps the two-way link between a viewport handle and its event handlers: each listed handler
 * points back to the handle, and both ends change together. SetWindow only stores the window, so
 * handlers bound before it reach the window through RegisterEventHandlers. Handlers are matched by
 * Id, not by address.
 */
#include "framework/graphics/directx/DirectXViewportHandle.h"

#include "framework/graphics/directx/DirectXViewportEventHandler.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include <algorithm>

namespace Ravo::Omk {

DirectXViewportHandle::DirectXViewportHandle(ResourceEngine* engine)
    : ViewportHandle(engine)
{
}

DirectXViewportHandle::~DirectXViewportHandle()
{
    // Handlers can outlive the handle; with a stale back pointer, a handler's destructor would
    // call RemoveEventHandler on a destroyed handle.
    for (DirectXViewportEventHandler* handler : m_eventHandlers)
        handler->m_viewportHandle = nullptr;
    m_eventHandlers.clear();
}

IDirectDraw4* DirectXViewportHandle::GetDirectDraw() const
{
    return nullptr;
}

IDirectDrawSurface4* DirectXViewportHandle::GetFrontSurface() const
{
    return nullptr;
}

IDirectDrawClipper* DirectXViewportHandle::GetClipper() const
{
    return nullptr;
}

void DirectXViewportHandle::AddEventHandler(DirectXViewportEventHandler* handler)
{
    // A handler already bound here is removed too, so adding it twice leaves one entry, moved to
    // the end.
    if (handler->m_viewportHandle)
        handler->m_viewportHandle->RemoveEventHandler(handler);
    m_eventHandlers.push_back(handler);
    handler->m_viewportHandle = this;
    if (m_window)
        m_window->AddEventHandler(handler);
}

void DirectXViewportHandle::RemoveEventHandler(DirectXViewportEventHandler* handler)
{
    auto const found = std::find_if(m_eventHandlers.begin(), m_eventHandlers.end(),
        [&](DirectXViewportEventHandler const* entry) { return entry->Id() == handler->Id(); });
    if (found == m_eventHandlers.end())
        return;
    // The entry may be a different object from the argument with the same Id, and it must be read
    // before erase invalidates the iterator.
    DirectXViewportEventHandler* entry = *found;
    if (m_window)
        m_window->RemoveEventHandler(entry);
    entry->m_viewportHandle = nullptr;
    m_eventHandlers.erase(found);
}

bool DirectXViewportHandle::HasEventHandler(DirectXViewportEventHandler* handler) const
{
    return std::any_of(m_eventHandlers.begin(), m_eventHandlers.end(),
        [&](DirectXViewportEventHandler const* entry) { return entry->Id() == handler->Id(); });
}

void DirectXViewportHandle::RegisterEventHandlers()
{
    if (!m_window)
        return;
    for (DirectXViewportEventHandler* handler : m_eventHandlers)
        m_window->AddEventHandler(handler);
}

}

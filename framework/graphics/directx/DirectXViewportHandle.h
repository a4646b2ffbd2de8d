#pragma once

#include "framework/core/BasicList.h"
#include "framework/graphics/ViewportHandle.h"

#include <directx/ddraw.h>

namespace Ravo::Omk {

class DirectXViewportEventHandler;
class DirectXWindow;

// The base of the DirectDraw viewports: their window and the window event handlers
// bound to them, which move with the handle from window to window.
class DirectXViewportHandle : public ViewportHandle {
public:
    explicit DirectXViewportHandle(ResourceEngine* engine);
    // Unbinds the handlers (they belong to whoever made them).
    ~DirectXViewportHandle() override;

    // The DirectDraw objects (not referenced again), or null; null here.
    virtual IDirectDraw4* GetDirectDraw() const;
    virtual IDirectDrawSurface4* GetFrontSurface() const;
    virtual IDirectDrawClipper* GetClipper() const;

    // Binds the handler to this handle, taking it from the handle it was bound to, and
    // adds it to the window when there is one.
    virtual void AddEventHandler(DirectXViewportEventHandler* handler);
    // Takes the handler (by number) off the window and the list and unbinds it.
    virtual void RemoveEventHandler(DirectXViewportEventHandler* handler);
    virtual bool HasEventHandler(DirectXViewportEventHandler* handler) const;
    // Adds every handler of the list to the window, when there is one.
    virtual void RegisterEventHandlers();

    // The window (not owned), or null.
    DirectXWindow* GetDirectXWindow() const { return m_window; }
    BasicList<DirectXViewportEventHandler*> const& EventHandlers() const { return m_eventHandlers; }

protected:
    void SetWindow(DirectXWindow* window) { m_window = window; }

private:
    DirectXWindow* m_window = nullptr;
    BasicList<DirectXViewportEventHandler*> m_eventHandlers;
};

}

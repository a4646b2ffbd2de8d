#pragma once

#include "framework/core/Rect.h"

namespace Ravo::Omk {

class Viewport;

// What a viewport handle tells its Viewports about its window or its surfaces. The
// sender makes the event on its stack and hands it to ViewportHandle::NotifyViewports,
// which dispatches it to each Viewport in turn; each kind calls its own hook.
class ViewportEvent {
public:
    virtual ~ViewportEvent();
    // Calls the Viewport's hook for the event; nothing in the base.
    virtual void Dispatch(Viewport* viewport);
};

// The window became active or inactive.
class ActivateViewportEvent : public ViewportEvent {
public:
    explicit ActivateViewportEvent(bool isActive)
        : active(isActive)
    {
    }
    // OnActivated or OnDeactivated.
    void Dispatch(Viewport* viewport) override;

    bool active;
};

// The window is asked to close; any Viewport may refuse by clearing allow.
class CloseViewportEvent : public ViewportEvent {
public:
    void Dispatch(Viewport* viewport) override;

    bool allow = true;
};

// The window has gone.
class ClosedViewportEvent : public ViewportEvent {
public:
    void Dispatch(Viewport* viewport) override;
};

// Part of the window needs painting; a Viewport that paints it sets done, and the
// handle then leaves the rectangle alone.
class PaintViewportEvent : public ViewportEvent {
public:
    explicit PaintViewportEvent(Rect const& painted)
        : rect(painted)
    {
    }
    void Dispatch(Viewport* viewport) override;

    Rect rect;
    bool done = false;
};

// The viewport is about to make its surfaces (before), or has made them, successfully
// or not.
class RestoreViewportEvent : public ViewportEvent {
public:
    RestoreViewportEvent(bool isBefore, bool succeeded)
        : before(isBefore)
        , success(succeeded)
    {
    }
    // OnRestored before, else OnRestore with the success.
    void Dispatch(Viewport* viewport) override;

    bool before;
    bool success;
};

// The window's style, size or the display's format changed.
class ViewportStyleChangedEvent : public ViewportEvent {
public:
    void Dispatch(Viewport* viewport) override;
};

}

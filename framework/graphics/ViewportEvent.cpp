/*
 * Turns each kind of event into one hook call on the given Viewport, which must not be null. The
 * close and paint events pass the addresses of their own flags, so a hook's answer stays in the
 * event for the sender to read.
 */
#include "framework/graphics/ViewportEvent.h"

#include "framework/graphics/Viewport.h"

namespace Ravo::Omk {

ViewportEvent::~ViewportEvent() = default;

void ViewportEvent::Dispatch(Viewport* viewport)
{
}

void ActivateViewportEvent::Dispatch(Viewport* viewport)
{
    if (active)
        viewport->OnActivated();
    else
        viewport->OnDeactivated();
}

void CloseViewportEvent::Dispatch(Viewport* viewport)
{
    viewport->OnClose(&allow);
}

void ClosedViewportEvent::Dispatch(Viewport* viewport)
{
    viewport->OnClosed();
}

void PaintViewportEvent::Dispatch(Viewport* viewport)
{
    viewport->OnPaint(&rect, &done);
}

void RestoreViewportEvent::Dispatch(Viewport* viewport)
{
    if (before)
        viewport->OnRestored();
    else
        viewport->OnRestore(success);
}

void ViewportStyleChangedEvent::Dispatch(Viewport* viewport)
{
    viewport->OnStyleChanged();
}

}

/*
 * Holds what is common to viewport handles: the settings, the pixel format and the list of
 * attached Viewports. Queries answer from those stored values, and the two setters change only the
 * stored settings. Operations that would need a real window or surface answer false, null or show
 * state 6 here. NotifyViewports carries an event to the Viewports that AddViewport has listed and
 * RemoveViewport has not yet taken off.
 */
#include "framework/graphics/ViewportHandle.h"

#include "framework/graphics/GraphicSystemResource.h"
#include "framework/graphics/Viewport.h"

namespace Ravo::Omk {

namespace {

// What a window answers for its show state before there is one.
constexpr std::uint32_t kNoShowState = 6;

}

ViewportHandle::ViewportHandle(ResourceEngine* engine)
    : ResourceHandle(engine)
{
}

ViewportHandle::~ViewportHandle()
{
    m_viewports.clear();
}

bool ViewportHandle::IsValid() const
{
    return false;
}

String ViewportHandle::GetTitle() const
{
    return m_settings.title;
}

Point ViewportHandle::GetPosition() const
{
    return m_settings.position;
}

// The stored size is signed, so it must not be negative: -1 would come back as 4294967295.
std::uint32_t ViewportHandle::GetWidth() const
{
    return std::uint32_t(m_settings.size.x);
}

std::uint32_t ViewportHandle::GetHeight() const
{
    return std::uint32_t(m_settings.size.y);
}

Point ViewportHandle::GetSize() const
{
    return m_settings.size;
}

bool ViewportHandle::IsFullscreen() const
{
    return m_settings.fullScreen;
}

bool ViewportHandle::IsBordered() const
{
    return m_settings.bordered;
}

bool ViewportHandle::HasCaption() const
{
    return m_settings.caption;
}

bool ViewportHandle::IsResizable() const
{
    return m_settings.resizable;
}

std::uint32_t ViewportHandle::GetDepth() const
{
    return m_settings.depth;
}

std::uint32_t ViewportHandle::GetColourModel() const
{
    return m_settings.colourModel;
}

// Only the flip mode is checked; other values are stored as given. A refusal keeps the earlier
// mode.
bool ViewportHandle::SetPresentMode(std::uint32_t mode)
{
    if (mode == kPresentFlip && !m_settings.flipChain)
        return false;
    m_settings.presentMode = mode;
    return true;
}

std::uint32_t ViewportHandle::GetPresentMode() const
{
    return m_settings.presentMode;
}

std::uint32_t ViewportHandle::GetGraphicCount() const
{
    return m_settings.backSurfaceCount;
}

bool ViewportHandle::HasFlipChain() const
{
    return m_settings.flipChain;
}

bool ViewportHandle::SetVerticalSync(bool on)
{
    m_settings.verticalSync = on;
    return true;
}

bool ViewportHandle::GetVerticalSync() const
{
    return m_settings.verticalSync;
}

// Refuses without touching m_settings, so the old settings stay in force.
bool ViewportHandle::Configure(ViewportSettings const* settings)
{
    return false;
}

// Gives the address of the live settings, not a copy: a later SetPresentMode or SetVerticalSync
// shows through it.
ViewportSettings const* ViewportHandle::GetSettings() const
{
    return &m_settings;
}

bool ViewportHandle::EnumerateDisplayModes(ViewportDisplayModes& visitor)
{
    return false;
}

// Judged by the pixel format, not by the depth in the settings.
bool ViewportHandle::IsPaletted() const
{
    return m_pixelFormat.IsPaletted();
}

PixelFormat const* ViewportHandle::GetPixelFormat() const
{
    return &m_pixelFormat;
}

std::uint32_t ViewportHandle::GetShowState() const
{
    return kNoShowState;
}

bool ViewportHandle::Flip(std::uint32_t index, bool alternate)
{
    return false;
}

bool ViewportHandle::Flip(GraphicHandle const* graphic)
{
    return false;
}

bool ViewportHandle::CopyToScreen(std::uint32_t index, bool alternate)
{
    return false;
}

bool ViewportHandle::CopyToScreen(GraphicHandle const* graphic)
{
    return false;
}

bool ViewportHandle::IsInVerticalBlank() const
{
    return false;
}

bool ViewportHandle::WaitForVerticalBlank(bool atBegin)
{
    return false;
}

bool ViewportHandle::IsLost() const
{
    return false;
}

bool ViewportHandle::Restore()
{
    return false;
}

// The same event object visits the Viewports in list order, so a flag set by one hook is seen by
// the next.
void ViewportHandle::NotifyViewports(ViewportEvent& event)
{
    // A hook may close a Viewport: the walk goes over a copy.
    BasicList<GraphicSystemResource*> const viewports = m_viewports;
    for (GraphicSystemResource* member : viewports) {
        // The list holds the base type; members that are not Viewports are passed over.
        if (auto* viewport = dynamic_cast<Viewport*>(member))
            viewport->HandleEvent(event);
    }
}

GraphicHandle* ViewportHandle::GetGraphic(std::uint32_t index, bool alternate)
{
    return nullptr;
}

// Does not look for duplicates: a resource added twice is notified twice.
void ViewportHandle::AddViewport(GraphicSystemResource* viewport)
{
    m_viewports.push_back(viewport);
}

void ViewportHandle::RemoveViewport(Resource const* resource)
{
    // Both sides are compared as Resource pointers, and resource is never dereferenced. Each
    // matching entry goes, duplicates included; an unknown resource changes nothing.
    m_viewports.remove_if(
        [&](GraphicSystemResource const* viewport) { return static_cast<Resource const*>(viewport) == resource; });
}

}

/*
 * Gives a program its view of a window or display: Open or OpenShared obtains a handle, Attach
 * records it, and the other operations forward to it. The forwarders test m_viewportHandle, the
 * typed view that Attach sets, and report the missing handle before giving their fixed answer.
 * Since Viewports may share one handle, a change made through one of them shows in the others.
 * Events travel the other way: the handle calls HandleEvent, the event picks a hook, and a derived
 * class's override runs.
 */
#include "framework/graphics/Viewport.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/ViewportEvent.h"
#include "framework/graphics/ViewportHandle.h"

namespace Ravo::Omk {

namespace {

// What a window without a handle answers for its show state.
constexpr std::uint32_t kNoShowState = 6;
// The present mode of a Viewport without a handle: none of copy and flip.
constexpr std::uint32_t kNoPresentMode = 1;

}

Viewport::Viewport() = default;

// Once this body ends the object is only a GraphicSystemResource: a dynamic_cast to Viewport would
// fail and virtual calls would no longer reach this class.
Viewport::~Viewport()
{
    // Closed here, while this is still a Viewport, so that the graphic system takes it
    // off the handle's list of Viewports.
    ReleaseHandle();
}

// Both tests matter: a handle of another kind leaves m_viewportHandle null. Such a Viewport is not
// open here, yet Open and OpenShared still refuse it, because they test Handle() alone.
bool Viewport::IsOpen() const
{
    return Handle() && m_viewportHandle;
}

// The typed view must change with the base's handle, or the forwarders would use an old one. The
// cast gives null for a null handle as well as for one of another kind.
void Viewport::Attach(ResourceHandle* handle)
{
    GraphicSystemResource::Attach(handle);
    m_viewportHandle = dynamic_cast<ViewportHandle*>(handle);
}

// Describes the wanted viewport in a search criterion and lets the base class find an engine for
// it. An open Viewport is reported first, even when there is no graphic system either.
bool Viewport::Open(ViewportSettings const* settings, std::uint32_t engineId)
{
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kViewport);
    criterion.settings = settings;
    // The family's own id stands for any graphic engine.
    if (engineId != GraphicSystem::kId)
        criterion.SetEngineFilter(&engineId);
    // The criterion was given the caller's settings pointer and the address of the engineId
    // parameter; both are still valid during this call.
    return OpenThrough(system, criterion);
}

// Passing this same Viewport ends in the missing handle report, since it has no handle once the
// first test is passed. There is no test for the graphic system as in Open; ShareThrough gets the
// pointer as it is.
bool Viewport::OpenShared(Viewport const* other)
{
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!other || !other->Handle())
        return ReportNoHandle();
    return ShareThrough(ApplicationServices::CurrentGraphicSystem(), other->Handle());
}

String Viewport::GetTitle()
{
    return m_viewportHandle ? m_viewportHandle->GetTitle() : NoHandle(String());
}

Point Viewport::GetPosition()
{
    return m_viewportHandle ? m_viewportHandle->GetPosition() : NoHandle(Point());
}

// A 0 from here can also be a real width, so only the report or IsOpen tells a missing handle
// apart.
std::uint32_t Viewport::GetWidth()
{
    return m_viewportHandle ? m_viewportHandle->GetWidth() : NoHandle(0u);
}

std::uint32_t Viewport::GetHeight()
{
    return m_viewportHandle ? m_viewportHandle->GetHeight() : NoHandle(0u);
}

Point Viewport::GetSize()
{
    return m_viewportHandle ? m_viewportHandle->GetSize() : NoHandle(Point());
}

// ReportNoHandle serves as the answer too: it reports and its result is returned as the false.
bool Viewport::IsFullscreen()
{
    return m_viewportHandle ? m_viewportHandle->IsFullscreen() : ReportNoHandle();
}

bool Viewport::IsBordered()
{
    return m_viewportHandle ? m_viewportHandle->IsBordered() : ReportNoHandle();
}

bool Viewport::HasCaption()
{
    return m_viewportHandle ? m_viewportHandle->HasCaption() : ReportNoHandle();
}

bool Viewport::IsResizable()
{
    return m_viewportHandle ? m_viewportHandle->IsResizable() : ReportNoHandle();
}

std::uint32_t Viewport::GetDepth()
{
    return m_viewportHandle ? m_viewportHandle->GetDepth() : NoHandle(0u);
}

std::uint32_t Viewport::GetColourModel()
{
    return m_viewportHandle ? m_viewportHandle->GetColourModel() : NoHandle(0u);
}

// False has two meanings: no handle, which is reported here, or a mode the handle refused, for
// which this method adds no report.
bool Viewport::PresentMode(std::uint32_t mode)
{
    return m_viewportHandle ? m_viewportHandle->SetPresentMode(mode) : ReportNoHandle();
}

std::uint32_t Viewport::PresentMode()
{
    return m_viewportHandle ? m_viewportHandle->GetPresentMode() : NoHandle(kNoPresentMode);
}

std::uint32_t Viewport::GetGraphicCount()
{
    return m_viewportHandle ? m_viewportHandle->GetGraphicCount() : NoHandle(0u);
}

bool Viewport::HasFlipChain()
{
    return m_viewportHandle ? m_viewportHandle->HasFlipChain() : ReportNoHandle();
}

bool Viewport::VerticalSync(bool on)
{
    return m_viewportHandle ? m_viewportHandle->SetVerticalSync(on) : ReportNoHandle();
}

bool Viewport::VerticalSync()
{
    return m_viewportHandle ? m_viewportHandle->GetVerticalSync() : ReportNoHandle();
}

// Acts on the shared handle, so it reconfigures the window for each Viewport attached to it.
bool Viewport::Settings(ViewportSettings const* settings)
{
    return m_viewportHandle ? m_viewportHandle->Configure(settings) : ReportNoHandle();
}

ViewportSettings const* Viewport::Settings()
{
    // The type is spelled out because a bare nullptr would make NoHandle deduce nullptr_t instead
    // of a settings pointer. The pointer returned belongs to the handle and must not outlive it.
    return m_viewportHandle ? m_viewportHandle->GetSettings() : NoHandle<ViewportSettings const*>(nullptr);
}

bool Viewport::EnumerateDisplayModes(ViewportDisplayModes& visitor, bool flag)
{
    return m_viewportHandle ? m_viewportHandle->EnumerateDisplayModes(visitor) : ReportNoHandle();
}

bool Viewport::IsPaletted()
{
    return m_viewportHandle ? m_viewportHandle->IsPaletted() : ReportNoHandle();
}

PixelFormat const* Viewport::GetPixelFormat()
{
    return m_viewportHandle ? m_viewportHandle->GetPixelFormat() : NoHandle<PixelFormat const*>(nullptr);
}

std::uint32_t Viewport::GetShowState()
{
    return m_viewportHandle ? m_viewportHandle->GetShowState() : NoHandle(kNoShowState);
}

bool Viewport::Flip(std::uint32_t index, bool alternate)
{
    return m_viewportHandle ? m_viewportHandle->Flip(index, alternate) : ReportNoHandle();
}

// Needs two handles, this Viewport's and the graphic's. If either is missing the same error is
// reported and nothing is flipped.
bool Viewport::Flip(Graphic const& graphic)
{
    if (!m_viewportHandle || !graphic.GetGraphicHandle())
        return ReportNoHandle();
    return m_viewportHandle->Flip(graphic.GetGraphicHandle());
}

bool Viewport::CopyToScreen(std::uint32_t index, bool alternate)
{
    return m_viewportHandle ? m_viewportHandle->CopyToScreen(index, alternate) : ReportNoHandle();
}

// Has the same two conditions as Flip with a Graphic.
bool Viewport::CopyToScreen(Graphic const& graphic)
{
    if (!m_viewportHandle || !graphic.GetGraphicHandle())
        return ReportNoHandle();
    return m_viewportHandle->CopyToScreen(graphic.GetGraphicHandle());
}

bool Viewport::IsInVerticalBlank()
{
    return m_viewportHandle ? m_viewportHandle->IsInVerticalBlank() : ReportNoHandle();
}

bool Viewport::WaitForVerticalBlank(bool atBegin)
{
    return m_viewportHandle ? m_viewportHandle->WaitForVerticalBlank(atBegin) : ReportNoHandle();
}

bool Viewport::IsLost()
{
    return m_viewportHandle ? m_viewportHandle->IsLost() : ReportNoHandle();
}

bool Viewport::Restore()
{
    return m_viewportHandle ? m_viewportHandle->Restore() : ReportNoHandle();
}

// The event's type chooses the hook and this object's type chooses the override. A derived class
// that overrides this method sees each event before its hook and must call Dispatch itself to keep
// the hooks working.
void Viewport::HandleEvent(ViewportEvent& event)
{
    event.Dispatch(this);
}

void Viewport::OnActivated()
{
}

// Doing nothing accepts the close, because the event starts with allow set to true.
void Viewport::OnClose(bool* allow)
{
}

void Viewport::OnClosed()
{
}

void Viewport::OnDeactivated()
{
}

// Doing nothing leaves done false, so the rectangle counts as not painted by this Viewport.
void Viewport::OnPaint(Rect const* painted, bool* done)
{
}

// Called for the event sent after the surfaces were made, with the outcome in success.
void Viewport::OnRestore(bool success)
{
}

// Called for the event sent before the surfaces are made, so it must not rely on them.
void Viewport::OnRestored()
{
}

void Viewport::OnStyleChanged()
{
}

}

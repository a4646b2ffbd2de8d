#pragma once

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/core/String.h"
#include "framework/graphics/GraphicSystemResource.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/ViewportSettings.h"

#include <cstdint>

namespace Ravo::Omk {

class Graphic;
class ViewportDisplayModes;
class ViewportEvent;
class ViewportHandle;

// A window or a full-screen display: opened through the graphic system from settings,
// or shared with another open Viewport; every other operation forwards to its viewport
// handle. Without a handle each operation reports ResourceSystemError::kNoHandle and
// gives a fixed answer (false, 0, null, empty; the show state 6 and the present mode 1). The handle's
// events reach the hooks, which derived classes override; they do nothing here. There
// is no close: the destructor releases the handle.
class Viewport : public GraphicSystemResource {
public:
    Viewport();
    // Releases the handle through the graphic system.
    ~Viewport() override;

    // True when a handle is attached and it is a viewport handle.
    bool IsOpen() const;
    // Keeps the handle and its view as a viewport handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;
    // The attached handle as a viewport handle, or null.
    ViewportHandle* GetViewportHandle() const { return m_viewportHandle; }

    // Opens a viewport of the settings through the engine (the family's id 0x1000000 for
    // any). False after a report: ResourceSystemError::kAlreadyOpen when open already,
    // kNoSystem without a graphic system, kOpenFailed when the system gives no handle.
    virtual bool Open(ViewportSettings const* settings, std::uint32_t engineId);
    // Shares the handle of another open Viewport. False after a report: ResourceSystem
    // 32 when open already, 31 when the other has no handle, 33 without a graphic
    // system, 20 when the share fails.
    virtual bool OpenShared(Viewport const* other);

    virtual String GetTitle();
    virtual Point GetPosition();
    virtual std::uint32_t GetWidth();
    virtual std::uint32_t GetHeight();
    virtual Point GetSize();
    virtual bool IsFullscreen();
    virtual bool IsBordered();
    virtual bool HasCaption();
    virtual bool IsResizable();
    virtual std::uint32_t GetDepth();
    virtual std::uint32_t GetColourModel();
    // Flipping (3) is refused without a flip chain.
    virtual bool PresentMode(std::uint32_t mode);
    virtual std::uint32_t PresentMode();
    // The back-surface count: graphics 0 to this count exist.
    virtual std::uint32_t GetGraphicCount();
    virtual bool HasFlipChain();
    virtual bool VerticalSync(bool on);
    virtual bool VerticalSync();
    // Reconfigures the open viewport.
    virtual bool Settings(ViewportSettings const* settings);
    // The settings in force (owned by the handle), or null.
    virtual ViewportSettings const* Settings();
    // The flag has no meaning for the handles and is not passed on.
    virtual bool EnumerateDisplayModes(ViewportDisplayModes& visitor, bool flag);
    virtual bool IsPaletted();
    // The display's pixel format (owned by the handle), or null.
    virtual PixelFormat const* GetPixelFormat();
    virtual std::uint32_t GetShowState();
    virtual bool Flip(std::uint32_t index, bool alternate);
    // A Graphic without a handle reports ResourceSystemError::kNoHandle.
    virtual bool Flip(Graphic const& graphic);
    virtual bool CopyToScreen(std::uint32_t index, bool alternate);
    // A Graphic without a handle reports ResourceSystemError::kNoHandle.
    virtual bool CopyToScreen(Graphic const& graphic);
    virtual bool IsInVerticalBlank();
    virtual bool WaitForVerticalBlank(bool atBegin);
    virtual bool IsLost();
    virtual bool Restore();

    // Dispatches the event to this Viewport's hook.
    virtual void HandleEvent(ViewportEvent& event);
    virtual void OnActivated();
    // Clearing allow refuses the close.
    virtual void OnClose(bool* allow);
    virtual void OnClosed();
    virtual void OnDeactivated();
    // Setting done tells the handle the rectangle has been painted.
    virtual void OnPaint(Rect const* painted, bool* done);
    virtual void OnRestore(bool success);
    virtual void OnRestored();
    virtual void OnStyleChanged();

private:
    // Reports ResourceSystemError::kNoHandle and returns the answer of a Viewport without a
    // handle.
    template <class Answer>
    static Answer NoHandle(Answer answer)
    {
        ReportNoHandle();
        return answer;
    }

    ViewportHandle* m_viewportHandle = nullptr;
};

}

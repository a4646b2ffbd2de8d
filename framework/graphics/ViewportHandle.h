#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/Point.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/String.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/ViewportSettings.h"

#include <cstdint>

namespace Ravo::Omk {

class GraphicHandle;
class GraphicSystemResource;
class Resource;
class ViewportDisplayModes;
class ViewportEvent;

// The engine side of a viewport: a window or a full-screen display with a number of
// graphics, graphic 0 the picture on screen and the others behind it. The base keeps
// the settings in force, the display's pixel format and the attached Viewports; the
// operations that need a display answer false, null or 6 (GetShowState) here, and the
// engines override them.
class ViewportHandle : public ResourceHandle {
public:
    // Present modes.
    static constexpr std::uint32_t kPresentCopy = 2;
    static constexpr std::uint32_t kPresentFlip = 3;

    // Not configured: the settings of a new ViewportSettings, pixel format none.
    explicit ViewportHandle(ResourceEngine* engine);
    // Empties the list of Viewports without touching them.
    ~ViewportHandle() override;

    virtual bool IsValid() const;
    virtual String GetTitle() const;
    virtual Point GetPosition() const;
    virtual std::uint32_t GetWidth() const;
    virtual std::uint32_t GetHeight() const;
    virtual Point GetSize() const;
    virtual bool IsFullscreen() const;
    virtual bool IsBordered() const;
    virtual bool HasCaption() const;
    virtual bool IsResizable() const;
    virtual std::uint32_t GetDepth() const;
    virtual std::uint32_t GetColourModel() const;
    // Flipping (3) is refused without a flip chain; any other mode is stored.
    virtual bool SetPresentMode(std::uint32_t mode);
    virtual std::uint32_t GetPresentMode() const;
    // The back-surface count: graphics 0 to this count exist.
    virtual std::uint32_t GetGraphicCount() const;
    virtual bool HasFlipChain() const;
    virtual bool SetVerticalSync(bool on);
    virtual bool GetVerticalSync() const;
    // Applies the settings (window, display mode, surfaces); false in the base.
    virtual bool Configure(ViewportSettings const* settings);
    // The settings in force (owned by the handle).
    virtual ViewportSettings const* GetSettings() const;
    // Visits the display modes; false in the base.
    virtual bool EnumerateDisplayModes(ViewportDisplayModes& visitor);
    virtual bool IsPaletted() const;
    virtual PixelFormat const* GetPixelFormat() const;
    // The window's show state; 6 in the base.
    virtual std::uint32_t GetShowState() const;
    virtual bool Flip(std::uint32_t index, bool alternate);
    virtual bool Flip(GraphicHandle const* graphic);
    virtual bool CopyToScreen(std::uint32_t index, bool alternate);
    virtual bool CopyToScreen(GraphicHandle const* graphic);
    virtual bool IsInVerticalBlank() const;
    // Waits for the beginning of the vertical blank, or for its end.
    virtual bool WaitForVerticalBlank(bool atBegin);
    virtual bool IsLost() const;
    virtual bool Restore();
    // Hands the event to every attached Viewport in list order.
    virtual void NotifyViewports(ViewportEvent& event);
    // The viewport's graphic index of the first or the alternate set, or null.
    virtual GraphicHandle* GetGraphic(std::uint32_t index, bool alternate);

    // The attached Viewports in the order they were attached (not owned).
    BasicList<GraphicSystemResource*> const& Viewports() const { return m_viewports; }
    // The graphic system's upkeep of the list.
    void AddViewport(GraphicSystemResource* viewport);
    // Takes every entry of the front object off the list.
    void RemoveViewport(Resource const* resource);

protected:
    ViewportSettings& Settings() { return m_settings; }
    void SetPixelFormat(PixelFormat const& format) { m_pixelFormat = format; }

private:
    ViewportSettings m_settings;
    PixelFormat m_pixelFormat;
    BasicList<GraphicSystemResource*> m_viewports;
};

}

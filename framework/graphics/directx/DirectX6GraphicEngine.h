#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Point.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/directx/DirectXGraphicEngine.h"

#include <directx/ddraw.h>

#include <cstdint>

namespace Ravo::Omk {

class DirectX6GraphicHandle;
class DirectX6ViewportHandle;
class DirectXWindow;
class GraphicSearchCriterion;
class ViewportDisplayModes;

// What NewHandle asks CreateGraphicHandle to make.
struct GraphicDescription {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // 0: none.
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    PixelFormat::AlphaInfo alphaInfo;
    std::uint32_t colourModel = 0;
    GraphicSystem::Memory memory = GraphicSystem::NoMemory;
    std::int32_t pitch = 0;
    // The caller's pixels; null lets the handle allocate them.
    void* pixels = nullptr;
    bool callerMemory = false;
};

// The graphic system's engine for pictures in DirectDraw surfaces and for viewports
// (0x1000002, "DirectX6 Graphic Engine"). It caches the display modes when it is made,
// opens DirectDraw on the hidden exclusive window of the DirectX engine hook when it is
// activated, and restores lost surfaces at the next update after a loss was flagged.
// Its lists name the handles it made; the graphic system closes them.
class DirectX6GraphicEngine : public DirectXGraphicEngine {
public:
    static constexpr std::uint32_t kId = 0x1000002;

    // One display mode of the cache.
    struct DisplayMode {
        Point size;
        PixelFormat format;
        std::uint32_t refreshRate = 0;
        bool usable = true;
    };
    // The modes of one DirectDraw device (the null GUID: the primary display).
    struct GUIDDisplayMode {
        GUID guid {};
        BasicVector<DisplayMode> modes;
    };

    DirectX6GraphicEngine();
    ~DirectX6GraphicEngine() override;

    // Restores lost surfaces when a loss was flagged, then updates every handle.
    void Update() override;
    // A viewport, a viewport's graphic, a picture on the caller's memory, one like
    // another picture, or a plain one; null (reported) when the criterion does not fit.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Releases a graphic's surface and memory, or closes a viewport, and takes it off
    // its list.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    // Fills the display-mode cache; always true.
    bool Initialise() override;
    // Empties the cache.
    bool Shutdown() override;
    // Takes the hook's exclusive window, hides it and opens DirectDraw on it; false
    // (reported) when any step fails.
    bool OnActivate() override;
    // Releases DirectDraw and puts the window's styles back; the window stays hidden.
    bool OnDeactivate() override;
    bool MatchSearchCriterion(ResourceSearchCriterion const& criterion) override;

    IDirectDraw4* GetDirectDraw() override;
    // Visits the cached modes of the primary display until the visitor stops.
    virtual bool EnumerateDisplayModes(ViewportDisplayModes& visitor);
    // Restores every lost viewport, then, when they all came back, every lost graphic;
    // true when nothing stayed lost.
    virtual bool RestoreLost();
    // The description of an off-screen surface for the handle; false for a description
    // that is too small or a handle whose colour model is not RGB.
    virtual bool FillSurfaceDescription(DDSURFACEDESC2& description, DirectX6GraphicHandle const& handle);
    // A picture of the description on a new surface; null (reported) on failure.
    virtual DirectX6GraphicHandle* CreateGraphicHandle(GraphicDescription const& description);

    // The window DirectDraw works on while the engine is active (not owned), or null.
    DirectXWindow* Window() const { return m_window; }
    // Set while a full-screen viewport uses that window.
    bool IsWindowTaken() const { return m_windowTaken; }
    void SetWindowTaken(bool taken) { m_windowTaken = taken; }
    // Set when a surface loss is suspected; the next update restores.
    bool IsRestorePending() const { return m_restorePending; }
    void SetRestorePending(bool pending) { m_restorePending = pending; }
    BasicList<DirectX6GraphicHandle*> const& Graphics() const { return m_graphics; }
    BasicList<DirectX6ViewportHandle*> const& Viewports() const { return m_viewports; }
    BasicVector<GUIDDisplayMode*> const& DisplayModes() const { return m_modes; }

    // The largest pixel memory the engine allocates for a picture on caller memory
    // given without an address.
    static constexpr std::uint64_t kLargestOwnedMemory = std::uint64_t(1) << 30;

private:
    void AddGraphic(DirectX6GraphicHandle* graphic);
    ResourceHandle* NewViewportGraphic(GraphicSearchCriterion const& criterion);
    ResourceHandle* NewCallerMemoryGraphic(GraphicSearchCriterion const& criterion);
    ResourceHandle* NewCompatibleGraphic(GraphicSearchCriterion const& criterion);
    ResourceHandle* NewPlainGraphic(GraphicSearchCriterion const& criterion);
    // Fills the description's format from a format or a depth code of the criterion;
    // false (reported) when neither fits.
    bool DescribeFormat(GraphicSearchCriterion const& criterion, GraphicDescription& description, bool depthUpTo8);
    // Makes the surface of a new handle, on the caller's memory when it has some.
    bool CreateSurface(DirectX6GraphicHandle& handle, DDSURFACEDESC2& surface, GraphicDescription const& description);
    // Reads the display modes of a throw-away DirectDraw object into a new cache entry.
    GUIDDisplayMode* ReadDisplayModes();
    void ReleaseDirectDraw();

    DirectXWindow* m_window = nullptr;
    bool m_windowTaken = false;
    bool m_restorePending = false;
    IDirectDraw* m_directDraw = nullptr;
    IDirectDraw4* m_directDraw4 = nullptr;
    BasicList<DirectX6GraphicHandle*> m_graphics;
    BasicList<DirectX6ViewportHandle*> m_viewports;
    LONG_PTR m_savedStyle = 0;
    LONG_PTR m_savedExtendedStyle = 0;
    BasicVector<GUIDDisplayMode*> m_modes;
};

// Initialises the given engine, or a new one when given is null; null on failure
// (reported), having deleted only an engine made here. The caller owns the result and
// adds it to the graphic system.
DirectX6GraphicEngine* CreateDirectX6GraphicEngine(DirectX6GraphicEngine* given);

// Opens a DirectDraw object with its newer interface, the first one in first; null
// (reported) on failure.
IDirectDraw4* OpenDirectDraw(IDirectDraw*& first);

// The pixel format of a DirectDraw pixel-format record: indexed for the palette
// flags, else from the masks with the extra channel's kind; none for a record that is
// neither RGB nor YUV.
PixelFormat PixelFormatOf(DDPIXELFORMAT const& record);

}

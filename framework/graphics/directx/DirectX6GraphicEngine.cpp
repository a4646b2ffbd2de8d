/*
 * Serves the framework's graphics and viewports with DirectDraw surfaces through IDirectDraw4.
 * OnActivate opens DirectDraw on the hook's exclusive window, and NewHandle refuses until that has
 * worked. MatchSearchCriterion tells whether a request fits; NewHandle picks a builder by the
 * fields that are set. Apart from viewport graphics, which take a slot in their viewport, the
 * builders reduce the request to a GraphicDescription that CreateGraphicHandle turns into a
 * surface. New handles join m_viewports or m_graphics, which RestoreLost walks and DeleteHandle
 * trims. The display-mode cache opens a DirectDraw of its own and does not depend on activation.
 */
#include "framework/graphics/directx/DirectX6GraphicEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/ViewportDisplayModes.h"
#include "framework/graphics/directx/DirectX6GraphicHandle.h"
#include "framework/graphics/directx/DirectX6ViewportGraphicHandle.h"
#include "framework/graphics/directx/DirectX6ViewportHandle.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXErrors.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include <win32/user.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Ravo::Omk {

namespace {

constexpr DWORD kIndexedFlags = DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8;
// The fields SetSurfaceDesc repoints a surface at the caller's memory with.
constexpr DWORD kCallerMemoryFields = DDSD_LPSURFACE | DDSD_PIXELFORMAT | DDSD_PITCH | DDSD_WIDTH | DDSD_HEIGHT;
// The sum is 0x800 + 0x1000 + 0x8 + 0x4 + 0x2. DDSD_CAPS is not among them, because SetSurfaceDesc
// cannot change a surface's capabilities.
static_assert(kCallerMemoryFields == 0x180E);

// The integer division drops the remainder: 13 becomes 20 / 8 * 8 = 16, while 16 and 0 stay as
// they are.
std::uint32_t RoundUpTo8(std::uint32_t bytes)
{
    return (bytes + 7) / 8 * 8;
}


// A usable pixel format given with a criterion: a depth, a known layout, and no extra
// channel of the unusable kind.
bool UsableFormat(PixelFormat const& format)
{
    return format.depthCode != kNoDepth && format.Id() != PixelFormat::kNone && format.Id() != PixelFormat::kOther
        && format.alphaInfo.kind != PixelFormat::AlphaInfo::kUnusable;
}

// The pitch rule of caller memory: a multiple of 8 bytes that holds the row, or, without
// a pitch, rows that are themselves a multiple of 8 bytes.
bool PitchFits(std::int32_t const* pitch, std::uint32_t width, std::uint32_t depth)
{
    // For a row of 300 bytes the rounded size is 304: a pitch of 304 or -304 fits, 300 fails
    // because it is no multiple of 8, and 296 is too short. Without a pitch the same row is
    // refused, since 300 % 8 is 4.
    std::uint32_t const rowBytes = BytesForPixels(width, depth);
    if (!pitch)
        return rowBytes % 8 == 0;
    // A negative pitch describes rows stored bottom-up, so its magnitude is tested. Widening to 64
    // bits before negating keeps the lowest 32-bit value from overflowing.
    std::uint32_t const magnitude = *pitch < 0 ? std::uint32_t(-std::int64_t(*pitch)) : std::uint32_t(*pitch);
    return magnitude % 8 == 0 && magnitude >= RoundUpTo8(rowBytes);
}

// DirectDraw checks dwSize in the outer record and in the nested pixel format, so both are set.
// All else is zero, and dwFlags claims no field until the caller fills it.
DDSURFACEDESC2 EmptyDescription()
{
    DDSURFACEDESC2 description {};
    description.dwSize = sizeof description;
    description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    return description;
}

// Callback for EnumDisplayModes; the context is the entry that ReadDisplayModes is filling.
// DDENUMRET_OK moves on to the next mode, so a mode with an unknown layout is merely left out,
// while a null argument ends the listing.
HRESULT WINAPI CollectMode(LPDDSURFACEDESC2 mode, LPVOID context)
{
    if (!mode || !context)
        return DDENUMRET_CANCEL;
    DDPIXELFORMAT const& record = mode->ddpfPixelFormat;
    if ((record.dwFlags & (DDPF_RGB | DDPF_YUV)) == 0)
        return DDENUMRET_OK;
    PixelFormat const format = PixelFormatOf(record);
    if (format.Id() == PixelFormat::kNone || format.Id() == PixelFormat::kOther)
        return DDENUMRET_OK;
    auto& entry = *static_cast<DirectX6GraphicEngine::GUIDDisplayMode*>(context);
    entry.modes.push_back({ Point(std::int32_t(mode->dwWidth), std::int32_t(mode->dwHeight)), format,
        mode->dwRefreshRate, true });
    return DDENUMRET_OK;
}

}

// On success the caller owns two references, the older interface in first and the IDirectDraw4
// returned, and has to release both. On failure first is null again and nothing is left to
// release.
IDirectDraw4* OpenDirectDraw(IDirectDraw*& first)
{
    first = nullptr;
    if (HRESULT const result = DirectDrawCreate(nullptr, &first, nullptr); FAILED(result)) {
        first = nullptr;
        ReportDirectXError(result);
        return ReportFailureNull(DirectXEngineError::kDirectDrawCreateFailed);
    }
    void* newer = nullptr;
    if (HRESULT const result = first->QueryInterface(IID_IDirectDraw4, &newer); FAILED(result)) {
        ReportDirectXError(result);
        first->Release();
        first = nullptr;
        return ReportFailureNull(DirectXEngineError::kNoDirectDraw4, "IDirectDraw4");
    }
    return static_cast<IDirectDraw4*>(newer);
}

PixelFormat PixelFormatOf(DDPIXELFORMAT const& record)
{
    PixelFormat format;
    std::uint32_t const depth = DepthFromBitsPerPixel(record.dwRGBBitCount);
    // Tested before the RGB flag because a palette mode can carry both flags; its colours come
    // from a palette and not from masks.
    if ((record.dwFlags & kIndexedFlags) != 0) {
        format.SetIndexed(depth);
        return format;
    }
    if ((record.dwFlags & (DDPF_RGB | DDPF_YUV)) == 0)
        return format;
    std::uint8_t kind = PixelFormat::AlphaInfo::kNoExtra;
    if ((record.dwFlags & DDPF_ALPHAPIXELS) != 0)
        kind = PixelFormat::AlphaInfo::kAlpha;
    else if ((record.dwFlags & DDPF_ZPIXELS) != 0)
        kind = PixelFormat::AlphaInfo::kDepthBits;
    // DirectDraw keeps the alpha mask and the z mask in the same union, so this one read serves
    // both kinds. With neither flag set the field means nothing and 0 is used. When both flags are
    // set, alpha wins.
    std::uint32_t const extra = kind != PixelFormat::AlphaInfo::kNoExtra ? record.dwRGBAlphaBitMask : 0;
    format.SetMasks(depth, record.dwRBitMask, record.dwGBitMask, record.dwBBitMask, extra, PixelFormat::AlphaInfo(kind));
    return format;
}

DirectX6GraphicEngine::DirectX6GraphicEngine()
    : DirectXGraphicEngine(kId, String(DefaultResourceName("DirectX6 Graphic Engine")))
{
}

DirectX6GraphicEngine::~DirectX6GraphicEngine()
{
    ReleaseDirectDraw();
    for (GUIDDisplayMode* entry : m_modes)
        delete entry;
    m_modes.clear();
}

IDirectDraw4* DirectX6GraphicEngine::GetDirectDraw()
{
    return m_directDraw4;
}

void DirectX6GraphicEngine::ReleaseDirectDraw()
{
    if (m_directDraw4)
        m_directDraw4->Release();
    if (m_directDraw)
        m_directDraw->Release();
    // Cleared so that a second call finds nothing to release: OnDeactivate and the destructor both
    // come here.
    m_directDraw4 = nullptr;
    m_directDraw = nullptr;
}

bool DirectX6GraphicEngine::Initialise()
{
    // Fills the cache; a display that cannot be asked leaves it empty.
    ViewportDisplayModes stopAtOnce;
    // The modes are read into m_modes before the visitor sees the first of them, so the cache is
    // full however soon the visitor stops. The result is ignored: after a failed read, a later
    // EnumerateDisplayModes tries again.
    EnumerateDisplayModes(stopAtOnce);
    return true;
}

bool DirectX6GraphicEngine::Shutdown()
{
    while (!m_modes.empty()) {
        delete m_modes.back();
        m_modes.pop_back();
    }
    return true;
}

bool DirectX6GraphicEngine::OnActivate()
{
    DirectXEngineHook const* hook = DirectXEngineHook::Installed();
    m_window = hook ? hook->ExclusiveWindow() : nullptr;
    if (!m_window) {
        // With m_window null this skips the window's styles and just leaves the DirectDraw
        // pointers cleared.
        OnDeactivate();
        return false;
    }
    HWND const handle = m_window->Handle();
    // Both styles are saved before any step that can fail with a window in hand, because
    // OnDeactivate, which also cleans up after those failures, writes them back.
    m_savedStyle = GetWindowLongA(handle, GWL_STYLE);
    m_savedExtendedStyle = GetWindowLongA(handle, GWL_EXSTYLE);
    ShowWindow(handle, SW_HIDE);
    m_directDraw4 = OpenDirectDraw(m_directDraw);
    if (!m_directDraw4) {
        OnDeactivate();
        return false;
    }
    // DirectDraw wants a cooperative level before it creates surfaces. DDSCL_NORMAL makes the
    // engine an ordinary windowed client at this point.
    if (HRESULT const result = m_directDraw4->SetCooperativeLevel(handle, DDSCL_NORMAL); FAILED(result)) {
        ReportDirectXError(result);
        ReportFailure(DirectXEngineError::kCooperativeLevelFailed);
        OnDeactivate();
        return false;
    }
    return true;
}

bool DirectX6GraphicEngine::OnDeactivate()
{
    ReleaseDirectDraw();
    // The window object may outlive its Win32 window; without a handle there are no styles to put
    // back.
    if (m_window && m_window->Handle()) {
        HWND const handle = m_window->Handle();
        SetWindowLongA(handle, GWL_EXSTYLE, m_savedExtendedStyle);
        SetWindowLongA(handle, GWL_STYLE, m_savedStyle);
        // Windows keeps cached frame data, so styles written with SetWindowLong show fully only
        // after SWP_FRAMECHANGED. The other flags make it ignore the zero position and size and
        // leave the stacking order alone.
        SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    m_window = nullptr;
    return true;
}

// Works on a temporary DirectDraw object, so it can run from Initialise, before m_directDraw4
// exists. The caller owns the entry returned; null means the failure has been reported.
DirectX6GraphicEngine::GUIDDisplayMode* DirectX6GraphicEngine::ReadDisplayModes()
{
    IDirectDraw* first = nullptr;
    IDirectDraw4* directDraw = OpenDirectDraw(first);
    if (!directDraw)
        return nullptr;
    // The newer interface holds its own reference to the DirectDraw object, so the older one can
    // go at once.
    first->Release();
    GUIDDisplayMode* entry = nullptr;
    // A null window is accepted with DDSCL_NORMAL, and none is needed just to list modes.
    if (HRESULT const result = directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL); FAILED(result)) {
        ReportDirectXError(result);
        ReportFailure(DirectXEngineError::kCooperativeLevelFailed);
    } else {
        entry = new GUIDDisplayMode;
        // The null description means no filter, and with flags 0 modes that differ only in refresh
        // rate are not listed separately.
        if (HRESULT const listed = directDraw->EnumDisplayModes(0, nullptr, entry, CollectMode); FAILED(listed)) {
            ReportDirectXError(listed);
            // A listing that failed part of the way is thrown away, so the cache does not take a
            // partial list for a complete one.
            delete entry;
            entry = nullptr;
        }
    }
    directDraw->Release();
    return entry;
}

bool DirectX6GraphicEngine::EnumerateDisplayModes(ViewportDisplayModes& visitor)
{
    GUID const primary {};
    auto found = std::find_if(m_modes.begin(), m_modes.end(), [&](GUIDDisplayMode const* entry) { return entry->guid == primary; });
    GUIDDisplayMode* entry = found != m_modes.end() ? *found : nullptr;
    // The display is asked on the first call, and later calls use the kept entry until Shutdown
    // empties the cache. A failed read stores nothing, so the next call asks again.
    if (!entry) {
        entry = ReadDisplayModes();
        if (!entry)
            return false;
        m_modes.push_back(entry);
    }
    for (DisplayMode const& mode : entry->modes) {
        // A visitor that answers false ends the walk, but the result is still true: it tells that
        // the modes were available, not that all were seen.
        if (!visitor.Visit(mode.size, mode.format, mode.refreshRate, mode.usable))
            break;
    }
    return true;
}

bool DirectX6GraphicEngine::MatchSearchCriterion(ResourceSearchCriterion const& criterion)
{
    if (!DirectXGraphicEngine::MatchSearchCriterion(criterion))
        return false;
    auto const* graphic = dynamic_cast<GraphicSearchCriterion const*>(&criterion);
    if (!graphic)
        return false;
    if (graphic->kind == GraphicSearchCriterion::kViewport)
        return graphic->settings != nullptr;
    if (graphic->kind != GraphicSearchCriterion::kGraphic)
        return false;
    if (graphic->viewport) {
        auto const* viewport = dynamic_cast<DirectX6ViewportHandle const*>(graphic->viewport);
        // A missing index means graphic 0. The limit is inclusive because the count covers just
        // the graphics behind the front one: with a count of 2, indexes 0, 1 and 2 are accepted.
        std::uint32_t const index = graphic->graphicIndex ? *graphic->graphicIndex : 0;
        return viewport && index <= viewport->GetGraphicCount();
    }
    if (graphic->bits) {
        std::uint32_t const width = graphic->width ? *graphic->width : 0;
        std::uint32_t const height = graphic->height ? *graphic->height : 0;
        if (width == 0 || height == 0)
            return false;
        std::uint32_t depth = kNoDepth;
        if (graphic->pixelFormat) {
            if (!UsableFormat(*graphic->pixelFormat))
                return false;
            depth = graphic->pixelFormat->depthCode;
        } else {
            depth = graphic->depth ? *graphic->depth : kNoDepth;
            // Without a pixel format, caller memory is accepted only up to kDepth8; deeper
            // pictures need their masks spelled out. NewCallerMemoryGraphic keeps the same limit
            // by passing true to DescribeFormat.
            if (depth < kDepth1 || depth > kDepth8)
                return false;
        }
        return graphic->colourModel && *graphic->colourModel != 0 && graphic->memory
            && *graphic->memory == GraphicSystem::System && PitchFits(graphic->pitch, width, depth);
    }
    if (graphic->source) {
        std::uint32_t const* filter = criterion.EngineFilter();
        // A source made by this engine is accepted outright. Another source needs an engine filter
        // that names this engine or the graphic system as a whole.
        bool const ours = dynamic_cast<DirectX6GraphicHandle const*>(graphic->source)
            || (filter && (*filter == Id() || *filter == GraphicSystem::kId));
        // Stays 0 when the source is neither a graphic nor a viewport, which then fails the RGB
        // test below.
        std::uint32_t model = 0;
        if (auto const* picture = dynamic_cast<GraphicHandle const*>(graphic->source))
            model = picture->ColourModel();
        else if (auto const* viewport = dynamic_cast<ViewportHandle const*>(graphic->source))
            model = viewport->GetColourModel();
        return ours && model == kRGBColourModel;
    }
    return !graphic->colourModel || *graphic->colourModel <= kRGBColourModel;
}

ResourceHandle* DirectX6GraphicEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* graphic = dynamic_cast<GraphicSearchCriterion const*>(&criterion);
    if (!graphic)
        return ReportFailureNull(GraphicSystemError::kNotGraphicCriterion);
    if (!m_directDraw4)
        return ReportFailureNull(ResourceEngineError::kNotActive);
    // The order of these tests decides when several fields are set: a viewport goes before caller
    // memory, caller memory before a source, and a plain graphic is what remains.
    // MatchSearchCriterion tests the fields in the same order.
    if (graphic->kind == GraphicSearchCriterion::kViewport) {
        if (!graphic->settings)
            return nullptr;
        // The settings are only required to be there; they are not applied here, and the handle
        // starts unconfigured.
        auto* viewport = new DirectX6ViewportHandle(this);
        m_viewports.push_back(viewport);
        return viewport;
    }
    if (graphic->kind != GraphicSearchCriterion::kGraphic)
        return nullptr;
    if (graphic->viewport)
        return NewViewportGraphic(*graphic);
    if (graphic->bits)
        return NewCallerMemoryGraphic(*graphic);
    if (graphic->source)
        return NewCompatibleGraphic(*graphic);
    return NewPlainGraphic(*graphic);
}

void DirectX6GraphicEngine::AddGraphic(DirectX6GraphicHandle* graphic)
{
    m_graphics.push_back(graphic);
}

ResourceHandle* DirectX6GraphicEngine::NewViewportGraphic(GraphicSearchCriterion const& criterion)
{
    auto* viewport = dynamic_cast<DirectX6ViewportHandle*>(criterion.viewport);
    if (!viewport)
        return ReportFailureNull(GraphicSystemError::kNotDirectDrawViewport);
    std::uint32_t const index = criterion.graphicIndex ? *criterion.graphicIndex : 0;
    if (index > viewport->GetGraphicCount())
        return ReportFailureNull(GraphicSystemError::kGraphicIndexTooHigh, IndexContext(index));
    // A slot holds one graphic at a time. A second request for the same index is refused until
    // DeleteHandle has the viewport forget the first.
    if (viewport->Slot(index))
        return ReportFailureNull(GraphicSystemError::kGraphicExists, IndexContext(index));
    auto* graphic = new DirectX6ViewportGraphicHandle(this, viewport);
    // The viewport's slot and m_graphics both point to the handle from here on, and DeleteHandle
    // has to clear both. No surface is created on this path.
    viewport->FillSlot(index, graphic);
    AddGraphic(graphic);
    return graphic;
}

bool DirectX6GraphicEngine::DescribeFormat(GraphicSearchCriterion const& criterion, GraphicDescription& description,
    bool depthUpTo8)
{
    // A full pixel format wins over a separate depth, and the criterion's own alphaInfo is then
    // ignored in favour of the one inside the format.
    if (criterion.pixelFormat) {
        PixelFormat const& format = *criterion.pixelFormat;
        if (!UsableFormat(format))
            return ReportFailure(GraphicSystemError::kBadPixelFormat);
        description.bitsPerPixel = BitsPerPixelFromDepth(format.depthCode);
        description.redMask = format.redMask;
        description.greenMask = format.greenMask;
        description.blueMask = format.blueMask;
        description.alphaMask = format.alphaMask;
        description.alphaInfo = format.alphaInfo;
        return true;
    }
    std::uint32_t const depth = criterion.depth ? *criterion.depth : kNoDepth;
    std::uint32_t const largest = depthUpTo8 ? kDepth8 : kDepth32;
    if (depth < kDepth1 || depth > largest)
        return ReportFailure(GraphicSystemError::kNoDepth);
    // A bare depth brings no masks. FormatOfDescription later chooses the usual ones for the bit
    // count, with alphaInfo deciding between variants at 16 and 32 bits.
    description.bitsPerPixel = BitsPerPixelFromDepth(depth);
    if (criterion.alphaInfo)
        description.alphaInfo = *criterion.alphaInfo;
    return true;
}

ResourceHandle* DirectX6GraphicEngine::NewCallerMemoryGraphic(GraphicSearchCriterion const& criterion)
{
    GraphicDescription description;
    description.width = criterion.width ? std::int32_t(*criterion.width) : 0;
    description.height = criterion.height ? std::int32_t(*criterion.height) : 0;
    // The sizes were cast to signed, so a width above 0x7FFFFFFF has turned negative and is
    // refused here along with 0 and a missing one.
    if (description.width <= 0)
        return ReportFailureNull(GraphicSystemError::kNoWidth);
    if (description.height <= 0)
        return ReportFailureNull(GraphicSystemError::kNoHeight);
    if (!DescribeFormat(criterion, description, true))
        return nullptr;
    if (!criterion.colourModel || *criterion.colourModel != kRGBColourModel)
        return ReportFailureNull(GraphicSystemError::kBadColourModel);
    if (!criterion.memory || *criterion.memory != GraphicSystem::System)
        return ReportFailureNull(GraphicSystemError::kBadMemory);
    // DescribeFormat leaves a bit count whichever way it went, so the depth code is worked back
    // from that.
    std::uint32_t const depth = DepthFromBitsPerPixel(description.bitsPerPixel);
    if (criterion.pitch && !PitchFits(criterion.pitch, std::uint32_t(description.width), depth))
        return ReportFailureNull(GraphicSystemError::kBadPitch);
    // The default pitch pads each row: 10 pixels at 8 bits take 10 bytes and get a pitch of 16. It
    // is positive, so rows run top-down; only a given pitch can be negative.
    description.pitch = criterion.pitch ? *criterion.pitch
                                        : std::int32_t(RoundUpTo8(BytesForPixels(std::uint32_t(description.width), depth)));
    description.colourModel = kRGBColourModel;
    description.memory = GraphicSystem::System;
    description.callerMemory = true;
    // The criterion holds a pointer to the caller's pointer. If the inner one is null,
    // CreateGraphicHandle allocates the memory.
    description.pixels = *criterion.bits;
    return CreateGraphicHandle(description);
}

ResourceHandle* DirectX6GraphicEngine::NewCompatibleGraphic(GraphicSearchCriterion const& criterion)
{
    std::uint32_t const* filter = criterion.EngineFilter();
    bool const ours = dynamic_cast<DirectX6GraphicHandle const*>(criterion.source)
        || (filter && (*filter == Id() || *filter == GraphicSystem::kId));
    if (!ours)
        return ReportFailureNull(GraphicSystemError::kBadAlphaOrSource);
    // The other picture, or the display of the other viewport.
    PixelFormat format;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t model = 0;
    // Stays NoMemory for a viewport source, which leaves the surface's placement to DirectDraw
    // unless the criterion names a memory.
    GraphicSystem::Memory memory = GraphicSystem::NoMemory;
    if (auto const* picture = dynamic_cast<GraphicHandle const*>(criterion.source)) {
        format = picture->Format();
        width = picture->Width();
        height = picture->Height();
        model = picture->ColourModel();
        memory = picture->Memory();
    } else if (auto* viewport = dynamic_cast<ViewportHandle*>(criterion.source)) {
        format = *viewport->GetPixelFormat();
        width = viewport->GetWidth();
        height = viewport->GetHeight();
        model = viewport->GetColourModel();
    }
    if (model != kRGBColourModel)
        return ReportFailureNull(GraphicSystemError::kBadColourModel);
    if (format.alphaInfo.kind == PixelFormat::AlphaInfo::kUnusable)
        return ReportFailureNull(GraphicSystemError::kBadAlphaOrSource);
    GraphicDescription description;
    // Zero counts as not given. For a source 640 wide, a width of 0 or none gives 640, and 320
    // gives 320. The height is chosen separately, so one can be given and the other inherited.
    description.width = std::int32_t(criterion.width && *criterion.width != 0 ? *criterion.width : width);
    description.height = std::int32_t(criterion.height && *criterion.height != 0 ? *criterion.height : height);
    description.bitsPerPixel = BitsPerPixelFromDepth(format.depthCode);
    description.redMask = format.redMask;
    description.greenMask = format.greenMask;
    description.blueMask = format.blueMask;
    description.alphaMask = format.alphaMask;
    description.alphaInfo = format.alphaInfo;
    description.colourModel = model;
    description.memory = criterion.memory ? *criterion.memory : memory;
    return CreateGraphicHandle(description);
}

ResourceHandle* DirectX6GraphicEngine::NewPlainGraphic(GraphicSearchCriterion const& criterion)
{
    GraphicDescription description;
    description.width = criterion.width ? std::int32_t(*criterion.width) : 0;
    description.height = criterion.height ? std::int32_t(*criterion.height) : 0;
    if (criterion.pixelFormat || criterion.depth) {
        if (!DescribeFormat(criterion, description, false))
            return nullptr;
    }
    if (description.alphaInfo.kind == PixelFormat::AlphaInfo::kUnusable)
        return ReportFailureNull(GraphicSystemError::kBadAlphaOrSource);
    // The display is asked only when something is missing, and only the gaps are filled: a 256 x
    // 256 request without a depth keeps its size and takes the display's bit count and masks.
    if (description.width == 0 || description.height == 0 || description.bitsPerPixel == 0) {
        DDSURFACEDESC2 mode = EmptyDescription();
        if (HRESULT const result = m_directDraw4->GetDisplayMode(&mode); FAILED(result))
        {
            ReportDirectXError(result);
            return nullptr;
        }
        if (description.width == 0)
            description.width = std::int32_t(mode.dwWidth);
        if (description.height == 0)
            description.height = std::int32_t(mode.dwHeight);
        if (description.bitsPerPixel == 0) {
            PixelFormat const display = PixelFormatOf(mode.ddpfPixelFormat);
            // Bit count, masks and alpha information come from the display together, so they
            // describe one layout. A depth that was given keeps its own layout even if the size is
            // taken from the display.
            description.bitsPerPixel = mode.ddpfPixelFormat.dwRGBBitCount;
            description.redMask = display.redMask;
            description.greenMask = display.greenMask;
            description.blueMask = display.blueMask;
            description.alphaMask = display.alphaMask;
            description.alphaInfo = display.alphaInfo;
        }
    }
    // Only an explicit 0 is refused; a missing colour model is taken as RGB.
    if (criterion.colourModel && *criterion.colourModel == 0)
        return ReportFailureNull(GraphicSystemError::kBadColourModel);
    description.colourModel = kRGBColourModel;
    description.memory = criterion.memory ? *criterion.memory : GraphicSystem::NoMemory;
    return CreateGraphicHandle(description);
}

// Translates what Describe stored in the handle, so Describe has to come first. The caller must
// have set dwSize, and dwFlags is overwritten, so extra flags have to be added afterwards.
bool DirectX6GraphicEngine::FillSurfaceDescription(DDSURFACEDESC2& description, DirectX6GraphicHandle const& handle)
{
    if (description.dwSize < sizeof(DDSURFACEDESC2) || handle.ColourModel() != kRGBColourModel)
        return false;
    description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    description.dwWidth = handle.Width();
    description.dwHeight = handle.Height();
    // With no memory named, neither a video nor a system flag is added and DirectDraw chooses the
    // place. Accelerated asks for non-local video memory, which is AGP memory.
    DWORD caps = DDSCAPS_OFFSCREENPLAIN;
    switch (handle.Memory()) {
    case GraphicSystem::Hardware:
        caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
        break;
    case GraphicSystem::Accelerated:
        caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
        break;
    case GraphicSystem::System:
        caps |= DDSCAPS_SYSTEMMEMORY;
        break;
    default:
        break;
    }
    description.ddsCaps.dwCaps = caps;
    PixelFormat const& format = handle.Format();
    // Without DDSD_PIXELFORMAT an off-screen surface takes the format of the display, so a handle
    // without a depth is complete here.
    if (format.depthCode == kNoDepth)
        return true;
    description.dwFlags |= DDSD_PIXELFORMAT;
    DDPIXELFORMAT& record = description.ddpfPixelFormat;
    record = DDPIXELFORMAT {};
    record.dwSize = sizeof(DDPIXELFORMAT);
    record.dwFlags = DDPF_RGB;
    std::uint32_t const bits = BitsPerPixelFromDepth(format.depthCode);
    record.dwRGBBitCount = bits;
    record.dwRBitMask = format.redMask;
    record.dwGBitMask = format.greenMask;
    record.dwBBitMask = format.blueMask;
    record.dwRGBAlphaBitMask = format.alphaMask;
    if (format.alphaMask != 0) {
        if (format.alphaInfo.kind == PixelFormat::AlphaInfo::kAlpha)
            record.dwFlags |= DDPF_ALPHAPIXELS;
        else if (format.alphaInfo.kind == PixelFormat::AlphaInfo::kDepthBits)
            record.dwFlags |= DDPF_ZPIXELS;
    }
    // Masks decide between palette and direct colour at low depths: 8 bits without masks adds
    // DDPF_PALETTEINDEXED8 to DDPF_RGB, while 8 bits with masks stays plain RGB. A count with no
    // palette flag, such as 5, is refused.
    if (bits <= 8 && format.redMask == 0 && format.greenMask == 0 && format.blueMask == 0) {
        switch (bits) {
        case 1: record.dwFlags |= DDPF_PALETTEINDEXED1; break;
        case 2: record.dwFlags |= DDPF_PALETTEINDEXED2; break;
        case 4: record.dwFlags |= DDPF_PALETTEINDEXED4; break;
        case 8: record.dwFlags |= DDPF_PALETTEINDEXED8; break;
        default: return false;
        }
    }
    return true;
}

namespace {

// The layout a description asks for: its masks, or the usual one of its bit count.
bool FormatOfDescription(GraphicDescription const& description, PixelFormat& format)
{
    std::uint32_t const bits = description.bitsPerPixel;
    std::uint32_t const depth = DepthFromBitsPerPixel(bits);
    std::uint8_t const kind = description.alphaInfo.kind;
    // All three colour masks must be set for them to be used. If one is 0, the layout is chosen
    // from the bit count instead.
    if (description.redMask != 0 && description.greenMask != 0 && description.blueMask != 0) {
        format.SetMasks(depth, description.redMask, description.greenMask, description.blueMask, description.alphaMask,
            description.alphaInfo);
        return true;
    }
    // Drops the alpha information when the layout has no alpha mask, so that kind and mask agree.
    auto const masks = [&](std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
        format.SetMasks(depth, red, green, blue, alpha, alpha != 0 ? description.alphaInfo : PixelFormat::AlphaInfo());
    };
    switch (bits) {
    // No bit count is a valid request: the cleared format makes FillSurfaceDescription leave the
    // pixel format out.
    case 0:
        format.Clear();
        return true;
    case 1:
    case 2:
    case 4:
    case 8:
        format.SetIndexed(depth);
        return true;
    case 16:
        // With kAlpha the 16 bits split 5-5-5 with one bit on top for alpha; with kDepthBits they
        // split 4-4-4 with four on top. Otherwise 5-6-5 uses them all.
        if (kind == PixelFormat::AlphaInfo::kAlpha)
            masks(0x7C00, 0x3E0, 0x1F, 0x8000);
        else if (kind == PixelFormat::AlphaInfo::kDepthBits)
            masks(0xF00, 0xF0, 0xF, 0xF000);
        else
            masks(0xF800, 0x7E0, 0x1F, 0);
        return true;
    case 24:
        masks(0xFF0000, 0xFF00, 0xFF, 0);
        return true;
    case 32:
        // kDepthBits packs a 5-6-5 colour into the low half and gives the upper 16 bits to the
        // extra channel. The other two share 8-8-8 colour and differ in whether the top byte is
        // alpha or unused.
        if (kind == PixelFormat::AlphaInfo::kAlpha)
            masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000);
        else if (kind == PixelFormat::AlphaInfo::kDepthBits)
            masks(0xF800, 0x7E0, 0x1F, 0xFFFF0000);
        else
            masks(0xFF0000, 0xFF00, 0xFF, 0);
        return true;
    default:
        return ReportFailure(GraphicSystemError::kNoDepth);
    }
}

}

bool DirectX6GraphicEngine::CreateSurface(DirectX6GraphicHandle& handle, DDSURFACEDESC2& surface,
    GraphicDescription const& description)
{
    IDirectDrawSurface4* made = nullptr;
    HRESULT result = m_directDraw4->CreateSurface(&surface, &made, nullptr);
    if (SUCCEEDED(result)) {
        handle.TakeSurface(made);
        return true;
    }
    // Only a surface on given memory has a second way; for the others the first error is final.
    if (!description.callerMemory)
        return ReportDirectXError(result);
    // A surface of its own, then pointed at the caller's memory.
    DDSURFACEDESC2 own = EmptyDescription();
    if (!FillSurfaceDescription(own, handle))
        return false;
    made = nullptr;
    if (result = m_directDraw4->CreateSurface(&own, &made, nullptr); FAILED(result))
        return ReportDirectXError(result);
    // Handed over before the repointing, so if that fails the handle already has the surface and
    // the caller's failure path can take it away again.
    handle.TakeSurface(made);
    DDSURFACEDESC2 repoint = EmptyDescription();
    if (!FillSurfaceDescription(repoint, handle))
        return false;
    // Replaces the flags FillSurfaceDescription set, since SetSurfaceDesc rejects DDSD_CAPS. The
    // width, height and pixel format it filled in are still used.
    repoint.dwFlags = kCallerMemoryFields;
    // Pitch and address come from the handle, so UseClientMemory must have run before this
    // function. CreateGraphicHandle keeps that order.
    repoint.lPitch = handle.ClientPitch();
    repoint.lpSurface = handle.ClientBits();
    if (result = made->SetSurfaceDesc(&repoint, 0); FAILED(result))
        return ReportDirectXError(result);
    return true;
}

DirectX6GraphicHandle* DirectX6GraphicEngine::CreateGraphicHandle(GraphicDescription const& description)
{
    // The unique_ptr owns the handle until the end, so each early return destroys it after fail
    // has taken its surface away.
    auto handle = std::make_unique<DirectX6GraphicHandle>(this);
    auto const fail = [&] {
        handle->TakeSurface(nullptr);
        return nullptr;
    };
    PixelFormat format;
    if (!FormatOfDescription(description, format))
        return fail();
    // FillSurfaceDescription reads size, memory and format back from the handle, so they are
    // stored before it is called.
    handle->Describe(std::uint32_t(description.width), std::uint32_t(description.height), description.colourModel,
        description.memory, format);
    DDSURFACEDESC2 surface = EmptyDescription();
    if (!FillSurfaceDescription(surface, *handle))
        return fail();
    if (description.callerMemory) {
        auto* bits = static_cast<std::uint8_t*>(description.pixels);
        // A null address asks the engine for zeroed memory of its own, and the flag tells the
        // handle which of the two cases it has.
        bool const owned = !bits;
        if (owned) {
            if (description.pitch == 0) {
                ReportFailure(GraphicSystemError::kNotLocked);
                return fail();
            }
            // |pitch| x height in 64 bits: a size that overflows or passes the cap is refused.
            std::uint64_t const rowBytes = std::uint64_t(description.pitch < 0 ? -std::int64_t(description.pitch)
                                                                               : std::int64_t(description.pitch));
            // The product cannot wrap: the row is at most 2^31 bytes and the height, checked to be
            // positive for caller memory, is below 2^31, so it stays under 2^62.
            std::uint64_t const bytes = rowBytes * std::uint64_t(description.height);
            void* block = bytes <= kLargestOwnedMemory ? std::calloc(std::size_t(bytes), 1) : nullptr;
            if (!block) {
                ReportFailure(ResourceEngineError::kEngineFailure, Name());
                return fail();
            }
            bits = static_cast<std::uint8_t*>(block);
            if (description.pitch < 0)
                bits += rowBytes * std::uint64_t(description.height - 1);
        }
        handle->UseClientMemory(bits, description.pitch, owned);
        surface.ddsCaps.dwCaps |= DDSCAPS_OWNDC;
        surface.dwFlags |= DDSD_PITCH | DDSD_LPSURFACE;
        surface.lPitch = description.pitch;
        surface.lpSurface = bits;
    }
    // The surface is read back only if it was created. Failure of either step goes through fail,
    // which covers a surface already handed to the handle.
    if (!CreateSurface(*handle, surface, description) || !handle->ReadSurfaceDescription())
        return fail();
    if (handle->Format().paletteSize > 0)
        handle->MakePalette();
    // Listed only once complete, so RestoreLost does not meet a half-made graphic and the failure
    // paths above have no list entry to remove.
    AddGraphic(handle.get());
    handle->AnnounceRestored();
    return handle.release();
}

bool DirectX6GraphicEngine::DeleteHandle(ResourceHandle* handle, Resource* resource)
{
    // While references remain, the lists and surfaces are left alone; the base class is called
    // either way.
    if (handle->ReferenceCount() == 0) {
        if (auto* graphic = dynamic_cast<DirectX6GraphicHandle*>(handle)) {
            // The viewport's slot still points to this handle, so it is told before the handle
            // goes; otherwise it would keep a dangling pointer.
            if (auto* slot = dynamic_cast<DirectX6ViewportGraphicHandle*>(graphic); slot && slot->Viewport())
                slot->Viewport()->ForgetGraphic(slot);
            graphic->TakeSurface(nullptr);
            m_graphics.remove(graphic);
        } else if (auto* viewport = dynamic_cast<DirectX6ViewportHandle*>(handle)) {
            viewport->Close();
            m_viewports.remove(viewport);
        }
    }
    return DirectXGraphicEngine::DeleteHandle(handle, resource);
}

void DirectX6GraphicEngine::Update()
{
    // The flag stays set after a failed attempt, so each Update tries again until all is restored.
    if (m_restorePending)
        RestoreLost();
    DirectXGraphicEngine::Update();
}

bool DirectX6GraphicEngine::RestoreLost()
{
    bool restored = true;
    // A copy is walked, so a Restore that changes m_viewports does not upset the loop. One failure
    // does not stop it: the remaining viewports still get their try.
    BasicList<DirectX6ViewportHandle*> const viewports = m_viewports;
    for (DirectX6ViewportHandle* viewport : viewports) {
        if (viewport->IsLost() && !viewport->Restore())
            restored = false;
    }
    // Graphics wait until no viewport is left lost. If one failed, they are not tried in this
    // round and the next Update starts again with the viewports.
    if (restored) {
        // A graphic without a surface has nothing to restore; its viewport gives it one.
        BasicList<DirectX6GraphicHandle*> const graphics = m_graphics;
        for (DirectX6GraphicHandle* graphic : graphics) {
            if (graphic->GetSurface() && graphic->IsLost() && !graphic->Restore())
                restored = false;
        }
    }
    m_restorePending = !restored;
    return restored;
}

DirectX6GraphicEngine* CreateDirectX6GraphicEngine(DirectX6GraphicEngine* given)
{
    // The base engine's creation runs on the same object, and a null from it is passed on as
    // failure.
    return CreateOnBase(given, [](DirectX6GraphicEngine* engine) { return CreateDirectXGraphicEngine(engine) != nullptr; });
}

}

/*
 * Runs a viewport on DirectDraw: its window or the engine's borrowed one, the display mode, the
 * primary surface with its clipper, and the graphics drawn into and shown. Configure checks the
 * wanted settings, opens the graphics, brings up window and DirectDraw, and ends in
 * RestorePrimary, which makes the surfaces from the stored settings; those must therefore be
 * stored first. Window messages arrive through the On methods, which mostly tell the viewports or
 * mark a restore as pending. Update presents through CopyToScreen or Flip, both of which first try
 * to bring back lost surfaces. Teardown runs from the surfaces to DirectDraw and then the window.
 */
#include "framework/graphics/directx/DirectX6ViewportHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ApplicationServices.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/ViewportDisplayModes.h"
#include "framework/graphics/ViewportEvent.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectX6ViewportGraphicHandle.h"
#include "framework/graphics/directx/DirectXViewportEventHandler.h"
#include "framework/graphics/directx/DirectXErrors.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/graphics/directx/WindowPortAssociations.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Ravo::Omk {

namespace {

// WindowStyle starts from one of the first two styles and adds the third. None contains
// WS_VISIBLE, so windows are made hidden and a change of style has to carry that bit over.
constexpr DWORD kBorderedStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU;
constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
constexpr DWORD kResizableStyle = WS_BORDER | WS_THICKFRAME;

static_assert(kBorderedStyle == 0x06880000 && kPopupStyle == 0x86080000 && kResizableStyle == 0x00840000);

constexpr DWORD kExclusiveLevel = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE;
static_assert(kExclusiveLevel == 0x13);

// Finds a usable display mode of a size and depth code.
class MyViewportDisplayModes : public ViewportDisplayModes {
public:
    MyViewportDisplayModes(Point size, std::uint32_t depth)
        : m_size(size)
        , m_depth(depth)
    {
    }

    // Size, depth code and the usable flag must agree. The first match answers false, as there is
    // nothing more to look for; Configure then reads found.
    bool Visit(Point const& size, PixelFormat const& format, std::uint32_t, bool usable) override
    {
        if (size == m_size && format.depthCode == m_depth && usable) {
            found = true;
            return false;
        }
        return true;
    }

    bool found = false;

private:
    Point m_size;
    std::uint32_t m_depth;
};

// The window's messages wait while the display settles.
void LetMessagesIn()
{
    MSG message;
    // Nothing is taken from the queue, but PeekMessage also delivers messages sent from other
    // threads, and that is the effect wanted here.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

// Clearing the pointer makes a second release do nothing, which the teardown paths rely on, since
// several of them release the same members.
template <class Interface>
void Release(Interface*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Context for a failed open: index 1 of 3 graphics gives "1:3". Two 32-bit numbers, the colon and
// the end mark take at most 22 characters.
String GraphicOpenContext(std::uint32_t n, std::uint32_t count)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lu:%u", static_cast<unsigned long>(n), count);
    return String(text);
}

}

DirectX6ViewportHandle::DirectX6ViewportHandle(DirectX6GraphicEngine* engine)
    : DirectXViewportHandle(engine)
    , m_engine(engine)
{
}

// Only the lists of pointers are emptied. Surfaces, DirectDraw, window and graphics are given back
// by Close, not here.
DirectX6ViewportHandle::~DirectX6ViewportHandle()
{
    m_graphics.clear();
    m_alternateGraphics.clear();
}

// A bordered window with caption and resizing gets 0x06880000 | 0x00C00000 | 0x00840000 =
// 0x06CC0000. Caption and resizing are added to a popup in the same way.
DWORD DirectX6ViewportHandle::WindowStyle(bool bordered, bool caption, bool resizable)
{
    DWORD style = bordered ? kBorderedStyle : kPopupStyle;
    if (caption)
        style |= WS_CAPTION;
    if (resizable)
        style |= kResizableStyle;
    return style;
}

// Demands the whole set-up: primary surface, clipper, live window with the own handler, and a
// usable graphic in each slot. One lost surface is enough to make the viewport invalid, so callers
// that present try a restore first.
bool DirectX6ViewportHandle::IsValid() const
{
    if (!m_directDraw || !m_front || !m_clipper)
        return false;
    if (m_graphics.empty() || m_graphics.size() != m_alternateGraphics.size())
        return false;
    DirectXWindow const* window = GetDirectXWindow();
    if (!window || !m_ownHandler || !IsWindow(window->Handle()))
        return false;
    return std::all_of(m_graphics.begin(), m_graphics.end(),
        [](DirectX6ViewportGraphicHandle const* graphic) { return graphic && graphic->IsValid(); });
}

// Empty slots are skipped, and the loop is bounded by the list as well as the count, because the
// list can be shorter, as it is after CloseGraphics.
bool DirectX6ViewportHandle::IsLost() const
{
    std::uint32_t const last = GetGraphicCount();
    for (std::uint32_t n = 0; n <= last && n < m_graphics.size(); ++n) {
        if (m_graphics[n] && m_graphics[n]->IsLost())
            return true;
    }
    return false;
}

GraphicHandle* DirectX6ViewportHandle::GetGraphic(std::uint32_t index, bool alternate)
{
    if (index > GetGraphicCount())
        return ReportFailureNull(GraphicSystemError::kGraphicIndexTooHigh, IndexContext(index));
    // The plain list keeps each graphic at its place in the chain; Flip turns the alternate list,
    // so the same index there can name another graphic.
    auto const& graphics = alternate ? m_alternateGraphics : m_graphics;
    return index < graphics.size() ? graphics[index] : nullptr;
}

DirectX6ViewportGraphicHandle* DirectX6ViewportHandle::Slot(std::uint32_t index) const
{
    return index < m_graphics.size() ? m_graphics[index] : nullptr;
}

// Puts the graphic in both lists, which grow when needed and do not shrink here. With a graphic
// count of 1 and index 3, both get at least 4 slots, the new ones empty.
void DirectX6ViewportHandle::FillSlot(std::uint32_t index, DirectX6ViewportGraphicHandle* graphic)
{
    std::size_t const size = std::max<std::size_t>(std::size_t(GetGraphicCount()) + 1, std::size_t(index) + 1);
    if (m_graphics.size() < size)
        m_graphics.resize(size, nullptr);
    if (m_alternateGraphics.size() < size)
        m_alternateGraphics.resize(size, nullptr);
    m_graphics[index] = graphic;
    m_alternateGraphics[index] = graphic;
}

// The entries are set to null rather than erased, so the other graphics keep their indices.
void DirectX6ViewportHandle::ForgetGraphic(DirectX6ViewportGraphicHandle const* graphic)
{
    std::replace(m_graphics.begin(), m_graphics.end(), const_cast<DirectX6ViewportGraphicHandle*>(graphic),
        static_cast<DirectX6ViewportGraphicHandle*>(nullptr));
    std::replace(m_alternateGraphics.begin(), m_alternateGraphics.end(),
        const_cast<DirectX6ViewportGraphicHandle*>(graphic), static_cast<DirectX6ViewportGraphicHandle*>(nullptr));
}

void DirectX6ViewportHandle::OnActivate(WORD state, bool minimised, LPARAM otherWindow)
{
    // WA_ACTIVE and WA_CLICKACTIVE both count as active; only WA_INACTIVE gives false.
    ActivateViewportEvent event(state != WA_INACTIVE);
    NotifyViewports(event);
}

bool DirectX6ViewportHandle::OnClose()
{
    CloseViewportEvent event;
    NotifyViewports(event);
    // The viewports see the event before this is read, so one of them can refuse the close by
    // changing allow.
    return event.allow;
}

void DirectX6ViewportHandle::OnDestroy()
{
    ClosedViewportEvent event;
    NotifyViewports(event);
    // The engine's own window is only borrowed, so its port association is left alone.
    if (DirectXWindow const* window = GetDirectXWindow(); window && window != m_engine->Window())
        DissociatePort(*window);
    // Has to come before ReleaseDirectDraw, because RestoreDisplayMode is called on that object.
    if (m_modeChanged)
        LeaveDisplayMode(false);
    ReleaseSurfaces();
    ReleaseDirectDraw();
}

void DirectX6ViewportHandle::OnDisplayChange()
{
    // Only marked here; the surfaces are not remade while the message is being handled.
    m_engine->SetRestorePending(true);
}

// The surfaces stay as they are. Graphic 0 draws on the primary surface, which spans the screen,
// so its origin has to follow the window or drawing would land at the old place. The stored
// position is also what ApplyWindowSettings compares with later.
void DirectX6ViewportHandle::OnMove(int x, int y)
{
    Settings().position = Point(x, y);
    if (DirectX6ViewportGraphicHandle* front = Slot(0))
        front->SetOrigin(x, y);
}

bool DirectX6ViewportHandle::OnPaint()
{
    DirectXWindow const* window = GetDirectXWindow();
    HWND const handle = window ? window->Handle() : nullptr;
    PAINTSTRUCT paint {};
    // BeginPaint also marks the area as painted. Once it succeeds, each path below reaches
    // EndPaint, even for an empty rectangle.
    if (!BeginPaint(handle, &paint))
        return false;
    Rect const painted(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
    if (painted.HasArea()) {
        if (IsValid()) {
            PaintViewportEvent event(painted);
            NotifyViewports(event);
            // When no viewport sets done, the exposed part is filled with pixel 0. Slot(0) cannot
            // be null here, since IsValid has checked each slot.
            if (!event.done)
                Slot(0)->DoRectangle(&painted, 0, true, kRasterOpCopy);
        } else {
            // Nothing can be drawn without valid surfaces. RestorePrimary invalidates the window
            // when it succeeds, so the painting is asked for again.
            m_engine->SetRestorePending(true);
        }
    }
    return EndPaint(handle, &paint) != FALSE;
}

void DirectX6ViewportHandle::OnShowWindow(bool shown)
{
    if (shown)
        m_engine->SetRestorePending(true);
}

// Only the kind of change matters: width and height are not stored, and the surfaces keep the
// configured size.
void DirectX6ViewportHandle::OnSize(WPARAM kind, WORD width, WORD height)
{
    switch (kind) {
    case SIZE_MINIMIZED:
        // Restore refuses a minimised window, so a pending request is withdrawn until
        // SIZE_RESTORED or SIZE_MAXIMIZED sets it again.
        m_engine->SetRestorePending(false);
        break;
    case SIZE_RESTORED:
    case SIZE_MAXIMIZED:
        m_engine->SetRestorePending(true);
        break;
    // Windows sends this to popup windows when some other window changes, so it counts only if
    // this window is visible.
    case SIZE_MAXSHOW: {
        DirectXWindow const* window = GetDirectXWindow();
        if (window && (GetWindowLongA(window->Handle(), GWL_STYLE) & WS_VISIBLE) != 0)
            m_engine->SetRestorePending(true);
        break;
    }
    default:
        break;
    }
}

// Returns a window the caller owns, or null with everything undone. It does not call SetWindow,
// and the window is still hidden, so the caller does both steps.
DirectXWindow* DirectX6ViewportHandle::CreateWindow(bool attachHandlers)
{
    // Held by a unique_ptr until the last step has succeeded, so a failed creation or port
    // association deletes the object.
    auto window = std::make_unique<DirectXWindow>();
    // Attached before Create, so that the messages Windows sends during creation already reach the
    // handlers.
    if (attachHandlers)
        AttachEventHandlers(window.get());
    ViewportSettings const& settings = *GetSettings();
    DWORD const style = WindowStyle(settings.bordered, settings.caption, settings.resizable);
    if (window->Create(settings.title, settings.position, settings.size, settings.clientPosition, settings.clientSize, 0,
            style, nullptr, nullptr, false, false)) {
        if (AssociatePort(*window))
            return window.release();
        window->Destroy();
    }
    DetachEventHandlers(window.get());
    return nullptr;
}

// Null stands for the current window, which is then also unset. For a window passed in, the caller
// must already have replaced or cleared the current one, as the object may be deleted here.
void DirectX6ViewportHandle::DestroyWindow(DirectXWindow* window)
{
    if (!window) {
        window = GetDirectXWindow();
        SetWindow(nullptr);
        if (!window)
            return;
    }
    DetachEventHandlers(window);
    // The engine's window outlives the viewport: it is hidden and marked free for the next
    // viewport that goes full screen, not destroyed.
    if (window == m_engine->Window()) {
        ShowWindow(window->Handle(), SW_HIDE);
        m_engine->SetWindowTaken(false);
        return;
    }
    if (window->Handle()) {
        // Done while the handle still exists, because the association is looked up by handle.
        DissociatePort(*window);
        window->Destroy();
    }
    delete window;
}

bool DirectX6ViewportHandle::AssociatePort(DirectXWindow const& window)
{
    WindowPortAssociations* ports = WindowPortAssociations::Installed();
    // Having no association table installed counts as success, so windows can be made without one.
    return !ports || ports->Associate(window.Handle());
}

void DirectX6ViewportHandle::DissociatePort(DirectXWindow const& window)
{
    if (WindowPortAssociations* ports = WindowPortAssociations::Installed())
        ports->Dissociate(window.Handle());
}

// The own handler is made at the first call and kept until Close; later windows get the same one.
// Its handle is set again each time because DetachEventHandlers clears it.
void DirectX6ViewportHandle::AttachEventHandlers(DirectXWindow* window)
{
    if (!m_ownHandler) {
        m_ownHandler = new DirectX6ViewportEventHandler;
        m_ownHandler->SetHandle(this);
        AddEventHandler(m_ownHandler);
    }
    for (DirectXViewportEventHandler* handler : EventHandlers()) {
        if (auto* own = dynamic_cast<DirectX6ViewportEventHandler*>(handler))
            own->SetHandle(this);
        window->AddEventHandler(handler);
    }
}

void DirectX6ViewportHandle::DetachEventHandlers(DirectXWindow* window)
{
    // The own handler tells which window the handlers are on. A call for a different window
    // changes nothing, so the cleanup paths may call this without checking first.
    if (!m_ownHandler || m_ownHandler->Window() != window)
        return;
    for (DirectXViewportEventHandler* handler : EventHandlers()) {
        if (auto* own = dynamic_cast<DirectX6ViewportEventHandler*>(handler))
            own->SetHandle(nullptr);
        window->RemoveEventHandler(handler);
    }
}

// The order matters: the display mode needs DirectDraw, the surfaces go before the object that
// made them, and the own handler is deleted only after DestroyWindow has used it to detach.
void DirectX6ViewportHandle::Close()
{
    if (m_modeChanged)
        LeaveDisplayMode(false);
    ReleaseSurfaces();
    ReleaseDirectDraw();
    DestroyWindow(nullptr);
    if (DirectX6ViewportEventHandler* own = m_ownHandler) {
        m_ownHandler = nullptr;
        delete own;
    }
    CloseGraphics();
}

// Works from the last slot to the first. Each graphic loses its surface, front mark and viewport
// before the graphic system closes it, so it has no way back to this viewport by then.
void DirectX6ViewportHandle::CloseGraphics()
{
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    while (!m_graphics.empty()) {
        DirectX6ViewportGraphicHandle* graphic = m_graphics.back();
        m_graphics.pop_back();
        if (!graphic)
            continue;
        graphic->TakeSurface(nullptr);
        graphic->SetFront(false);
        graphic->Detach();
        // The slot in the plain list is already popped; this clears the entry in the alternate
        // list, which Flip may have moved to another index.
        ForgetGraphic(graphic);
        if (system)
            system->Close(graphic, nullptr);
    }
    m_graphics.clear();
    m_alternateGraphics.clear();
}


void DirectX6ViewportHandle::ReleaseDirectDraw()
{
    Release(m_directDraw4);
    Release(m_directDraw);
    // The cooperative level belongs to the object just released. Configure reads this flag to
    // decide whether the engine's window has to be taken again.
    m_exclusive = false;
}

bool DirectX6ViewportHandle::EnumerateDisplayModes(ViewportDisplayModes& visitor)
{
    // Asks the engine and not the own DirectDraw object, since Configure needs the modes before
    // that object exists.
    return m_engine->EnumerateDisplayModes(visitor);
}

// Brings the viewport from its current state to the wanted settings. The checks work on a copy and
// come first, so settings refused by them leave the stored ones unchanged; a failure further down
// can leave part of the new settings stored.
bool DirectX6ViewportHandle::Configure(ViewportSettings const* settings)
{
    if (!settings)
        return false;
    // A window without DirectDraw remains when an earlier attempt stopped between SetWindow and
    // InitDirectDraw. It is dropped so that the branch for a new window runs below.
    if (GetDirectXWindow() && !m_directDraw4)
        DestroyWindow(nullptr);

    ViewportSettings wanted = *settings;
    bool modeKnown = false;
    if (wanted.fullScreen) {
        wanted.position = Point(0, 0);
        wanted.clientPosition = true;
        wanted.clientSize = true;
        wanted.resizable = false;
        wanted.caption = false;
        wanted.bordered = false;
        // With depth and colour model both given, the current display mode need not be asked for.
        modeKnown = wanted.depth != 0 && wanted.colourModel != 0;
    } else {
        // A window takes the depth of the display, so a depth the caller gave is dropped and read
        // from the current mode below.
        wanted.depth = 0;
    }
    if (!modeKnown) {
        IDirectDraw4* directDraw = m_directDraw4 ? m_directDraw4 : m_engine->GetDirectDraw();
        if (!directDraw)
            return false;
        DDSURFACEDESC2 mode {};
        mode.dwSize = sizeof mode;
        if (HRESULT const result = directDraw->GetDisplayMode(&mode); FAILED(result))
            return ReportDirectXError(result);
        if (wanted.depth == 0)
            wanted.depth = DepthFromBitsPerPixel(mode.ddpfPixelFormat.dwRGBBitCount);
        if (wanted.depth == 0)
            return false;
        if (wanted.colourModel == 0) {
            if ((mode.ddpfPixelFormat.dwFlags & DDPF_RGB) == 0)
                return false;
            wanted.colourModel = kRGBColourModel;
        }
        // Turns a position or size of the whole window into that of its client area, the only form
        // stored. If the frame for 640x480 comes back as (-4, -23, 644, 484), position (100, 100)
        // becomes (104, 123) and the size becomes 1280 - 648 = 632 by 960 - 507 = 453.
        if (!wanted.clientPosition || !wanted.clientSize) {
            RECT frame { 0, 0, wanted.size.x, wanted.size.y };
            if (!AdjustWindowRectEx(&frame, WindowStyle(wanted.bordered, wanted.caption, wanted.resizable), FALSE, 0))
                return false;
            if (!wanted.clientPosition)
                wanted.position = Point(wanted.position.x - frame.left, wanted.position.y - frame.top);
            if (!wanted.clientSize) {
                wanted.size = Point(2 * wanted.size.x - (frame.right - frame.left),
                    2 * wanted.size.y - (frame.bottom - frame.top));
            }
            wanted.clientPosition = true;
            wanted.clientSize = true;
        }
    }

    // A size of zero passes; the back graphics then simply get no surface.
    if (wanted.size.x < 0 || wanted.size.y < 0 || wanted.colourModel != kRGBColourModel)
        return false;
    if (wanted.flipChain && wanted.backSurfaceCount == 0)
        return false;
    if (wanted.fullScreen) {
        MyViewportDisplayModes modes(wanted.size, wanted.depth);
        if (!EnumerateDisplayModes(modes) || !modes.found)
            return false;
    }

    // A copy, because the stored settings change below while the full-screen branch still has to
    // compare with the old ones.
    ViewportSettings const old = Settings();
    // The primary surface made without flipping cannot be kept; releasing it lets RestorePrimary
    // build a new one.
    if (wanted.flipChain && !old.flipChain)
        ReleaseSurfaces();
    Settings().flipChain = wanted.flipChain;
    Settings().presentMode = wanted.presentMode;

    // One slot for the front and one for each back surface: 2 back surfaces give slots 0, 1 and 2.
    // The first call comes through here even with no back surface, as the empty list has size 0
    // and not 1.
    if (m_graphics.size() != std::size_t(wanted.backSurfaceCount) + 1) {
        ReleaseSurfaces();
        CloseGraphics();
        Settings().backSurfaceCount = wanted.backSurfaceCount;
        m_graphics.assign(std::size_t(wanted.backSurfaceCount) + 1, nullptr);
        m_alternateGraphics.assign(std::size_t(wanted.backSurfaceCount) + 1, nullptr);
        if (!OpenGraphics())
            return false;
    }

    // Title, depth and the full-screen flag are left out, because the branches below store them at
    // other moments.
    auto storeGeometry = [this](ViewportSettings const& from) {
        ViewportSettings& to = Settings();
        to.position = from.position;
        to.clientPosition = from.clientPosition;
        to.size = from.size;
        to.clientSize = from.clientSize;
        to.bordered = from.bordered;
        to.caption = from.caption;
        to.resizable = from.resizable;
    };

    if (wanted.fullScreen) {
        // Surfaces made for another size, depth or colour model are useless, so any of these
        // changes releases them and sets the mode again.
        bool const changed = !old.fullScreen || wanted.size != old.size || wanted.depth != old.depth
            || wanted.colourModel != old.colourModel;
        if (changed) {
            storeGeometry(wanted);
            Settings().fullScreen = true;
            Settings().depth = wanted.depth;
            Settings().colourModel = wanted.colourModel;
            ReleaseSurfaces();
        }
        // TakeEngineWindow sizes the window from the stored settings, so the geometry has to be
        // stored by now.
        if (!m_exclusive && !TakeEngineWindow())
            return false;
        // Also needed with equal settings when the mode is not set at present. The refresh rate of
        // 0 leaves the choice to the driver.
        if (changed || !m_modeChanged) {
            if (!SetDisplayMode(DWORD(wanted.size.x), DWORD(wanted.size.y), BitsPerPixelFromDepth(wanted.depth), 0, 0))
                return false;
        }
        Settings().title = wanted.title;
        DirectXWindow const* window = GetDirectXWindow();
        if (!window || !SetWindowTextA(window->Handle(), wanted.title.CStr()))
            return false;
    } else {
        // Coming back from full screen: LeaveDisplayMode creates the new window from the stored
        // title and geometry, so both are stored first. ApplyWindowSettings below then compares
        // against these same values.
        if (m_modeChanged) {
            Settings().title = wanted.title;
            storeGeometry(wanted);
            if (!LeaveDisplayMode(true))
                return false;
        }
        if (GetDirectXWindow() || m_directDraw4) {
            if (!ApplyWindowSettings(wanted))
                return false;
        } else {
            Settings().title = wanted.title;
            storeGeometry(wanted);
            DirectXWindow* window = CreateWindow(true);
            if (!window)
                return false;
            SetWindow(window);
            // DirectDraw comes up while the window is still hidden; it is shown only once that has
            // worked.
            if (!InitDirectDraw())
                return false;
            HWND const handle = window->Handle();
            if (!handle)
                return false;
            ShowWindow(handle, SW_SHOW);
            UpdateWindow(handle);
            SetForegroundWindow(handle);
        }
    }

    // LeaveDisplayMode or a resize in ApplyWindowSettings may already have made the primary
    // surface; it is made here only when they have not.
    if (!m_front && !RestorePrimary())
        return false;
    Settings().verticalSync = wanted.verticalSync;
    // Sent after each successful call, whether or not a setting differs from before.
    ViewportStyleChangedEvent event;
    NotifyViewports(event);
    return true;
}

bool DirectX6ViewportHandle::OpenGraphics()
{
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    std::uint32_t const count = GetGraphicCount();
    for (std::uint32_t n = 0; n <= count; ++n) {
        GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
        criterion.viewport = this;
        criterion.graphicIndex = &n;
        // A successful Open is not enough: the new graphic must also have been put in its slot,
        // which is how this viewport finds it.
        if (!system || !system->Open(criterion, nullptr) || !Slot(n))
            return ReportFailure(GraphicSystemError::kViewportGraphicOpenFailed, GraphicOpenContext(n, count + 1));
    }
    return true;
}

// Moves the viewport onto the engine's window at the exclusive level. Surfaces and DirectDraw go
// first, since a new object is opened for that level; SetDisplayMode and RestorePrimary are left
// to the caller.
bool DirectX6ViewportHandle::TakeEngineWindow()
{
    ReleaseSurfaces();
    ReleaseDirectDraw();
    DirectXWindow* engineWindow = m_engine->Window();
    // One viewport at a time can hold the engine's window; the taken mark is cleared by
    // DestroyWindow or the failure paths below.
    if (!engineWindow || m_engine->IsWindowTaken())
        return false;
    DirectXWindow* previous = GetDirectXWindow();
    // The one set of handlers moves from window to window, so it leaves the previous one before it
    // is attached again.
    if (previous)
        DetachEventHandlers(previous);
    m_engine->SetWindowTaken(true);
    SetWindow(engineWindow);
    HWND const handle = engineWindow->Handle();
    if (!handle) {
        SetWindow(nullptr);
        m_engine->SetWindowTaken(false);
        return false;
    }
    ViewportSettings const& settings = *GetSettings();
    SetWindowLongA(handle, GWL_EXSTYLE, WS_EX_TOPMOST);
    SetWindowLongA(handle, GWL_STYLE, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // SWP_FRAMECHANGED makes Windows apply the styles just set; without it the old frame could
    // remain.
    SetWindowPos(handle, HWND_TOPMOST, 0, 0, settings.size.x, settings.size.y, SWP_FRAMECHANGED);
    ShowWindow(handle, SW_SHOW);
    UpdateWindow(handle);
    // Attached only now, so the move, size and show messages caused above do not reach OnMove,
    // OnSize or OnShowWindow.
    AttachEventHandlers(engineWindow);
    // The current window is already the engine's, so the previous one can be deleted without
    // leaving a dangling pointer.
    if (previous && previous != engineWindow)
        DestroyWindow(previous);
    // InitDirectDraw leaves the object at the normal level, so the exclusive level has to be asked
    // for separately.
    if (InitDirectDraw() && SetCooperativeLevel(kExclusiveLevel))
        return true;
    // Gives the engine's window back for other viewports. The previous window is already gone, so
    // the viewport then has no window.
    DetachEventHandlers(engineWindow);
    SetWindow(nullptr);
    m_engine->SetWindowTaken(false);
    return false;
}

// Changes the existing window in place, touching only what differs from the stored settings. The
// wanted position and size must already be those of the client area, as Configure prepares them.
bool DirectX6ViewportHandle::ApplyWindowSettings(ViewportSettings const& wanted)
{
    DirectXWindow const* window = GetDirectXWindow();
    HWND const handle = window ? window->Handle() : nullptr;
    if (!handle)
        return ReportFailure(DirectXEngineError::kNoWindowHandle);
    ViewportSettings& settings = Settings();
    if (wanted.bordered != settings.bordered || wanted.caption != settings.caption
        || wanted.resizable != settings.resizable) {
        settings.bordered = wanted.bordered;
        settings.caption = wanted.caption;
        settings.resizable = wanted.resizable;
        // WindowStyle does not include WS_VISIBLE, so the present state is carried over; otherwise
        // a shown window would lose the bit.
        DWORD const visible = DWORD(GetWindowLongA(handle, GWL_STYLE)) & WS_VISIBLE;
        SetWindowLongA(handle, GWL_STYLE, LONG_PTR(WindowStyle(wanted.bordered, wanted.caption, wanted.resizable) | visible));
        SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    if (wanted.position != settings.position || wanted.size != settings.size
        || wanted.clientPosition != settings.clientPosition || wanted.clientSize != settings.clientSize) {
        // Compared before the new size is stored, since the two are equal afterwards.
        bool const resized = wanted.size != settings.size;
        settings.position = wanted.position;
        settings.clientPosition = wanted.clientPosition;
        settings.size = wanted.size;
        settings.clientSize = wanted.clientSize;
        // The surfaces have the size of the client area, so a new size needs new ones, while a
        // mere move does not. RestorePrimary reads the size stored just above.
        if (resized) {
            ReleaseSurfaces();
            if (!RestorePrimary())
                return false;
        }
        // The reverse of the conversion in Configure: client position (104, 123) and size 632x453
        // with a frame of 4 at the sides and bottom and 23 at the top give a window at (100, 100)
        // of 640x480.
        RECT frame { wanted.position.x, wanted.position.y, wanted.position.x + wanted.size.x,
            wanted.position.y + wanted.size.y };
        DWORD const style = DWORD(GetWindowLongA(handle, GWL_STYLE));
        DWORD const extendedStyle = DWORD(GetWindowLongA(handle, GWL_EXSTYLE));
        // Viewport windows have no menu.
        if (!AdjustWindowRectEx(&frame, style, FALSE, extendedStyle))
            return false;
        if (!MoveWindow(handle, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE))
            return false;
    }
    settings.title = wanted.title;
    return SetWindowTextA(handle, wanted.title.CStr()) != FALSE;
}

// Opens the viewport's own DirectDraw at the normal level; with one already open it changes
// nothing. The engine's window is checked first because the cooperative level is set on that
// window, not on the viewport's.
bool DirectX6ViewportHandle::InitDirectDraw()
{
    if (m_directDraw4)
        return true;
    DirectXWindow const* engineWindow = m_engine->Window();
    if (!engineWindow)
        return false;
    if (!engineWindow->Handle())
        return ReportFailure(DirectXEngineError::kNoWindowHandle);
    m_directDraw4 = OpenDirectDraw(m_directDraw);
    if (!m_directDraw4)
        return false;
    return SetCooperativeLevel(DDSCL_NORMAL);
}

bool DirectX6ViewportHandle::SetCooperativeLevel(DWORD flags)
{
    if (!GetDirectXWindow())
        return ReportFailure(DirectXEngineError::kNoWindow);
    if (!m_directDraw4)
        return ReportFailure(GraphicSystemError::kViewportNotValid);
    DirectXWindow const* engineWindow = m_engine->Window();
    if (!engineWindow)
        return false;
    if (!engineWindow->Handle())
        return ReportFailure(DirectXEngineError::kNoWindowHandle);
    // The two levels exclude each other: normal drops the full-screen and exclusive bits, and
    // anything else gets both. kExclusiveLevel already has them and passes unchanged.
    if ((flags & DDSCL_NORMAL) != 0)
        flags &= ~(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    else
        flags |= DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
    if (HRESULT const result = m_directDraw4->SetCooperativeLevel(engineWindow->Handle(), flags); FAILED(result)) {
        ReportDirectXError(result);
        return ReportFailure(DirectXEngineError::kCooperativeLevelFailed);
    }
    // Set only after DirectDraw has agreed, so a refused change leaves the flag as it was.
    m_exclusive = (flags & DDSCL_NORMAL) == 0;
    LetMessagesIn();
    return true;
}

bool DirectX6ViewportHandle::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refreshRate, DWORD flags)
{
    if (!m_directDraw4)
        return ReportFailure(GraphicSystemError::kViewportNotValid);
    if (HRESULT const result = m_directDraw4->SetDisplayMode(width, height, bits, refreshRate, flags); FAILED(result)) {
        ReportDirectXError(result);
        ReportFailure(DirectXEngineError::kSetDisplayModeFailed);
        if (result == DDERR_INVALIDMODE)
            ReportFailure(GraphicSystemError::kDisplayModeFailed);
        return false;
    }
    // From here on the viewport owes the system its old display mode; Close, OnDestroy and
    // Configure check this flag and call LeaveDisplayMode.
    m_modeChanged = true;
    LetMessagesIn();
    return true;
}

// Gives the display its former mode back. With recreate the viewport goes on in a window of its
// own, made from the stored settings; without it the viewport ends up with no window.
bool DirectX6ViewportHandle::LeaveDisplayMode(bool recreate)
{
    if (!GetDirectXWindow())
        return ReportFailure(DirectXEngineError::kNoWindow);
    if (!m_directDraw4)
        return ReportFailure(DirectXEngineError::kNoDirectDraw);
    if (!m_modeChanged)
        return true;
    // Surfaces belong to the mode they were made in, so they go before it changes.
    ReleaseSurfaces();
    if (HRESULT const result = m_directDraw4->RestoreDisplayMode(); FAILED(result)) {
        ReportDirectXError(result);
        return ReportFailure(DirectXEngineError::kRestoreDisplayModeFailed);
    }
    m_modeChanged = false;
    LetMessagesIn();
    // The result is not looked at: DirectDraw is released straight afterwards, and the window path
    // opens a new object.
    SetCooperativeLevel(DDSCL_NORMAL);
    ReleaseDirectDraw();
    DirectXWindow* old = GetDirectXWindow();
    DetachEventHandlers(old);
    // The own window and its surfaces are made for a window, not for the display mode.
    Settings().fullScreen = false;
    DirectXWindow* window = nullptr;
    if (recreate) {
        // Made without handlers, which are attached once the window is shown, so messages from
        // creating and showing it do not touch the stored settings.
        window = CreateWindow(false);
        if (!window)
            return false;
        ShowWindow(window->Handle(), SW_SHOW);
        UpdateWindow(window->Handle());
        AttachEventHandlers(window);
    }
    // The current window is replaced before the old one goes, so it does not point to a deleted
    // object. If the old one is the engine's, DestroyWindow only hides it and gives it back.
    SetWindow(window);
    DestroyWindow(old);
    if (recreate && (!InitDirectDraw() || !RestorePrimary()))
        return false;
    return true;
}

// Makes the primary surface, its clipper and the surfaces of the graphics from the stored
// settings. An existing primary surface counts as done, so a caller that wants new surfaces must
// call ReleaseSurfaces first.
bool DirectX6ViewportHandle::RestorePrimary()
{
    if (!m_directDraw4)
        return ReportFailure(GraphicSystemError::kViewportNotValid);
    if (m_front)
        return true;
    ViewportSettings& settings = Settings();
    if (m_clipper || settings.size.x < 0 || settings.size.y < 0)
        return false;
    // The viewports get a pair of events: this one before the work and one after it whose second
    // value is the result. Each exit below sends the second, either through fail or at the end.
    RestoreViewportEvent before(true, true);
    NotifyViewports(before);

    // Releases whatever has been made so far. A clipper left behind would make the next attempt
    // stop at the check above.
    auto fail = [this] {
        ReleaseSurfaces();
        RestoreViewportEvent after(false, false);
        NotifyViewports(after);
        return false;
    };

    DDSURFACEDESC2 description {};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    // A chain is tried whenever a full-screen viewport has back surfaces, even if flipping was not
    // asked for.
    bool const chain = settings.fullScreen && settings.backSurfaceCount > 0 && settings.size.x > 0 && settings.size.y > 0;
    if (chain) {
        description.dwFlags |= DDSD_BACKBUFFERCOUNT;
        description.dwBackBufferCount = settings.backSurfaceCount;
        description.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    }
    if (HRESULT const result = m_directDraw4->CreateSurface(&description, &m_front, nullptr); FAILED(result)) {
        m_front = nullptr;
        ReportDirectXError(result);
        // Without exclusive mode a second try is pointless. Missing flip hardware ends the attempt
        // only where a full-screen flip chain was asked for; otherwise a plain primary surface
        // will do.
        if (result == DDERR_NOEXCLUSIVEMODE || (result == DDERR_NOFLIPHW && settings.fullScreen && settings.flipChain))
            return fail();
        description.dwFlags = DDSD_CAPS;
        description.dwBackBufferCount = 0;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (HRESULT const again = m_directDraw4->CreateSurface(&description, &m_front, nullptr); FAILED(again)) {
            m_front = nullptr;
            ReportDirectXError(again);
            return fail();
        }
    }
    void* old = nullptr;
    if (FAILED(m_front->QueryInterface(IID_IDirectDrawSurface, &old)))
        return fail();
    // A second reference to the same surface through the older interface, which ReleaseSurfaces
    // has to release as well.
    m_frontOld = static_cast<IDirectDrawSurface*>(old);
    DDSURFACEDESC2 read {};
    read.dwSize = sizeof read;
    if (HRESULT const result = m_front->GetSurfaceDesc(&read); FAILED(result)) {
        ReportDirectXError(result);
        return fail();
    }
    // DirectDraw granted a chain, so flipping is available even if the settings did not ask for
    // it.
    if ((read.ddsCaps.dwCaps & DDSCAPS_FLIP) != 0)
        settings.flipChain = true;
    std::uint32_t const depth = DepthFromBitsPerPixel(read.ddpfPixelFormat.dwRGBBitCount);
    if (depth == 0)
        return fail();
    // The surface decides, not the request: after a change of display mode this differs from the
    // stored depth, and Restore notices the difference.
    settings.depth = depth;
    SetPixelFormat(PixelFormatOf(read.ddpfPixelFormat));
    if ((read.ddpfPixelFormat.dwFlags & DDPF_RGB) == 0)
        return fail();
    settings.colourModel = kRGBColourModel;
    // With a clipper on the window, blits to the screen-wide primary surface reach only the
    // visible part of that window.
    if (HRESULT const result = m_directDraw4->CreateClipper(0, &m_clipper, nullptr); FAILED(result)) {
        m_clipper = nullptr;
        ReportDirectXError(result);
        return fail();
    }
    DirectXWindow const* window = GetDirectXWindow();
    HWND const handle = window ? window->Handle() : nullptr;
    if (!handle) {
        ReportFailure(DirectXEngineError::kNoWindowHandle);
        return fail();
    }
    if (HRESULT const result = m_clipper->SetHWnd(0, handle); FAILED(result)) {
        ReportDirectXError(result);
        return fail();
    }
    if (HRESULT const result = m_front->SetClipper(m_clipper); FAILED(result)) {
        ReportDirectXError(result);
        return fail();
    }
    // Slot 0 comes first, since a back graphic without a surface copies its format from there.
    for (std::uint32_t n = 0; n <= settings.backSurfaceCount && n < m_graphics.size(); ++n) {
        if (m_graphics[n] && !CreateGraphicSurface(n))
            return fail();
    }
    if (settings.presentMode == kPresentFlip && !settings.flipChain) {
        settings.presentMode = kPresentCopy;
        return fail();
    }
    // Asks for a WM_PAINT without erasing, so OnPaint has the viewports draw the new surface.
    InvalidateRect(handle, nullptr, FALSE);
    m_engine->RestoreLost();
    RestoreViewportEvent after(false, true);
    NotifyViewports(after);
    return true;
}

// Gives slot n its surface: the primary one, a link of the flip chain or an off-screen one. The
// slot must be filled and have no surface yet.
bool DirectX6ViewportHandle::CreateGraphicSurface(std::uint32_t n)
{
    if (!m_directDraw4 || !m_front)
        return ReportFailure(GraphicSystemError::kViewportNotValid);
    ViewportSettings const& settings = *GetSettings();
    if (n > settings.backSurfaceCount)
        return ReportFailure(GraphicSystemError::kGraphicIndexTooHigh, IndexContext(n));
    DirectX6ViewportGraphicHandle* graphic = Slot(n);
    if (!graphic)
        return ReportFailure(GraphicSystemError::kNoSuchGraphic, IndexContext(n));
    if (graphic->GetSurface())
        return ReportFailure(GraphicSystemError::kSurfaceExists);

    std::uint32_t const width = std::uint32_t(std::max(settings.size.x, 0));
    std::uint32_t const height = std::uint32_t(std::max(settings.size.y, 0));
    // Memory kind and format are passed back unchanged for now; ReadSurfaceDescription replaces
    // them once there is a surface.
    graphic->Describe(width, height, settings.colourModel, graphic->Memory(), graphic->Format());
    graphic->SetPixels(nullptr, 0);
    graphic->SetReadOnly(false);
    graphic->SetGenericOnly(0);

    IDirectDrawSurface4* surface = nullptr;
    bool const alongChain = settings.fullScreen && settings.flipChain;
    if (n == 0) {
        // Graphic 0 is the front in every mode: a window shows nothing else.
        m_front->AddRef();
        surface = m_front;
    } else if (alongChain) {
        surface = m_front;
        surface->AddRef();
        // Walks n links along the chain. GetAttachedSurface adds a reference to what it returns,
        // so the one being left is released at each step. The chain is a ring: with one back
        // surface, n = 2 arrives at the front again, which counts as failure.
        for (std::uint32_t step = 0; step < n; ++step) {
            DDSCAPS2 caps {};
            caps.dwCaps = DDSCAPS_FLIP;
            IDirectDrawSurface4* next = nullptr;
            HRESULT const result = surface->GetAttachedSurface(&caps, &next);
            surface->Release();
            if (FAILED(result) || next == m_front) {
                if (next)
                    next->Release();
                return false;
            }
            surface = next;
        }
    } else if (width > 0 && height > 0) {
        DDSURFACEDESC2 description {};
        description.dwSize = sizeof description;
        description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        description.dwWidth = width;
        description.dwHeight = height;
        if (HRESULT const result = m_directDraw4->CreateSurface(&description, &surface, nullptr); FAILED(result))
            return ReportDirectXError(result);
    }
    graphic->TakeSurface(surface);
    graphic->SetFront(surface == m_front);
    if (n == 0) {
        // The front spans the screen: graphic 0 addresses the client area on it.
        POINT client { 0, 0 };
        // With the client area at (104, 123) on the screen, that becomes the origin of graphic 0.
        // In full screen it stays at (0, 0).
        if (DirectXWindow const* window = GetDirectXWindow(); window && !settings.fullScreen)
            ClientToScreen(window->Handle(), &client);
        graphic->SetOrigin(client.x, client.y);
    }
    if (surface) {
        if (!graphic->ReadSurfaceDescription())
            return false;
    } else if (DirectX6ViewportGraphicHandle const* front = Slot(0); front && front != graphic) {
        graphic->Describe(width, height, settings.colourModel, front->Memory(), front->Format());
    }
    graphic->AnnounceRestored();
    return true;
}

// Takes the surfaces from the graphics, last slot first, then drops the clipper and the primary
// surface. The graphics stay in their slots for the next RestorePrimary, and a second call finds
// nothing to do.
void DirectX6ViewportHandle::ReleaseSurfaces()
{
    for (auto slot = m_graphics.rbegin(); slot != m_graphics.rend(); ++slot) {
        if (*slot) {
            (*slot)->TakeSurface(nullptr);
            (*slot)->SetFront(false);
        }
    }
    if (m_clipper) {
        // The surface holds a reference to its clipper, so it is detached before the viewport
        // gives up its own.
        if (m_front)
            m_front->SetClipper(nullptr);
        Release(m_clipper);
    }
    Release(m_front);
    Release(m_frontOld);
}

// Index 1 is the picture to show next after each flip too, because a flip exchanges what the
// graphics hold and not their places in the plain list.
void DirectX6ViewportHandle::Update()
{
    switch (GetPresentMode()) {
    case kPresentCopy:
        CopyToScreen(1, false);
        break;
    case kPresentFlip:
        Flip(1, false);
        break;
    default:
        break;
    }
}

// Differs from GetGraphic in that an empty slot is reported as well, so a null here has already
// been explained to the caller.
DirectX6ViewportGraphicHandle* DirectX6ViewportHandle::AtIndex(std::uint32_t index, bool alternate)
{
    if (index > GetGraphicCount())
        return ReportFailureNull(GraphicSystemError::kGraphicIndexTooHigh, IndexContext(index));
    auto const& graphics = alternate ? m_alternateGraphics : m_graphics;
    DirectX6ViewportGraphicHandle* graphic = index < graphics.size() ? graphics[index] : nullptr;
    if (!graphic)
        return ReportFailureNull(GraphicSystemError::kNoSuchGraphic, IndexContext(index));
    return graphic;
}

// Searches the plain list only, so a graphic picked from the alternate list is also turned into
// its place in the chain; -1 when it has none.
int DirectX6ViewportHandle::IndexOf(GraphicHandle const* graphic) const
{
    auto const found = std::find(m_graphics.begin(), m_graphics.end(), graphic);
    return found == m_graphics.end() ? -1 : int(found - m_graphics.begin());
}

bool DirectX6ViewportHandle::Flip(std::uint32_t index, bool alternate)
{
    DirectX6ViewportGraphicHandle* graphic = AtIndex(index, alternate);
    return graphic && Flip(graphic);
}

bool DirectX6ViewportHandle::CopyToScreen(std::uint32_t index, bool alternate)
{
    DirectX6ViewportGraphicHandle* graphic = AtIndex(index, alternate);
    return graphic && CopyToScreen(graphic);
}

void DirectX6ViewportHandle::RestoreBeforePresenting()
{
    // A loss that no window message followed (another program took the display) is
    // found here; a window that cannot be restored now waits for its messages.
    if (IsLost() && !m_engine->RestoreLost())
        m_engine->SetRestorePending(true);
}

bool DirectX6ViewportHandle::Flip(GraphicHandle const* graphic)
{
    if (!dynamic_cast<DirectX6ViewportGraphicHandle const*>(graphic))
        return ReportFailure(GraphicSystemError::kNotViewportGraphic);
    // Must come before the IsValid check, which fails while a surface is lost.
    RestoreBeforePresenting();
    if (!IsValid())
        return ReportFailure(GraphicSystemError::kViewportNotValid);
    if (!HasFlipChain())
        return ReportFailure(GraphicSystemError::kNoFlipChain);
    std::uint32_t const count = GetGraphicCount();
    // The whole chain is checked, not just the graphic to show, because a flip gives other
    // surfaces to the rest too, and a locked one must not change under its holder.
    for (std::uint32_t n = 0; n <= count; ++n) {
        DirectX6ViewportGraphicHandle const* each = Slot(n);
        if (!each)
            return ReportFailure(GraphicSystemError::kNoSuchGraphic, IndexContext(n));
        if (!each->GetSurface())
            return ReportFailure(GraphicSystemError::kNoSurface, IndexContext(n));
        if (each->IsLocked())
            return ReportFailure(GraphicSystemError::kFlipWhileLocked, IndexContext(n));
    }
    int const j = IndexOf(graphic);
    if (j < 0)
        return false;
    // Graphic 0 is already on the screen.
    if (j == 0)
        return true;
    if (IsFullscreen()) {
        // Null means the next surface of the chain, which is graphic 1; for a later one DirectDraw
        // is told the surface.
        IDirectDrawSurface4* target = j == 1 ? nullptr : m_graphics[std::size_t(j)]->GetSurface();
        DWORD const wait = GetVerticalSync() ? DDFLIP_WAIT : DDFLIP_NOVSYNC;
        if (HRESULT const result = m_front->Flip(target, wait); FAILED(result))
            return ReportDirectXError(result);
    } else {
        // A window shows graphic 0 only: the picture is copied there, and the back
        // graphics take each other's surfaces so that the next one is drawn into.
        if (!PresentByCopy(m_graphics[std::size_t(j)]))
            return false;
        // Each turn moves the surfaces one graphic down. With A, B, C in graphics 1 to 3, one turn
        // gives B, C, A and two give C, A, B. The pointers only change places, so no reference is
        // gained or lost.
        for (int turn = 0; turn < j; ++turn) {
            IDirectDrawSurface4* first = m_graphics[1]->m_surface;
            for (std::uint32_t k = 1; k < count; ++k)
                m_graphics[k]->m_surface = m_graphics[k + 1]->m_surface;
            m_graphics[count]->m_surface = first;
        }
    }
    // Each turn moves the last entry to the front: 0, 1, 2 becomes 2, 0, 1. The plain list is not
    // turned.
    for (int turn = 0; turn < j; ++turn)
        std::rotate(m_alternateGraphics.rbegin(), m_alternateGraphics.rbegin() + 1, m_alternateGraphics.rend());
    return true;
}

// Needs no flip chain, and unlike Flip it leaves the surfaces and both lists as they are, so the
// picture can be drawn on and shown again.
bool DirectX6ViewportHandle::CopyToScreen(GraphicHandle const* graphic)
{
    if (!dynamic_cast<DirectX6ViewportGraphicHandle const*>(graphic))
        return ReportFailure(GraphicSystemError::kNotViewportGraphic);
    RestoreBeforePresenting();
    if (!IsValid())
        return ReportFailure(GraphicSystemError::kViewportNotValid);
    int const i = IndexOf(graphic);
    if (i < 0)
        return false;
    if (i == 0)
        return true;
    return PresentByCopy(m_graphics[std::size_t(i)]);
}

bool DirectX6ViewportHandle::PresentByCopy(DirectX6ViewportGraphicHandle* graphic)
{
    DirectX6ViewportGraphicHandle* front = Slot(0);
    if (!front || !front->GetSurface())
        return ReportFailure(GraphicSystemError::kNoSurface, IndexContext(0));
    // Waits for the start of the next blank unless one is running. A failed query also answers
    // false and leads to the wait.
    if (GetVerticalSync() && !IsInVerticalBlank())
        WaitForVerticalBlank(true);
    // The point is relative to the client area, since graphic 0 carries the window's place as its
    // origin. The whole picture is copied without stretching.
    Point const origin(0, 0);
    Rect const whole(0, 0, std::int32_t(graphic->Width()), std::int32_t(graphic->Height()));
    return front->DoBlit(&origin, graphic, &whole, kRasterOpCopy);
}

bool DirectX6ViewportHandle::IsInVerticalBlank() const
{
    if (!GetDirectXWindow())
        return ReportFailure(DirectXEngineError::kNoWindow);
    if (!m_directDraw4)
        return ReportFailure(DirectXEngineError::kNoDirectDraw);
    BOOL inBlank = FALSE;
    if (HRESULT const result = m_directDraw4->GetVerticalBlankStatus(&inBlank); FAILED(result))
        return ReportDirectXError(result);
    return inBlank != FALSE;
}

bool DirectX6ViewportHandle::WaitForVerticalBlank(bool atBegin)
{
    if (!GetDirectXWindow())
        return ReportFailure(DirectXEngineError::kNoWindow);
    if (!m_directDraw4)
        return ReportFailure(DirectXEngineError::kNoDirectDraw);
    // The first flag returns when the blank starts, the second when it ends and the picture is
    // being drawn again.
    DWORD const flags = atBegin ? DDWAITVB_BLOCKBEGIN : DDWAITVB_BLOCKEND;
    if (HRESULT const result = m_directDraw4->WaitForVerticalBlank(flags, nullptr); FAILED(result))
        return ReportDirectXError(result);
    return true;
}

bool DirectX6ViewportHandle::Restore()
{
    DirectXWindow const* window = GetDirectXWindow();
    if (!window)
        return ReportFailure(DirectXEngineError::kNoWindow);
    if (!m_directDraw4)
        return ReportFailure(DirectXEngineError::kNoDirectDraw);
    HWND const handle = window->Handle();
    // A hidden or minimised window is no reported error: OnShowWindow and OnSize ask for a restore
    // when it appears again.
    if (!IsWindow(handle) || !IsWindowVisible(handle) || IsIconic(handle))
        return false;
    if (!IsLost())
        return true;
    // RestorePrimary may store another depth, flip chain or present mode. The copy shows whether
    // it did, so the viewports hear of a style change only then.
    ViewportSettings const before = Settings();
    // The surfaces are made anew instead of being restored one by one, which also works when the
    // display mode has changed.
    ReleaseSurfaces();
    bool const restored = RestorePrimary();
    if (!(Settings() == before)) {
        ViewportStyleChangedEvent event;
        NotifyViewports(event);
    }
    return restored;
}

// The order of the tests decides: a window that is both hidden and minimised gives 3 and not 4,
// and 2 remains for a visible window of normal size.
std::uint32_t DirectX6ViewportHandle::GetShowState() const
{
    DirectXWindow const* window = GetDirectXWindow();
    if (!window)
        return 6;
    HWND const handle = window->Handle();
    if (!handle)
        return 1;
    if (!IsWindowVisible(handle))
        return 3;
    if (IsIconic(handle))
        return 4;
    if (IsZoomed(handle))
        return 5;
    return 2;
}

}

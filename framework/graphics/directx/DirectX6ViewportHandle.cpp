#include "framework/graphics/directx/DirectX6ViewportHandle.h"

#include "framework/core/Error.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/ViewportEvent.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectX6ViewportGraphicHandle.h"
#include "framework/graphics/directx/DirectXViewportEventHandler.h"
#include "framework/graphics/directx/DirectXErrors.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include <algorithm>

namespace Ravo::Omk {

namespace {

constexpr DWORD kBorderedStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU;
constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
constexpr DWORD kResizableStyle = WS_BORDER | WS_THICKFRAME;

static_assert(kBorderedStyle == 0x06880000 && kPopupStyle == 0x86080000 && kResizableStyle == 0x00840000);


}

DirectX6ViewportHandle::DirectX6ViewportHandle(DirectX6GraphicEngine* engine)
    : DirectXViewportHandle(engine)
    , m_engine(engine)
{
}

DirectX6ViewportHandle::~DirectX6ViewportHandle()
{
    m_graphics.clear();
    m_alternateGraphics.clear();
}

DWORD DirectX6ViewportHandle::WindowStyle(bool bordered, bool caption, bool resizable)
{
    DWORD style = bordered ? kBorderedStyle : kPopupStyle;
    if (caption)
        style |= WS_CAPTION;
    if (resizable)
        style |= kResizableStyle;
    return style;
}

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
    auto const& graphics = alternate ? m_alternateGraphics : m_graphics;
    return index < graphics.size() ? graphics[index] : nullptr;
}

DirectX6ViewportGraphicHandle* DirectX6ViewportHandle::Slot(std::uint32_t index) const
{
    return index < m_graphics.size() ? m_graphics[index] : nullptr;
}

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

void DirectX6ViewportHandle::ForgetGraphic(DirectX6ViewportGraphicHandle const* graphic)
{
    std::replace(m_graphics.begin(), m_graphics.end(), const_cast<DirectX6ViewportGraphicHandle*>(graphic),
        static_cast<DirectX6ViewportGraphicHandle*>(nullptr));
    std::replace(m_alternateGraphics.begin(), m_alternateGraphics.end(),
        const_cast<DirectX6ViewportGraphicHandle*>(graphic), static_cast<DirectX6ViewportGraphicHandle*>(nullptr));
}

void DirectX6ViewportHandle::OnActivate(WORD state, bool minimised, LPARAM otherWindow)
{
    ActivateViewportEvent event(state != WA_INACTIVE);
    NotifyViewports(event);
}

bool DirectX6ViewportHandle::OnClose()
{
    CloseViewportEvent event;
    NotifyViewports(event);
    return event.allow;
}

void DirectX6ViewportHandle::OnDestroy()
{
    ClosedViewportEvent event;
    NotifyViewports(event);
}

void DirectX6ViewportHandle::OnDisplayChange()
{
    m_engine->SetRestorePending(true);
}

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
    if (!BeginPaint(handle, &paint))
        return false;
    Rect const painted(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
    if (painted.HasArea()) {
        if (IsValid()) {
            PaintViewportEvent event(painted);
            NotifyViewports(event);
            if (!event.done)
                Slot(0)->DoRectangle(&painted, 0, true, kRasterOpCopy);
        } else {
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

void DirectX6ViewportHandle::OnSize(WPARAM kind, WORD width, WORD height)
{
    switch (kind) {
    case SIZE_MINIMIZED:
        m_engine->SetRestorePending(false);
        break;
    case SIZE_RESTORED:
    case SIZE_MAXIMIZED:
        m_engine->SetRestorePending(true);
        break;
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

DirectXWindow* DirectX6ViewportHandle::CreateWindow(bool attachHandlers)
{
    auto* window = new DirectXWindow;
    if (attachHandlers)
        AttachEventHandlers(window);
    ViewportSettings const& settings = *GetSettings();
    DWORD const style = WindowStyle(settings.bordered, settings.caption, settings.resizable);
    if (window->Create(settings.title, settings.position, settings.size, settings.clientPosition, settings.clientSize, 0,
            style, nullptr, nullptr, false, false))
        return window;
    DetachEventHandlers(window);
    delete window;
    return nullptr;
}

void DirectX6ViewportHandle::DestroyWindow(DirectXWindow* window)
{
    if (!window) {
        window = GetDirectXWindow();
        SetWindow(nullptr);
        if (!window)
            return;
    }
    DetachEventHandlers(window);
    if (window == m_engine->Window()) {
        ShowWindow(window->Handle(), SW_HIDE);
        m_engine->SetWindowTaken(false);
        return;
    }
    if (window->Handle())
        window->Destroy();
    delete window;
}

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
    if (!m_ownHandler || m_ownHandler->Window() != window)
        return;
    for (DirectXViewportEventHandler* handler : EventHandlers()) {
        if (auto* own = dynamic_cast<DirectX6ViewportEventHandler*>(handler))
            own->SetHandle(nullptr);
        window->RemoveEventHandler(handler);
    }
}

void DirectX6ViewportHandle::Close()
{
    DestroyWindow(nullptr);
    if (DirectX6ViewportEventHandler* own = m_ownHandler) {
        m_ownHandler = nullptr;
        delete own;
    }
    for (auto slot = m_graphics.rbegin(); slot != m_graphics.rend(); ++slot) {
        if (*slot)
            (*slot)->Detach();
    }
    m_graphics.clear();
    m_alternateGraphics.clear();
}

}

#pragma once

#include "framework/core/BasicVector.h"
#include "framework/graphics/directx/DirectXViewportHandle.h"

#include <win32/user.h>

#include <cstdint>

namespace Ravo::Omk {

class DirectX6GraphicEngine;
class DirectX6ViewportEventHandler;
class DirectX6ViewportGraphicHandle;

// The engine side of one DirectDraw viewport: its window (its own, or the engine's
// hidden one while full screen), the DirectDraw objects, and graphics 0 (on screen) to
// the back-surface count, in a first and an alternate order. Window messages reach it
// through its own event handler and become viewport events for its Viewports.
class DirectX6ViewportHandle : public DirectXViewportHandle {
public:
    explicit DirectX6ViewportHandle(DirectX6GraphicEngine* engine);
    // Empties the graphic vectors without closing their entries.
    ~DirectX6ViewportHandle() override;

    IDirectDraw4* GetDirectDraw() const override { return m_directDraw4; }
    IDirectDrawSurface4* GetFrontSurface() const override { return m_front; }
    IDirectDrawClipper* GetClipper() const override { return m_clipper; }

    // DirectDraw objects, a front surface with its clipper, a live window with the own
    // handler, and every graphic there and valid.
    bool IsValid() const override;
    // Some graphic there is lost.
    bool IsLost() const override;
    // The graphic of the first or the alternate order, or null; an index past the
    // back-surface count is reported.
    GraphicHandle* GetGraphic(std::uint32_t index, bool alternate) override;

    // The window messages, handed on by the own handler.
    virtual void OnActivate(WORD state, bool minimised, LPARAM otherWindow);
    // Asks every Viewport; false when any refuses.
    virtual bool OnClose();
    virtual void OnDestroy();
    // The surfaces may be lost: the engine restores at its next update.
    virtual void OnDisplayChange();
    // The client area moved: the position and graphic 0's origin follow.
    virtual void OnMove(int x, int y);
    // Lets the Viewports paint the update rectangle; fills what none painted with black.
    virtual bool OnPaint();
    virtual void OnShowWindow(bool shown);
    virtual void OnSize(WPARAM kind, WORD width, WORD height);

    // A new shared window for the viewport, with the handlers attached when asked; null
    // (the window gone again) when it cannot be made.
    virtual DirectXWindow* CreateWindow(bool attachHandlers);
    // Takes the handlers off the window (null: the own one, then forgotten); the
    // engine's window is only hidden and given back, any other destroyed.
    virtual void DestroyWindow(DirectXWindow* window);
    // Makes the own handler when there is none, binds the DirectX 6 handlers to this
    // handle and adds every handler to the window.
    virtual void AttachEventHandlers(DirectXWindow* window);
    // While the own handler is on the window: unbinds the DirectX 6 handlers and takes
    // every handler off it.
    virtual void DetachEventHandlers(DirectXWindow* window);

    // The window's style for bordered, caption and resizable settings.
    static DWORD WindowStyle(bool bordered, bool caption, bool resizable);

    // The engine's and the graphics' part.
    DirectX6GraphicEngine* Engine6() const { return m_engine; }
    // The graphic of a slot of the first order, or null.
    DirectX6ViewportGraphicHandle* Slot(std::uint32_t index) const;
    // Puts a new graphic into both orders at its slot, growing them to the slot.
    void FillSlot(std::uint32_t index, DirectX6ViewportGraphicHandle* graphic);
    // Takes a graphic that goes out of both orders.
    void ForgetGraphic(DirectX6ViewportGraphicHandle const* graphic);
    DirectX6ViewportEventHandler* OwnHandler() const { return m_ownHandler; }
    // The own handler goes away.
    void ForgetOwnHandler() { m_ownHandler = nullptr; }
    // The engine's DeleteHandle: the window and the own handler go, every graphic is
    // detached.
    virtual void Close();

private:
    DirectX6GraphicEngine* m_engine;
    bool m_modeChanged = false;
    bool m_exclusive = false;
    IDirectDraw* m_directDraw = nullptr;
    IDirectDraw4* m_directDraw4 = nullptr;
    IDirectDrawSurface* m_frontOld = nullptr;
    IDirectDrawSurface4* m_front = nullptr;
    IDirectDrawClipper* m_clipper = nullptr;
    BasicVector<DirectX6ViewportGraphicHandle*> m_graphics;
    BasicVector<DirectX6ViewportGraphicHandle*> m_alternateGraphics;
    DirectX6ViewportEventHandler* m_ownHandler = nullptr;
};

}

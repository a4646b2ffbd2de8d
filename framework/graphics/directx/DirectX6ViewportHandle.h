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

    // Presents graphic 1 by the present mode: 2 copies, 3 flips, others nothing.
    void Update() override;
    // Opens the window or takes the display mode, makes the graphics and the surfaces;
    // false (with what was stored before the failing step kept) when any step fails.
    bool Configure(ViewportSettings const* settings) override;
    // The engine's cached display modes.
    bool EnumerateDisplayModes(ViewportDisplayModes& visitor) override;
    // DirectDraw objects, a front surface with its clipper, a live window with the own
    // handler, and every graphic there and valid.
    bool IsValid() const override;
    // Some graphic there is lost.
    bool IsLost() const override;
    // Makes the surfaces anew for a visible, not minimised window that lost them.
    bool Restore() override;
    // 6 no window, 1 no window handle, 3 hidden, 4 minimised, 5 maximised, else 2.
    std::uint32_t GetShowState() const override;
    // The graphic of the first or the alternate order, or null; an index past the
    // back-surface count is reported.
    GraphicHandle* GetGraphic(std::uint32_t index, bool alternate) override;
    bool Flip(std::uint32_t index, bool alternate) override;
    // Full screen flips the chain to the graphic; a window copies the graphic onto
    // graphic 0 and turns the back graphics' surfaces by as many places.
    bool Flip(GraphicHandle const* graphic) override;
    bool CopyToScreen(std::uint32_t index, bool alternate) override;
    // Copies the graphic onto graphic 0, after the vertical blank began when vertical
    // sync is on; the blit's answer.
    bool CopyToScreen(GraphicHandle const* graphic) override;
    bool IsInVerticalBlank() const override;
    bool WaitForVerticalBlank(bool atBegin) override;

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
    // The engine's DeleteHandle: the display mode is left, the surfaces, DirectDraw, the
    // window and the own handler go, every graphic is detached and closed.
    virtual void Close();

protected:
    // The viewport's own DirectDraw objects, at the normal cooperative level.
    bool InitDirectDraw();
    // Always on the engine's window; normal drops the exclusive flags, any other level
    // takes both.
    bool SetCooperativeLevel(DWORD flags);
    bool SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refreshRate, DWORD flags);
    // Gives the display mode back and leaves the engine's window; with recreate the
    // viewport goes on in a window of its own.
    bool LeaveDisplayMode(bool recreate);
    // The front surface, its clipper and every graphic's surface, between two
    // RestoreViewportEvents; true at once while a front exists.
    bool RestorePrimary();
    void ReleaseSurfaces();
    // The surface of graphic n: a place of the flip chain, the front, or an off-screen
    // surface of the viewport's size.
    bool CreateGraphicSurface(std::uint32_t n);

private:
    // One graphic's index in the first order, or -1.
    int IndexOf(GraphicHandle const* graphic) const;
    // The index forms' check.
    DirectX6ViewportGraphicHandle* AtIndex(std::uint32_t index, bool alternate);
    // Graphic 0 takes graphic i by copy, after the vertical blank began with vertical
    // sync; the blit's answer.
    bool PresentByCopy(DirectX6ViewportGraphicHandle* graphic);
    // Restores lost surfaces (every one of the engine) before a flip or copy shows them.
    void RestoreBeforePresenting();
    // Makes graphics 0 to the settings' count through the graphic system.
    bool OpenGraphics();
    // Detaches and closes every graphic through the graphic system, last first.
    void CloseGraphics();
    void ReleaseDirectDraw();
    // The engine's window as this viewport's full-screen window, at the exclusive level.
    bool TakeEngineWindow();
    // Windowed, with a window already: style, place, size and title of the settings.
    bool ApplyWindowSettings(ViewportSettings const& wanted);
    // The window port of a window other than the engine's, while ports are installed.
    bool AssociatePort(DirectXWindow const& window);
    void DissociatePort(DirectXWindow const& window);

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

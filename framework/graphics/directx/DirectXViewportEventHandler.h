#pragma once

#include "framework/core/Win32WindowEventHandler.h"

namespace Ravo::Omk {

class DirectX6ViewportHandle;
class DirectXViewportHandle;

// The base of the window event handlers of the DirectX classes.
class DirectXWindowEventHandler : public Win32WindowEventHandler {
public:
    DirectXWindowEventHandler();
    ~DirectXWindowEventHandler() override;
};

// A window event handler bound to one DirectX viewport handle, registered with that
// handle's window. The display layer derives its own.
class DirectXViewportEventHandler : public DirectXWindowEventHandler {
public:
    DirectXViewportEventHandler();
    // Leaves its viewport handle, then its window.
    ~DirectXViewportEventHandler() override;

    // The handle the handler is bound to (not owned), or null.
    DirectXViewportHandle* ViewportHandle() const { return m_viewportHandle; }

private:
    friend class DirectXViewportHandle;

    DirectXViewportHandle* m_viewportHandle = nullptr;
};

// The handler a DirectX 6 viewport makes for itself: hands the window's activation,
// close, destroy, display-change, move, paint, size and show messages to the handle.
class DirectX6ViewportEventHandler : public DirectXViewportEventHandler {
public:
    DirectX6ViewportEventHandler();
    // The handle forgets its own handler.
    ~DirectX6ViewportEventHandler() override;

    void OnActivate(WORD state, bool minimised, LPARAM otherWindow) override;
    // True without a handle.
    bool OnClose() override;
    void OnDestroy() override;
    void OnDisplayChange(WPARAM bitsPerPixel, WORD width, WORD height) override;
    void OnMove(int x, int y) override;
    void OnPaint(WPARAM deviceContext) override;
    void OnSize(WPARAM kind, WORD width, WORD height) override;
    void OnShowWindow(bool shown, LPARAM status) override;

    // The handle the messages go to (not owned), or null.
    DirectX6ViewportHandle* Handle() const { return m_handle; }
    void SetHandle(DirectX6ViewportHandle* handle) { m_handle = handle; }

private:
    DirectX6ViewportHandle* m_handle = nullptr;
};

}

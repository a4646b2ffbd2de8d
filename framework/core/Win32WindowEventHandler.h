#pragma once

#include <win32/user.h>

#include <cstdint>

namespace Ravo::Omk {

class Win32Window;

// One receiver of a window's messages, with one operation per kind of message. The
// window calls its handlers in the order they were added; the operations that return
// a bool take part in the window's answer (see Win32Window::WindowProc). The defaults
// do nothing; OnClose, OnCreate, OnInitDialog and OnPowerBroadcast agree, and
// OnEraseBackground and OnSysCommand leave the message to others.
class Win32WindowEventHandler {
public:
    // A new id from the process-wide counter (the first is 1), attached to no window.
    Win32WindowEventHandler();
    Win32WindowEventHandler(Win32WindowEventHandler const&) = delete;
    Win32WindowEventHandler& operator=(Win32WindowEventHandler const&) = delete;
    // Leaves the window it is attached to.
    virtual ~Win32WindowEventHandler();

    // WM_ACTIVATE: the state (WA_...), whether the window is minimised, the other window.
    virtual void OnActivate(WORD state, bool minimised, LPARAM otherWindow);
    // WM_ACTIVATEAPP: whether the process becomes active, and the other thread.
    virtual void OnActivateApp(bool active, LPARAM otherThread);
    virtual void OnChar(WPARAM character, LPARAM keyData);
    // WM_CLOSE: false keeps the window.
    virtual bool OnClose();
    // WM_COMMAND: the notification code, the command id and the control's window.
    virtual void OnCommand(WORD notification, WORD id, LPARAM control);
    // WM_CREATE with the CREATESTRUCTA: false makes the creation fail.
    virtual bool OnCreate(LPARAM createStruct);
    virtual void OnDestroy();
    // WM_DISPLAYCHANGE: bits per pixel and the new size.
    virtual void OnDisplayChange(WPARAM bitsPerPixel, WORD width, WORD height);
    virtual void OnEnterMenuLoop(bool popupMenu);
    virtual void OnEnterSizeMove();
    // WM_ERASEBKGND: true when this handler erased the background.
    virtual bool OnEraseBackground(WPARAM deviceContext);
    virtual void OnExitMenuLoop(bool popupMenu);
    virtual void OnExitSizeMove();
    virtual void OnGetMinMaxInfo(LPARAM minMaxInfo);
    // WM_INITDIALOG with the control to get the focus: false makes the creation fail.
    virtual bool OnInitDialog(WPARAM focusControl);
    virtual void OnKeyDown(WPARAM virtualKey, LPARAM keyData);
    virtual void OnKeyUp(WPARAM virtualKey, LPARAM keyData);
    // WM_MOVE: the client area's new position, signed.
    virtual void OnMove(int x, int y);
    virtual void OnPaint(WPARAM deviceContext);
    // WM_POWERBROADCAST: false refuses a suspend request.
    virtual bool OnPowerBroadcast(WPARAM event, LPARAM data);
    // WM_SETCURSOR: the window under the pointer, the hit-test code and the mouse message.
    virtual void OnSetCursor(WPARAM window, WORD hitTest, WORD mouseMessage);
    // WM_SIZE: the kind (SIZE_...) and the client area's new size.
    virtual void OnSize(WPARAM kind, WORD width, WORD height);
    virtual void OnShowWindow(bool shown, LPARAM status);
    // WM_SYSCOMMAND: the command (its low four bits cleared) and the position, signed;
    // true swallows the command.
    virtual bool OnSysCommand(WPARAM command, int x, int y);
    virtual void OnSysKeyDown(WPARAM virtualKey, LPARAM keyData);
    virtual void OnSysKeyUp(WPARAM virtualKey, LPARAM keyData);
    // Every other message below WM_USER (the mouse and focus messages among them).
    virtual void OnSystemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_USER to 0x7FFF.
    virtual void OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_APP to 0xBFFF.
    virtual void OnAppMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // 0xC000 to 0xFFFF, the registered messages.
    virtual void OnRegisteredMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Above 0xFFFF.
    virtual void OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::uint32_t Id() const { return m_id; }
    // The window the handler is attached to (not owned), or null.
    Win32Window* Window() const { return m_window; }

private:
    friend class Win32Window;

    std::uint32_t m_id;
    Win32Window* m_window = nullptr;

    static std::uint32_t s_lastId;
};

}

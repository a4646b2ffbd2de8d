/*
 * Supplies the bookkeeping and default answers of a message receiver, so that a derived handler
 * overrides just the messages it needs. Construction draws an id, and destruction asks the
 * attached window to drop the handler. The attachment pointer is only read here; the window, as a
 * friend, can change it.
 */
#include "framework/core/Win32WindowEventHandler.h"

#include "framework/core/Win32Window.h"

namespace Ravo::Omk {

// Counts upwards without a lock, so handlers must be constructed one at a time for their ids to
// stay distinct.
std::uint32_t Win32WindowEventHandler::s_lastId = 0;

Win32WindowEventHandler::Win32WindowEventHandler()
    : m_id(++s_lastId)
{
}

Win32WindowEventHandler::~Win32WindowEventHandler()
{
    // The window keeps a plain pointer, so leaving its list now prevents calls to a destroyed
    // object. Removal matches by id, which is still valid in this body.
    if (m_window != nullptr)
        m_window->RemoveEventHandler(this);
}

void Win32WindowEventHandler::OnActivate(WORD, bool, LPARAM) { }
void Win32WindowEventHandler::OnActivateApp(bool, LPARAM) { }
void Win32WindowEventHandler::OnChar(WPARAM, LPARAM) { }
bool Win32WindowEventHandler::OnClose() { return true; }
void Win32WindowEventHandler::OnCommand(WORD, WORD, LPARAM) { }
// True by default, so a handler that ignores creation cannot make it fail.
bool Win32WindowEventHandler::OnCreate(LPARAM) { return true; }
void Win32WindowEventHandler::OnDestroy() { }
void Win32WindowEventHandler::OnDisplayChange(WPARAM, WORD, WORD) { }
void Win32WindowEventHandler::OnEnterMenuLoop(bool) { }
void Win32WindowEventHandler::OnEnterSizeMove() { }
bool Win32WindowEventHandler::OnEraseBackground(WPARAM) { return false; }
void Win32WindowEventHandler::OnExitMenuLoop(bool) { }
void Win32WindowEventHandler::OnExitSizeMove() { }
void Win32WindowEventHandler::OnGetMinMaxInfo(LPARAM) { }
bool Win32WindowEventHandler::OnInitDialog(WPARAM) { return true; }
void Win32WindowEventHandler::OnKeyDown(WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnKeyUp(WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnMove(int, int) { }
void Win32WindowEventHandler::OnPaint(WPARAM) { }
bool Win32WindowEventHandler::OnPowerBroadcast(WPARAM, LPARAM) { return true; }
void Win32WindowEventHandler::OnSetCursor(WPARAM, WORD, WORD) { }
void Win32WindowEventHandler::OnSize(WPARAM, WORD, WORD) { }
void Win32WindowEventHandler::OnShowWindow(bool, LPARAM) { }
// False by default, so merely being attached does not swallow system commands.
bool Win32WindowEventHandler::OnSysCommand(WPARAM, int, int) { return false; }
void Win32WindowEventHandler::OnSysKeyDown(WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnSysKeyUp(WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnSystemMessage(HWND, UINT, WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnUserMessage(HWND, UINT, WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnAppMessage(HWND, UINT, WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnRegisteredMessage(HWND, UINT, WPARAM, LPARAM) { }
void Win32WindowEventHandler::OnOtherMessage(HWND, UINT, WPARAM, LPARAM) { }

}

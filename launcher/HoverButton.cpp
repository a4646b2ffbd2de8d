/*
 * Handles the mouse, focus and push messages of a button before CButton does: a rest or the focus
 * sends the control id to the parent LauncherDialog, and a push plays a sound.
 */
#include "launcher/HoverButton.h"

#include "launcher/LauncherApp.h"
#include "launcher/LauncherDialog.h"
#include "launcher/LauncherResources.h"

WPARAM HoverButton::s_lastState = 0;

void HoverButton::Track(DWORD flags)
{
    TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), flags, m_hWnd, kHoverMilliseconds };
    _TrackMouseEvent(&track);
}

void HoverButton::ShowDescription()
{
    if (auto* dialog = dynamic_cast<LauncherDialog*>(GetParent()))
        dialog->ShowButtonDescription(GetDlgCtrlID());
}

LRESULT HoverButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (!m_tracking) {
            Track(TME_HOVER | TME_LEAVE);
            m_tracking = true;
        }
        break;
    case WM_MOUSEHOVER:
        ShowDescription();
        Track(TME_LEAVE);
        break;
    case WM_MOUSELEAVE:
        Track(TME_HOVER);
        m_tracking = false;
        break;
    case WM_SETFOCUS:
        ShowDescription();
        break;
    case BM_SETSTATE:
        // A repeat of the last state is passed over, so one push sounds once however often the
        // message comes.
        if (wParam != s_lastState) {
            if (wParam != 0) {
                PlayWaveResource(kClickSound);
                Sleep(kClickPauseMilliseconds);
            }
            s_lastState = wParam;
        }
        break;
    default:
        break;
    }
    // CButton gets the message last, so a push takes effect after the pause.
    return CButton::WindowProc(message, wParam, lParam);
}

// AfxMessageBox: a box over the main window, captioned with the application's name.

#include <mfc/afx.h>

int AfxMessageBox(LPCSTR text, UINT type)
{
    CWinApp const* app = AfxGetApp();
    HWND const owner = app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->m_hWnd : nullptr;
    LPCSTR const caption = app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
    return MessageBoxA(owner, text, caption, type);
}

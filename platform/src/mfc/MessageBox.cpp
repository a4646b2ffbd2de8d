// AfxMessageBox until the layer's message boxes exist: the text goes to the error stream
// and the answer is OK.

#include <mfc/afx.h>

#include <cstdio>

int AfxMessageBox(LPCSTR text, UINT)
{
    CWinApp const* app = AfxGetApp();
    std::fprintf(stderr, "[%s] %s\n", app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "", text);
    return IDOK;
}

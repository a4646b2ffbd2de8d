// The application object and the program's entry.

#include "mfc/Resources.h"
#include "mfc/Window.h"

#include <mfc/afx.h>

#include <cstdio>

namespace {

// The newest living application; the older ones hang behind it through m_pPreviousApp.
CWinApp* s_application = nullptr;

}

CWinApp::CWinApp(LPCSTR appName)
    : m_pszAppName(appName)
    , m_pPreviousApp(s_application)
{
    s_application = this;
}

CWinApp::~CWinApp()
{
    // An application made while another lived (a test's) gives the place back.
    if (s_application == this)
        s_application = m_pPreviousApp;
}

// Runs until WM_QUIT and returns the code carried in its wParam; the result of ExitInstance counts
// only when GetMessageA fails.
int CWinApp::Run()
{
    MSG message;
    for (;;) {
        BOOL const got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0)
            break;
        // On failure there is no valid message to dispatch, so the loop ends instead of going
        // round again.
        if (got < 0)
            return ExitInstance();
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    ExitInstance();
    return static_cast<int>(message.wParam);
}

// Builds a colour and a mask bitmap from the ARGB pixels; null when the icon is missing or its
// pixel count does not fit its size.
HICON CWinApp::LoadIcon(UINT id) const
{
    AfxIconResource const* icon = afx::FindIcon(id);
    if (icon == nullptr || icon->width <= 0 || icon->height <= 0
        || icon->pixels.size() != static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height))
        return nullptr;
    // The colour picture, top-down, with black where the mask lets the screen show.
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = icon->width;
    // A negative height makes the rows run from the top, so pixel i of the resource is pixel i of
    // the bitmap.
    info.bmiHeader.biHeight = -icon->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* colourBits = nullptr;
    HBITMAP const colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &colourBits, nullptr, 0);
    void* maskBits = nullptr;
    HBITMAP const mask = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &maskBits, nullptr, 0);
    HICON result = nullptr;
    if (colour != nullptr && mask != nullptr) {
        auto* colourPixels = static_cast<std::uint32_t*>(colourBits);
        auto* maskPixels = static_cast<std::uint32_t*>(maskBits);
        for (std::size_t i = 0; i < icon->pixels.size(); ++i) {
            // Alpha is cut at one half: 0x80FF0000 gives colour 0xFF0000 and mask 0, while
            // 0x7FFF0000 gives colour 0 and a white mask.
            bool const opaque = (icon->pixels[i] >> 24) >= 0x80;
            colourPixels[i] = opaque ? icon->pixels[i] & 0xFFFFFF : 0;
            maskPixels[i] = opaque ? 0 : 0xFFFFFF;
        }
        ICONINFO iconInfo { TRUE, 0, 0, mask, colour };
        // CreateIconIndirect copies both bitmaps, so they are deleted below whether or not it
        // succeeds.
        result = CreateIconIndirect(&iconInfo);
    }
    if (colour != nullptr)
        DeleteObject(colour);
    if (mask != nullptr)
        DeleteObject(mask);
    return result;
}

CWinApp* AfxGetApp()
{
    return s_application;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The application object must exist by now, as a global of the program does; without one the
    // result is -1.
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    app->m_hInstance = instance;
    int code = 0;
    // A CException from start or loop is reported and becomes -1; ExitInstance is not called after
    // it.
    try {
        code = app->InitInstance() ? app->Run() : app->ExitInstance();
    } catch (CException const& exception) {
        afx::ReportException(exception);
        code = -1;
    }
    return code;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand)
{
    return AfxWinMain(instance, previousInstance, commandLine, showCommand);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    CString text;
    text.LoadString(stringId);
    return AfxMessageBox(text, type);
}

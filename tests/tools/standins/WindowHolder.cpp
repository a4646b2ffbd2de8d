// A stand-in that holds a top-level window of a given class and title, as another
// program's window that the system looks for (Detecta's, Cogsuite's, one spoofing them),
// and writes down the messages it receives. Options: "class=", "title=", "delay=<ms>"
// before the window appears, "timeout=<ms>" after which it ends (30 s by default), and
// "close_after=<count>" messages from WM_USER on after which it closes the window, and
// "hang=<ms>" that it does not pump once the window is there (a program that hangs). Record:
// "window" once the window is there, then "message=<id> wParam=<w> lParam=<l>" per
// message, and "closed" at the end.

#include "tests/tools/standins/StandIn.h"

#include <win32/kernel.h>
#include <win32/mmsystem.h>
#include <win32/user.h>

#include <string>

namespace {

long s_closeAfter = 0;
long s_received = 0;

LRESULT CALLBACK HolderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER) {
        standin::RecordMessage(message, wParam, lParam);
        if (++s_received == s_closeAfter)
            PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    auto const options = standin::Options::Load();
    s_closeAfter = options.Number("close_after");
    auto const className = options.Text("class", "StandInWindow");
    auto const title = options.Text("title", "Stand-in");
    standin::StartRecord("started");
    Sleep(static_cast<DWORD>(options.Number("delay")));

    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HolderProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className.c_str();
    if (RegisterClassExA(&windowClass) == 0)
        return 1;
    HWND const window = CreateWindowExA(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
        nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;
    standin::Record("window");
    Sleep(static_cast<DWORD>(options.Number("hang")));

    DWORD const end = timeGetTime() + static_cast<DWORD>(options.Number("timeout", 30000));
    MSG message {};
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                standin::Record("closed");
                return 0;
            }
            DispatchMessageA(&message);
        }
        if (static_cast<LONG>(timeGetTime() - end) >= 0)
            break;
        Sleep(5);
    }
    DestroyWindow(window);
    standin::Record("closed");
    return 0;
}

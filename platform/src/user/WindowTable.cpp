// The window table. Windows, classes and the backends that deliver system
// events come with the window layer; until then no window exists.

#include "user/WindowTable.h"

namespace plat::user {

bool IsKnownWindow(HWND)
{
    return false;
}

LRESULT CallWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

bool WaitForEvents()
{
    // Without a backend nothing can arrive: a wait would never end.
    return false;
}

}

#pragma once
// The failure of a Win32 call: sets the thread's last error and gives the call's
// failure value, for "return Fail(ERROR_..., FALSE)".

#include <win32/base.h>

namespace plat {

template <class T>
T Fail(DWORD error, T failure)
{
    SetLastError(error);
    return failure;
}

}

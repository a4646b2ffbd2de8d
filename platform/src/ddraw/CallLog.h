#pragma once
// The record of DirectDraw calls and the faults that tests plant in them.

#include <win32/base.h>

#include <optional>

namespace plat::ddraw {

// The planted answer for the operation's next call, if any (and one use of it gone).
std::optional<HRESULT> TakeFault(char const* operation);
// Records a call (once a test has reset the layer) and returns its result.
HRESULT Logged(char const* operation, HRESULT result, DWORD flags = 0, RECT const* destination = nullptr,
    RECT const* source = nullptr);

}

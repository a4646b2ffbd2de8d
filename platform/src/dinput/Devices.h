#pragma once

#include <directx/dinput.h>

namespace plat::dinput {

// The input object's CreateDevice: a new system keyboard or mouse with one reference.
HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA* created, LPUNKNOWN outer);

}

// EnumDisplaySettingsA over the emulated display.

#include "core/Fail.h"
#include "display/Display.h"

#include <win32/user.h>

#include <cstring>

// Answers just the query for the mode in force on the default display; a device name, another mode
// number or a structure smaller than DEVMODEA fails with ERROR_INVALID_PARAMETER.
BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, LPDEVMODEA mode)
{
    if (mode == nullptr || mode->dmSize < sizeof(DEVMODEA) || deviceName != nullptr || modeNumber != ENUM_CURRENT_SETTINGS)
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto const current = plat::display::Display::Current().CurrentMode();
    WORD const size = mode->dmSize;
    WORD const driverExtra = mode->dmDriverExtra;
    // Clears no more than sizeof(DEVMODEA), even if dmSize is larger. The two size fields belong
    // to the caller, so they are saved beforehand and put back.
    std::memset(mode, 0, sizeof *mode);
    mode->dmSize = size;
    mode->dmDriverExtra = driverExtra;
    std::memcpy(mode->dmDeviceName, "DISPLAY", sizeof "DISPLAY");
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = static_cast<DWORD>(plat::display::StoredBits(current.bits));
    mode->dmPelsWidth = static_cast<DWORD>(current.width);
    mode->dmPelsHeight = static_cast<DWORD>(current.height);
    mode->dmDisplayFrequency = static_cast<DWORD>(current.refresh);
    return TRUE;
}

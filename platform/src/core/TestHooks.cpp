/*
 * Switches the layer to test mode, loads new settings, then resets the modules, which can
 * therefore read them.
 */
#include "core/Settings.h"

#include <plat/test.h>
#include <win32/base.h>

namespace plat::test {

void Reset(std::string const& settingsText)
{
    SetTestRun();
    Settings::Current().Load(settingsText);
    ResetAllModules();
    SetLastError(ERROR_SUCCESS);
}

}

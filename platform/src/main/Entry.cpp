// The process entry of every program: starts the layer, calls the program's
// WinMain with the Windows start values and returns its exit code.

#include "core/Process.h"
#include "run/ScriptedRun.h"

#include <win32/user.h>

int main(int argc, char** argv)
{
    HINSTANCE const instance = plat::Startup(argc, argv);
    plat::run::Start();
    int const code = WinMain(instance, nullptr, plat::CommandLineTail(GetCommandLineA()), SW_SHOW);
    plat::Shutdown();
    return code;
}

// A stand-in for an outside program that the system starts (Cogsuite, an installer, a
// text viewer): a program on the layer that writes down how it was started and ends as
// told. Options: "sleep=<ms>" before it ends, "exit=<code>". Record: "command line=",
// "folder=", then one "argument=" per argument it got, in order.

#include "tests/tools/standins/StandIn.h"

#include <win32/kernel.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (standin::ModulePath().empty())
        return 100;
    char folder[MAX_PATH] {};
    GetCurrentDirectoryA(sizeof folder, folder);
    standin::StartRecord(std::string("command line=") + GetCommandLineA());
    standin::Record(std::string("folder=") + folder);
    for (auto const& argument : standin::Arguments())
        standin::Record("argument=" + argument);

    auto const options = standin::Options::Load();
    if (long const sleep = options.Number("sleep"); sleep > 0)
        Sleep(static_cast<DWORD>(sleep));
    return static_cast<int>(options.Number("exit"));
}

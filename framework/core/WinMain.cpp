// The program entry: keeps the start values and hands the whole command line to
// the application main.

#include "framework/core/Win32Application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR, int showCommand)
{
    using namespace Ravo::Omk;
    StartValues() = ProcessStartValues { instance, prevInstance, showCommand };
    BasicVector<String> arguments;
    arguments.push_back(String(GetCommandLineA()));
    return RunApplication(arguments);
}

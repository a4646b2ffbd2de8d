// The program Pilotdeck: no window, no command line, exit code 0.

#include "pilotdeck/Pilotdeck.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return Pilotdeck::Run();
}

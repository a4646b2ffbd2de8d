#pragma once
// SIGINT and SIGTERM while the layer runs a program: either one asks the program to end
// as closing its windows would (the message pump turns it into the close requests), so
// that the program shuts down in its ordinary way. The handler is set once per signal:
// a second signal ends the process at once, as it would without the layer.

namespace plat {

// Catches the two signals from now on; Startup calls it for a program.
void CatchInterruptions();
// Gives the signals back their default action, and forgets one not yet taken.
void ReleaseInterruptions();
// True once for each caught signal that was not taken yet.
bool TakeInterruption();

}

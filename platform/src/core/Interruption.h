#pragma once
// SIGINT and SIGTERM while the layer runs a program with a message loop: either one asks
// the program to end as closing its windows would (the message pump turns it into the
// close requests), so that the program shuts down in its ordinary way. The handler is set
// once per signal: a second signal ends the process at once, as it would without the
// layer. A program that never pumps messages (a console tool) keeps the default actions,
// and a signal that the process was started ignoring stays ignored.

namespace plat {

// Startup arms the catching for a program: the handlers are set at the first
// TakeInterruption, which the message pump calls.
void ArmInterruptions();
// Catches the two signals from now on.
void CatchInterruptions();
// Gives the signals back their default action, and forgets one not yet taken.
void ReleaseInterruptions();
// True once for each caught signal that was not taken yet; sets the handlers first when
// armed.
bool TakeInterruption();

}

#pragma once
// What the processes and the shell did, for the test hooks.

#include <plat/test.h>

namespace plat::shell {

void LogProcessStart(test::ProcessStart start);
void LogShellOpen(test::ShellOpen open);

}

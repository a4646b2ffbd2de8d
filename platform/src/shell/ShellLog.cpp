/*
 * Keeps in-memory lists of started processes and shell opens for the test hooks, which get copies.
 * The static holding the lists registers their reset on first use.
 */
#include "shell/ShellLog.h"

#include "core/Settings.h"

#include <utility>

namespace plat::shell {

namespace {

struct Log {
    std::vector<test::ProcessStart> starts;
    std::vector<test::ShellOpen> opens;
};

Log& TheLog()
{
    static Log log;
    // The static initialiser registers the reset just once, however often the log is fetched.
    static bool const registered = (RegisterReset([] { TheLog() = {}; }), true);
    (void)registered;
    return log;
}

}

// Kept only under test, so that a long run does not gather them.
void LogProcessStart(test::ProcessStart start)
{
    if (TestRun())
        TheLog().starts.push_back(std::move(start));
}

void LogShellOpen(test::ShellOpen open)
{
    if (TestRun())
        TheLog().opens.push_back(std::move(open));
}

}

namespace plat::test {

std::vector<ProcessStart> ProcessStarts()
{
    return shell::TheLog().starts;
}

std::vector<ShellOpen> ShellOpens()
{
    return shell::TheLog().opens;
}

}

/*
 * Records SIGINT and SIGTERM in one process-wide flag that running commands poll through Came,
 * since a handler may do little more than set it.
 */
#include "tools/zobrtool/Interruption.h"

#include <csignal>

namespace ZobrTool {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void Mark(int signal)
{
    g_signal = signal;
}

}

Interruption::Interruption()
{
    g_signal = 0;
    std::signal(SIGINT, Mark);
    std::signal(SIGTERM, Mark);
}

Interruption::~Interruption()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool Interruption::Came()
{
    return g_signal != 0;
}

void Interruption::Finish()
{
    if (int const signal = g_signal) {
        // With Mark still installed, raise would only set the flag again.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}

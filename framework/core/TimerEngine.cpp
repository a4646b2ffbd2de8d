/*
 * Passes the id and name on to ResourceEngine, adding nothing.
 */
#include "framework/core/TimerEngine.h"

namespace Ravo::Omk {

TimerEngine::TimerEngine(std::uint32_t id, String const& name)
    : ResourceEngine(id, name)
{
}

}

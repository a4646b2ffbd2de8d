/*
 * Gives the clock timer base its readings, elapsed units and earlier marks in whole seconds, where
 * a reading that does not lie after the mark counts as zero elapsed seconds.
 */
#include "framework/core/Win32LowTimerHandle.h"

#include <plat/clock.h>

namespace Ravo::Omk {

Win32LowTimerHandle::Win32LowTimerHandle(ResourceEngine* engine)
    : Win32ClockTimerHandle(engine, TimerSystem::Second)
{
}

std::int64_t Win32LowTimerHandle::ReadClock() const
{
    return plat::StdTime();
}

std::uint64_t Win32LowTimerHandle::UnitsBetween(std::int64_t from, std::int64_t to) const
{
    return to > from ? static_cast<std::uint64_t>(to - from) : 0;
}

std::int64_t Win32LowTimerHandle::Before(std::int64_t now, std::uint64_t units) const
{
    return now - static_cast<std::int64_t>(units);
}

}

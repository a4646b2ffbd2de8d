/*
 * Gives the clock timer base millisecond readings of timeGetTime, kept as 32-bit values inside
 * 64-bit integers.
 */
#include "framework/core/Win32StandardTimerHandle.h"

#include <win32/mmsystem.h>

namespace Ravo::Omk {

Win32StandardTimerHandle::Win32StandardTimerHandle(ResourceEngine* engine)
    : Win32ClockTimerHandle(engine, TimerSystem::MilliSecond)
{
}

std::int64_t Win32StandardTimerHandle::ReadClock() const
{
    return timeGetTime();
}

std::uint64_t Win32StandardTimerHandle::UnitsBetween(std::int64_t from, std::int64_t to) const
{
    // The difference of two 32-bit readings, taken modulo 2^32, spans the wrap.
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

std::int64_t Win32StandardTimerHandle::Before(std::int64_t now, std::uint64_t units) const
{
    // Wraps as the clock does: 300 units before 100 is 4294967096, and UnitsBetween from there to
    // 100 gives 300 again.
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(units));
}

}

#include "framework/core/Win32HighTimerHandle.h"

#include <win32/mmsystem.h>

namespace Ravo::Omk {

namespace {

constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;

}

Win32HighTimerHandle::Win32HighTimerHandle(ResourceEngine* engine)
    : Win32ClockTimerHandle(engine, TimerSystem::MicroSecond)
{
    LARGE_INTEGER frequency {};
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        m_frequency = static_cast<std::uint64_t>(frequency.QuadPart);
}

std::int64_t Win32HighTimerHandle::ReadClock() const
{
    LARGE_INTEGER count {};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

std::uint64_t Win32HighTimerHandle::UnitsBetween(std::int64_t from, std::int64_t to) const
{
    if (m_frequency == 0 || to <= from)
        return 0;
    // Counts to microseconds in two parts, so that no product overflows however long the
    // difference or however fast the counter.
    auto const counts = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    return counts / m_frequency * kMicrosecondsPerSecond + counts % m_frequency * kMicrosecondsPerSecond / m_frequency;
}

std::int64_t Win32HighTimerHandle::Before(std::int64_t now, std::uint64_t units) const
{
    // Rounded up, so that exactly the given microseconds stay counted from the new mark.
    std::uint64_t const counts = units / kMicrosecondsPerSecond * m_frequency
        + (units % kMicrosecondsPerSecond * m_frequency + kMicrosecondsPerSecond - 1) / kMicrosecondsPerSecond;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - counts);
}

}

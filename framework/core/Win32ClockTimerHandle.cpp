/*
 * Measures time as the distance between a start mark and the current clock reading, counted in the
 * clock's own unit. Derived classes supply the clock through ReadClock, UnitsBetween and Before;
 * the time scale matters only when values enter or leave. Update turns the elapsed units into
 * whole periods, moves the mark and tells the listeners. Because the mark moves, Elapsed on a
 * running periodic timer counts from the last period boundary that Update handled.
 */
#include "framework/core/Win32ClockTimerHandle.h"

#include <limits>

namespace Ravo::Omk {

namespace {

constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();

std::uint64_t MicrosecondsOf(TimerSystem::TimeScale unit)
{
    switch (unit) {
    case TimerSystem::MilliSecond:
        return 1000;
    case TimerSystem::Second:
        return 1'000'000;
    default:
        return 1;
    }
}

}

Win32ClockTimerHandle::Win32ClockTimerHandle(ResourceEngine* engine, TimerSystem::TimeScale unit)
    : TimerHandle(engine)
    , m_unitMicroseconds(MicrosecondsOf(unit))
{
}

std::uint64_t Win32ClockTimerHandle::ScaleMicroseconds() const
{
    auto const scale = TimeScale();
    if (scale == TimerSystem::MicroSecond || scale == TimerSystem::MilliSecond || scale == TimerSystem::Second)
        return MicrosecondsOf(scale);
    // Native and any unknown scale value fall back to the clock's own unit, which makes
    // SetTimeScale's unchecked values harmless here.
    return m_unitMicroseconds;
}

std::uint32_t Win32ClockTimerHandle::InScale(std::uint64_t units) const
{
    std::uint64_t const scale = ScaleMicroseconds();
    // On a millisecond clock, 5 units read in MicroSecond give 5 * 1000 = 5000, while 2500 units
    // read in Second give 2500 / 1000 = 2.
    if (scale < m_unitMicroseconds)
        return static_cast<std::uint32_t>(units) * static_cast<std::uint32_t>(m_unitMicroseconds / scale);
    if (scale > m_unitMicroseconds) {
        std::uint64_t const quotient = units / (scale / m_unitMicroseconds);
        return static_cast<std::uint32_t>(quotient > kMost ? kMost : quotient);
    }
    return static_cast<std::uint32_t>(units);
}

std::uint32_t Win32ClockTimerHandle::Resolution() const
{
    std::uint64_t const scale = ScaleMicroseconds();
    if (scale < m_unitMicroseconds)
        return static_cast<std::uint32_t>(m_unitMicroseconds / scale);
    return scale > m_unitMicroseconds ? 0 : 1;
}

std::uint32_t Win32ClockTimerHandle::Elapsed() const
{
    return InScale(ElapsedUnits());
}

bool Win32ClockTimerHandle::SetPeriod(std::uint32_t period)
{
    std::uint64_t const scale = ScaleMicroseconds();
    // Division drops the rest: on a millisecond clock 2500 microseconds are stored as 2 and read
    // back as 2000, and 900 become 0, which Update treats as no period.
    if (scale < m_unitMicroseconds)
        m_period = period / (m_unitMicroseconds / scale);
    else if (scale > m_unitMicroseconds)
        m_period = period * static_cast<std::uint32_t>(scale / m_unitMicroseconds);
    else
        m_period = period;
    return true;
}

std::uint32_t Win32ClockTimerHandle::Period() const
{
    return InScale(m_period);
}

bool Win32ClockTimerHandle::Start()
{
    // A second Start keeps the old mark; only Restart moves it on a running handle.
    if (!IsRunning()) {
        m_startMark = ReadClock();
        SetRunning(true);
    }
    return true;
}

bool Win32ClockTimerHandle::Stop()
{
    SetRunning(false);
    return true;
}

bool Win32ClockTimerHandle::Restart()
{
    if (IsRunning())
        m_startMark = ReadClock();
    return true;
}

std::uint64_t Win32ClockTimerHandle::ElapsedUnits() const
{
    return IsRunning() ? UnitsBetween(m_startMark, ReadClock()) : 0;
}

void Win32ClockTimerHandle::Update()
{
    if (!IsRunning() || m_period == 0)
        return;
    // One reading serves both the count and the new mark, so no time is lost between them.
    std::int64_t const now = ReadClock();
    std::uint64_t const elapsed = UnitsBetween(m_startMark, now);
    if (elapsed < m_period)
        return;
    std::uint64_t const periods = elapsed / m_period;
    std::uint64_t const remainder = elapsed % m_period;
    // With a period of 100 and 250 units elapsed, 2 periods are told and the mark lies 50 units
    // before now. It moves before the listeners are called, so a Restart made inside OnTick is not
    // overwritten.
    m_startMark = Before(now, remainder);
    TellListeners(static_cast<std::uint32_t>(periods > kMost ? kMost : periods));
}

}

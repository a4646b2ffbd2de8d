#pragma once

#include "framework/core/TimerHandle.h"

#include <cstdint>

namespace Ravo::Omk {

// What the three clock handles of the Win32 timer engine share: a start mark on the
// clock, a period in the clock's unit, the conversions to and from the time scale, and
// the poll that counts whole periods. The poll works in unsigned 64-bit numbers, so that
// a long stall of the frame loop gives the true number of periods (at most 4294967295)
// and keeps a true remainder.
//
// Conversions: a scale finer than the clock's unit multiplies values read and divides
// periods set; a coarser one divides values read (stopping at 4294967295) and
// multiplies periods set. Products are 32-bit and wrap; Native is the clock's unit.
class Win32ClockTimerHandle : public TimerHandle {
public:
    // When not running: the start mark becomes now and the handle runs; true.
    bool Start() override;
    // The handle stops; the start mark and the period stay; true.
    bool Stop() override;
    // When running: the start mark becomes now; true.
    bool Restart() override;
    // When running with a period: tells the listeners how many whole periods have passed
    // since the start mark, which moves on so that the remainder stays counted.
    void Update() override;

    // The factor to a finer scale, 0 for a coarser one, 1 for the clock's unit.
    std::uint32_t Resolution() const override;
    // The time since the start mark in the scale; 0 when not running.
    std::uint32_t Elapsed() const override;
    // Stores the period, given in the scale, in the clock's unit; true.
    bool SetPeriod(std::uint32_t period) override;
    // The period in the scale.
    std::uint32_t Period() const override;

protected:
    // A handle on a clock that counts in the unit (MicroSecond, MilliSecond or Second).
    Win32ClockTimerHandle(ResourceEngine* engine, TimerSystem::TimeScale unit);

    // The clock's reading.
    virtual std::int64_t ReadClock() const = 0;
    // Whole units of the clock from one reading to a later one; 0 when the clock went back.
    virtual std::uint64_t UnitsBetween(std::int64_t from, std::int64_t to) const = 0;
    // The reading that lies the given units before now, so that UnitsBetween gives them back.
    virtual std::int64_t Before(std::int64_t now, std::uint64_t units) const = 0;

    // The units since the start mark; 0 when not running.
    std::uint64_t ElapsedUnits() const;

private:
    // Clock units in the time scale.
    std::uint32_t InScale(std::uint64_t units) const;
    // Microseconds per unit of the time scale (Native: the clock's unit).
    std::uint64_t ScaleMicroseconds() const;

    std::uint64_t m_unitMicroseconds;
    std::int64_t m_startMark = 0;
    std::uint64_t m_period = 0;
};

}

#pragma once

#include "framework/core/Win32ClockTimerHandle.h"

namespace Ravo::Omk {

// A timer on the performance counter, counted in microseconds.
class Win32HighTimerHandle : public Win32ClockTimerHandle {
public:
    // Reads the counter's frequency once; a counter without one never advances.
    explicit Win32HighTimerHandle(ResourceEngine* engine);

protected:
    std::int64_t ReadClock() const override;
    std::uint64_t UnitsBetween(std::int64_t from, std::int64_t to) const override;
    std::int64_t Before(std::int64_t now, std::uint64_t units) const override;

private:
    std::uint64_t m_frequency = 0;
};

}

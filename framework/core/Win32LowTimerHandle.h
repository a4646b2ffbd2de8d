#pragma once

#include "framework/core/Win32ClockTimerHandle.h"

namespace Ravo::Omk {

// A timer on the seconds clock. The clock is the layer's monotonic seconds (not the
// wall clock, which may be set back or forward).
class Win32LowTimerHandle : public Win32ClockTimerHandle {
public:
    explicit Win32LowTimerHandle(ResourceEngine* engine);

protected:
    std::int64_t ReadClock() const override;
    std::uint64_t UnitsBetween(std::int64_t from, std::int64_t to) const override;
    std::int64_t Before(std::int64_t now, std::uint64_t units) const override;
};

}

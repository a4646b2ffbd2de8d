#pragma once

#include "framework/core/Win32ClockTimerHandle.h"

namespace Ravo::Omk {

// A timer on the multimedia system time, counted in milliseconds; it survives the
// 2^32 wrap of timeGetTime.
class Win32StandardTimerHandle : public Win32ClockTimerHandle {
public:
    explicit Win32StandardTimerHandle(ResourceEngine* engine);

protected:
    std::int64_t ReadClock() const override;
    std::uint64_t UnitsBetween(std::int64_t from, std::int64_t to) const override;
    std::int64_t Before(std::int64_t now, std::uint64_t units) const override;
};

}

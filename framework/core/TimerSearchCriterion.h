#pragma once

#include "framework/core/ResourceSearchCriterion.h"
#include "framework/core/TimerSystem.h"

#include <cstdint>

namespace Ravo::Omk {

// What a Timer asks the timer system for: a precision, and optionally a time scale and
// a period in that scale. The pointers are not owned and outlive the open call.
class TimerSearchCriterion : public ResourceSearchCriterion {
public:
    // A criterion of the timer system in plain search mode (the first engine that accepts).
    TimerSearchCriterion(std::uint32_t precision, TimerSystem::TimeScale const* timeScale, std::uint32_t const* period);

    std::uint32_t Precision() const { return m_precision; }
    // The time scale, or null when none is given.
    TimerSystem::TimeScale const* TimeScale() const { return m_timeScale; }
    // The period in the time scale, or null when none is given.
    std::uint32_t const* Period() const { return m_period; }

private:
    std::uint32_t m_precision;
    TimerSystem::TimeScale const* m_timeScale;
    std::uint32_t const* m_period;
};

}

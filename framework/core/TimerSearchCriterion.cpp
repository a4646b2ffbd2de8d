/*
 * Builds the request for a timer search, storing the scale and period pointers without copying
 * their values.
 */
#include "framework/core/TimerSearchCriterion.h"

namespace Ravo::Omk {

TimerSearchCriterion::TimerSearchCriterion(std::uint32_t precision, TimerSystem::TimeScale const* timeScale,
    std::uint32_t const* period)
    : ResourceSearchCriterion(TimerSystem::kId, kPlainSearch)
    , m_precision(precision)
    , m_timeScale(timeScale)
    , m_period(period)
{
}

}

#pragma once

#include "framework/core/TimerEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// The timer engine of the system (id 0x40001, "Win32 Timer Engine"): High timers on the
// performance counter, Standard timers on timeGetTime, Low timers on the seconds clock.
// While active it asks for a multimedia timer resolution of 1 millisecond.
class Win32TimerEngine : public TimerEngine {
public:
    static constexpr std::uint32_t kId = 0x40001;

    Win32TimerEngine();

    // Polls every handle of the engine, newest first. A timer may close its own handle
    // or another one while it is told of its periods.
    void Update() override;
    // A handle of the criterion's precision, given the criterion's time scale and then its
    // period. Null for an unknown precision (reported as
    // TimerSystemError::kUnknownPrecision).
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Deletes an unreferenced handle, or, for the handle being polled, once its poll ends.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    // Raises the timer resolution to 1 millisecond; true even when that is refused.
    bool OnActivate() override;
    // Lowers the resolution again when it was raised; true.
    bool OnDeactivate() override;
    // The base test, then a timer criterion that gives no period without a time scale, of
    // precision 2 or 3, or 1 when the performance counter has a frequency.
    bool MatchSearchCriterion(ResourceSearchCriterion const& criterion) override;
    // The base test, then a timer criterion of precision 1 to 3.
    bool MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion) override;

    bool ResolutionRaised() const { return m_resolutionRaised; }

private:
    bool m_resolutionRaised = false;
    ResourceHandle* m_polling = nullptr;
    bool m_deleteAfterPoll = false;
};

// Initialises the given engine, or a new one when given is null; null on failure
// (reported), having deleted an engine it made. The caller owns the result and adds it
// to the timer system next.
Win32TimerEngine* CreateWin32TimerEngine(Win32TimerEngine* given);

}

#pragma once

#include "framework/core/ErrorFacilities.h"
#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

// Codes of the TimerSystem facility.
namespace TimerSystemError {
// Not reported anywhere.
inline constexpr ErrorId kReserved1 = MakeErrorId(kTimerSystemFacility, 1);
// A timer engine was asked for a precision it does not know; the engine's name.
inline constexpr ErrorId kUnknownPrecision = MakeErrorId(kTimerSystemFacility, 2);
}

// The resource system of the timers (id 0x40000, "Timer System"). It keeps each
// timer on the listener list of the handle it opened or shared.
class TimerSystem : public ResourceSystem {
public:
    // Which clock a timer runs on (the names of the script keywords).
    enum PrecisionType : std::uint32_t {
        // The performance counter.
        High = 1,
        // The millisecond system time.
        Standard = 2,
        // The seconds clock.
        Low = 3,
    };

    // The unit in which a timer's period and elapsed time are given.
    enum TimeScale : std::uint32_t {
        // The clock's own unit: microseconds for High, milliseconds for Standard,
        // seconds for Low.
        Native = 1,
        MicroSecond = 2,
        MilliSecond = 3,
        Second = 4,
    };

    static constexpr std::uint32_t kId = 0x40000;

    TimerSystem();

    // Appends a Timer to the listeners of its new timer handle, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
        ResourceHandle* handle) override;
    // Appends a Timer to the listeners of the shared timer handle, then the base step.
    bool PostReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource, ResourceHandle* newHandle) override;
    // Takes every entry of the resource off a timer handle's listeners, then the base step.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;
};

// Initialises the given system, or a new one when given is null; null on failure
// (reported), having deleted a system it made. The caller owns the result.
TimerSystem* CreateTimerSystem(TimerSystem* given);

}

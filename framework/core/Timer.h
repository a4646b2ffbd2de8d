#pragma once

#include "framework/core/Resource.h"
#include "framework/core/TimerSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class TimerHandle;

// A periodic timer: opened through the timer system on one of the three clocks, it is
// told from the frame loop how many whole periods have passed and counts them until
// they are taken. Derived classes override OnTick to act on each period at once.
class Timer : public Resource {
public:
    // No ticks, no handle.
    Timer();
    // Closes the handle through the timer system.
    ~Timer() override;

    // Keeps the handle and its view as a timer handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;
    // Opens a timer of the precision with the period given in the time scale, on the engine
    // with the id (the family's id 0x40000 for any engine). Reports
    // ResourceSystemError::kAlreadyOpen when open already, ResourceSystemError::kNoSystem
    // without a timer system, ResourceSystemError::kOpenFailed when the open fails; false
    // then.
    virtual bool Open(std::uint32_t precision, std::uint32_t period, std::uint32_t timeScale, std::uint32_t engineId);
    // Opens a timer of the precision without a period; reports as the other form.
    virtual bool Open(std::uint32_t precision, std::uint32_t engineId);

    // The operations below report ResourceSystemError::kNoHandle without a handle and
    // return false, 0, or for TimeScale Second.

    // Sets the ticks to 0 and starts the handle.
    virtual bool Start();
    virtual bool Stop();
    virtual bool IsRunning();
    // Sets the ticks to 0 and restarts the handle.
    virtual bool Restart();
    virtual bool SetTimeScale(std::uint32_t timeScale);
    virtual std::uint32_t TimeScale();
    virtual std::uint32_t Resolution();
    virtual std::uint32_t Elapsed();
    virtual bool SetPeriod(std::uint32_t period);
    virtual std::uint32_t Period();

    // The periods counted since the last TakeTicks, Start or Restart; sets them to 0.
    virtual std::uint32_t TakeTicks();
    // Called by the handle with the number of whole periods that have passed: adds them
    // to the ticks (stopping at 4294967295) and returns the number.
    virtual std::uint32_t OnTick(std::uint32_t ticks);

    // The attached handle as a timer handle, or null.
    TimerHandle* GetTimerHandle() const { return m_timerHandle; }

private:
    bool Open(std::uint32_t precision, TimerSystem::TimeScale const* timeScale, std::uint32_t const* period,
        std::uint32_t engineId);

    std::uint32_t m_ticks = 0;
    TimerHandle* m_timerHandle = nullptr;
};

}
